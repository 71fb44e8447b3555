#include "platform/TabletWindow.h"

#include "platform/DeviceScreen.h"

#include <QAction>
#include <QResizeEvent>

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
