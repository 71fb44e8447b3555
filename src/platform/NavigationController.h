#pragma once

#include "platform/ViewController.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace platform {

// The toolkit's navigation controller with its bar hidden: a stack of
// screens filling this view, the top one shown. A push slides the new
// screen in from the right over 0.35 s, a pop slides the top one out to the
// right; without animation the change is immediate. Screens belong to the
// controller while they are in the stack; a popped screen is deleted later
// (deleteLater, once) when its slide has ended. The top screen hears
// viewWillAppear/viewDidAppear when it comes to the top or when this view
// is shown, and viewWillDisappear/viewDidDisappear when it leaves the top
// or this view is hidden.
class NavigationController : public QWidget {
    Q_OBJECT
public:
    // Takes `root` as the first screen; it loads its view when this view is
    // first shown.
    explicit NavigationController(ViewController* root, QWidget* parent = nullptr);
    ~NavigationController() override;

    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;
    ViewController* rootViewController() const;

    // Takes the screen and puts it on top. A screen already in the stack is
    // ignored.
    void pushViewController(ViewController* screen, bool animated);
    // Removes the top screen (never the root); the removed one, or null.
    ViewController* popViewControllerAnimated(bool animated);
    // Removes every screen above `screen`; nothing when it is not in the
    // stack or already on top.
    void popToViewController(ViewController* screen, bool animated);
    void popToRootViewControllerAnimated(bool animated);

    // The slide of a push or pop.
    static constexpr double kSlideSeconds = 0.35;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void popTo(int keepCount, bool animated);
    void finishPush(QPointer<ViewController> from, QPointer<ViewController> to, bool animated);
    void finishPop(QPointer<ViewController> from, QPointer<ViewController> to,
        QList<QPointer<ViewController>> removed, bool animated);
    void prune();

    QList<QPointer<ViewController>> m_stack;
    bool m_appeared = false;
};

} // namespace platform
