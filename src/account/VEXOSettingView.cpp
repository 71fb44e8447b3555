/*
 * Holds the settings list and at most one pushed screen in a rounded panel, with a 45-point title
 * bar laid over the top. Pushing a screen hides the list and puts the screen into the panel.
 * Popping deletes that screen later and shows and reloads the list. A tap on the title bar's
 * button goes on to the panel's own delegate.
 */
#include "account/VEXOSettingView.h"

#include "account/VEXOSettingViewController.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"

#include <QPainter>
#include <QPainterPath>

VEXOSettingView::VEXOSettingView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);

    m_list = new VEXOSettingViewController(this);
    m_list->setSettingView(this);
    m_list->setGeometry(0, 0, width(), height());

    m_topView = new VEXOSettingTopView(QRect(0, 0, width(), 45), this);
    m_topView->titleLabel()->setText(QStringLiteral("设置"));
    m_topView->backButton()->setTitle(QStringLiteral("完成"));
    m_topView->setDelegate(this);
    m_topView->raise();
}

platform::ImageButton* VEXOSettingView::backButton() const
{
    return m_topView->backButton();
}

void VEXOSettingView::pushViewController(QWidget* screen)
{
    if (!screen)
        return;
    // A different screen that is already pushed is deleted later, so only one stays; pushing the
    // same screen again keeps it.
    if (m_pushed && m_pushed != screen)
        m_pushed->deleteLater();
    m_pushed = screen;
    screen->setParent(this);
    screen->setGeometry(0, 0, width(), height());
    screen->show();
    screen->raise();
    m_list->hide();
}

void VEXOSettingView::popToRootViewController()
{
    if (m_pushed) {
        QWidget* screen = m_pushed;
        // The pointer is cleared before the deletion is queued, so topViewController() reports
        // null at once.
        m_pushed = nullptr;
        screen->hide();
        screen->deleteLater();
    }
    m_list->show();
    m_list->viewWillAppear();
    // Puts the title bar back above the list, which has just been shown again.
    m_topView->raise();
}

void VEXOSettingView::backUpView()
{
    if (m_delegate)
        m_delegate->cancelSetting();
}

void VEXOSettingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, QColor(245, 245, 245));
}
