/*
 * A full-screen overlay that shows one comment bubble, new or published, with its fan menu, and
 * passes the menu's confirm, delete and cancel on to the actions object. setPending blocks the
 * buttons while a reply is awaited. hideEditTuCaoView starts a close that cannot be undone and
 * that hides and deletes the overlay after a delay.
 */
#include "reader/VEXOTuCaoEditManager.h"

#include "common/VEXOUtility.h"
#include "platform/Animation.h"
#include "reader/TucaoView.h"

#include <QKeyEvent>

#include <cmath>

VEXOTuCaoEditManager::VEXOTuCaoEditManager(int screenState, VEXOTuCaoEditActions* actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(actions)
{
    // The frame is fixed by orientation, 1024 by 768 when screenState is 1, and initCurveMenuView
    // later reads a width of 1024 as landscape.
    setGeometry(screenState == 1 ? QRect(0, 0, 1024, 768) : QRect(0, 0, 768, 1024));
    setAttribute(Qt::WA_NoSystemBackground);
    // The overlay has the keys while it is up: no page turns under an edit.
    setFocusPolicy(Qt::StrongFocus);
    m_closeTimer.setSingleShot(true);
    // The timer slot is the only place the overlay removes itself; after deleteLater, any QPointer
    // to it turns null.
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
}

VEXOTuCaoEditManager::~VEXOTuCaoEditManager() = default;

void VEXOTuCaoEditManager::showNewTucao(const QPoint& point, const QString& text)
{
    m_isPublished = false;
    m_tucaoStr = text;
    m_tucaoLocationPoint = point;
    VEXOTucao record;
    record.setContent(text);
    record.setX(point.x());
    record.setY(point.y());
    // Sized to its text, on the room left to the right of the spot; a text
    // that would run under the fan's buttons (which open beside the spot)
    // wraps narrower, as long as a narrower bubble clears them.
    const QSize size = newBubbleSize(text, point, this->size());
    record.setWidth(size.width());
    record.setHeight(size.height());
    m_original = record;
    auto* bubble = new TucaoView(record, this);
    bubble->setCurrentViewRect(QRect(record.x(), record.y(), record.width(), record.height()));
    initCurveMenuView(bubble);
}

QSize VEXOTuCaoEditManager::newBubbleSize(const QString& text, const QPoint& point, const QSize& screen)
{
    const auto measured = [&](int room) {
        const QSizeF size = VEXOUtility::heightForText(text, TucaoView::contentFont(),
            platform::LineBreakMode::TruncateTail, room);
        return QSize(int(std::trunc(size.width() + 5)), int(std::trunc(size.height())));
    };
    // The room is the screen width minus the spot's x minus 5: a spot at x 600 on a 768-wide
    // screen leaves 163 pixels.
    const int room = screen.width() - point.x() - 5;
    const QSize whole = measured(room);
    const qreal rotation = VEXOTucaoEditMenuView::rotationForPoint(point, screen.width() == 1024);
    // Widths are tried from the full room downward in steps of kRoomStep, stopping at
    // kNarrowestRoom. The first measured size that clears the fan wins, and if none does, the
    // full-room size is kept.
    for (int narrower = room; narrower >= kNarrowestRoom; narrower -= kRoomStep) {
        const QSize size = measured(narrower);
        if (VEXOTucaoEditMenuView::isClearOfFan(QRectF(point, size), rotation))
            return size;
    }
    return whole;
}

void VEXOTuCaoEditManager::showPublishedTucao(const VEXOTucao& tucao, const VEXOScreenRect& screenRect,
    const std::optional<VEXOScreenRect>& startRect)
{
    m_isPublished = true;
    m_original = tucao;
    // Without a given start, the shown rectangle counts as the start.
    m_startScreenRect = startRect.value_or(screenRect);
    m_tucaoStr = tucao.content();
    auto* bubble = new TucaoView(tucao, this);
    bubble->setCurrentViewRect(screenRect.toRect());
    m_tucaoLocationPoint = screenRect.toRect().center();
    initCurveMenuView(bubble);
}

void VEXOTuCaoEditManager::initCurveMenuView(TucaoView* bubble)
{
    const bool landscape = width() == 1024;
    const QRect frame = landscape ? QRect(0, 0, 1024, 768) : QRect(0, 0, 768, 1024);
    const qreal rotation = VEXOTucaoEditMenuView::rotationForPoint(m_tucaoLocationPoint, landscape);
    m_tucaoEditMenuView = new VEXOTucaoEditMenuView(frame, rotation, m_tucaoLocationPoint, bubble, this);
    m_tucaoEditMenuView->setDelegate(this);
    m_tucaoEditMenuView->show();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

VEXOScreenRect VEXOTuCaoEditManager::screenRect() const
{
    return m_tucaoEditMenuView ? m_tucaoEditMenuView->screenRect() : VEXOScreenRect();
}

void VEXOTuCaoEditManager::setPending(bool pending)
{
    m_pending = pending;
}

void VEXOTuCaoEditManager::hideEditTuCaoView()
{
    if (m_closing)
        return;
    // The flag is set first, so a second call or a menu press during the close delay does nothing.
    m_closing = true;
    m_actions->editorWillClose(this);
    if (m_tucaoEditMenuView)
        m_tucaoEditMenuView->setExpanding(false);
    // The delay is scaled by the platform and never goes below zero.
    m_closeTimer.start(std::max(0, platform::scaledMilliseconds(kCloseDelay)));
}

void VEXOTuCaoEditManager::confirmPubTuCao()
{
    // One request at a time: a second press while one is under way does
    // nothing.
    if (m_pending || m_closing)
        return;
    if (m_isPublished)
        m_actions->confirmEdit(this);
    else
        m_actions->publishTucao(this);
}

void VEXOTuCaoEditManager::deleteTuCaoView()
{
    if (m_pending || m_closing)
        return;
    // An unpublished comment has nothing on the site, so delete just closes the overlay.
    if (!m_isPublished) {
        hideEditTuCaoView();
        return;
    }
    m_actions->deleteTucao(this);
}

void VEXOTuCaoEditManager::cancleEditTuCao()
{
    if (m_pending || m_closing)
        return;
    // For a published comment, the actions put the bubble back before the close.
    if (m_isPublished)
        m_actions->cancelEdit(this);
    hideEditTuCaoView();
}

void VEXOTuCaoEditManager::keyPressEvent(QKeyEvent* event)
{
    // Every key is accepted here, so none reaches the reading screen while the overlay has focus.
    event->accept();
}
