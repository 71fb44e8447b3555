#include "platform/TabletWindow.h"

#include "platform/DeviceScreen.h"

#include <QAction>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QWindow>

namespace platform {

TabletWindow::TabletWindow(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Inkfox"));
    setAttribute(Qt::WA_StyledBackground, false);

    m_turn = new QAction(QStringLiteral("Turn the device"), this);
    m_turn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_turn->setShortcutContext(Qt::WindowShortcut);
    addAction(m_turn);
    connect(m_turn, &QAction::triggered, this, [] { DeviceScreen::mainScreen().turn(); });

    // Connected before any view's own handler, so that views find the
    // window at its new size when they lay themselves out.
    connect(&DeviceScreen::mainScreen(), &DeviceScreen::orientationChanged, this,
        [this] { followScreen(); });
    followScreen();
}

TabletWindow::~TabletWindow() = default;

void TabletWindow::setRootView(QWidget* view)
{
    m_root = view;
    if (!view)
        return;
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
}

bool TabletWindow::event(QEvent* event)
{
    // The first web view makes Qt draw the window through OpenGL, and for
    // that Qt destroys the native window and makes a new one, which it does
    // not make the active window: keys, Ctrl+R among them, then reached
    // nothing until a click. The new one asks for the keys once it is on
    // screen (an ask before that is lost).
    if (event->type() == QEvent::WinIdChange) {
        if (m_newHandle)
            m_newHandle->removeEventFilter(this);
        m_newHandle = windowHandle();
        if (m_newHandle)
            m_newHandle->installEventFilter(this);
    }
    return QWidget::event(event);
}

bool TabletWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_newHandle && event->type() == QEvent::Expose && m_newHandle->isExposed()) {
        m_newHandle->removeEventFilter(this);
        m_newHandle = nullptr;
        // Only while no window of the app has the keys and the app is the
        // one in front: a dialog of ours, or another program, keeps them.
        if (isVisible() && !QGuiApplication::focusWindow()
            && QGuiApplication::applicationState() == Qt::ApplicationActive)
            activateWindow();
    }
    return QWidget::eventFilter(watched, event);
}

void TabletWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_root)
        m_root->setGeometry(rect());
}

void TabletWindow::followScreen()
{
    setFixedSize(DeviceScreen::mainScreen().size());
    if (m_root)
        m_root->setGeometry(rect());
}

} // namespace platform
