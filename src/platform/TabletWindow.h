#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QWindow;

namespace platform {

// The one window of the app: the tablet's screen. It is exactly the size of
// DeviceScreen::mainScreen() and follows it when the device turns; its root
// view always fills it. Ctrl+R turns the device.
class TabletWindow : public QWidget {
    Q_OBJECT
public:
    explicit TabletWindow(QWidget* parent = nullptr);
    ~TabletWindow() override;

    // The view that fills the window (made a child of it). Not owned apart
    // from the parenting; setting another one does not delete the first.
    void setRootView(QWidget* view);
    QWidget* rootView() const { return m_root; }

    // The action behind Ctrl+R.
    QAction* turnAction() const { return m_turn; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followScreen();

    QPointer<QWidget> m_root;
    // The native window Qt made last, until it is first on screen.
    QPointer<QWindow> m_newHandle;
    QAction* m_turn = nullptr;
};

} // namespace platform
