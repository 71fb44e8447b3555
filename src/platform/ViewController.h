#pragma once

#include <QWidget>

namespace platform {

class NavigationController;

// A screen of a navigation stack, in the toolkit's terms: it builds its
// views once, the first time it is about to be shown (viewDidLoad), and
// hears when it appears and disappears. The stack that holds it calls
// these; a screen shown some other way calls loadViewIfNeeded() itself.
class ViewController : public QWidget {
    Q_OBJECT
public:
    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    // The stack that holds this screen, if any.
    NavigationController* navigationController() const;

    bool isViewLoaded() const { return m_viewLoaded; }
    // Calls viewDidLoad() the first time only.
    void loadViewIfNeeded();

    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }

private:
    bool m_viewLoaded = false;
};

} // namespace platform
