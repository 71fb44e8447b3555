// The page view's comment bubbles: playback, bubble pages and the editor's
// hand-back.

#include "reader/VEXOPictureImageView.h"

#include "platform/Animation.h"
#include "platform/ProgressHUD.h"
#include "reader/TucaoView.h"
#include "store/VEXOPageImageCheck.h"

namespace {

// Clamped at zero, so a QTimer is never started with a negative interval, whatever
// platform::scaledMilliseconds returns.
int scaledInterval(double seconds)
{
    return std::max(0, platform::scaledMilliseconds(seconds));
}

} // namespace

// The tick, the pending start and both bubble-page timers are stopped before the bubbles are
// deleted, so no timer can fire against a freed bubble. A nullopt list gives no bubbles and keeps
// m_tucao as nullopt (not fetched), which is not the same as an empty list. Each new bubble is a
// hidden child of the image widget, so it zooms with the page.
void VEXOPictureImageView::setTucaoViewLists(const std::optional<QList<VEXOTucao>>& tucao)
{
    invalidateTucao();
    m_startTimer.stop();
    m_lastPageTimer.stop();
    m_nextPageTimer.stop();
    clearBubbles();
    m_tucao = tucao;
    for (const VEXOTucao& record : tucao.value_or(QList<VEXOTucao>())) {
        auto* bubble = new TucaoView(record, m_imageWidget);
        bubble->hide();
        m_tucaoViewLists.append(bubble);
    }
}

void VEXOPictureImageView::clearBubbles()
{
    // std::exchange empties the member first, so the list the view holds is already empty while
    // the old bubbles are deleted.
    const QList<TucaoView*> old = std::exchange(m_tucaoViewLists, {});
    for (TucaoView* bubble : old)
        delete bubble;
    m_currentDisplayTucaoViewList.clear();
    // The show index and the bubble page are reset, so the next playback starts at the first
    // bubble and the next page step starts at page 0.
    m_currentTucaoShowIndex = 0;
    m_currentTucaoPageIndex.reset();
}

QList<TucaoView*> VEXOPictureImageView::bubblesOnPage() const
{
    QList<TucaoView*> shown;
    for (TucaoView* bubble : m_tucaoViewLists) {
        // Visibility is checked relative to the image widget, so a bubble counts as on the page
        // even while this view itself is hidden.
        if (bubble->isVisibleTo(m_imageWidget))
            shown.append(bubble);
    }
    return shown;
}

bool VEXOPictureImageView::placeBubble(TucaoView* bubble)
{
    // Over the placeholder of a page without its image nothing can be placed.
    if (m_image.isNull())
        return false;
    // The bubble is given the page's source size, because comment rectangles are in source pixels,
    // and the widget's size at the current zoom. A false result means the bubble could not be
    // placed.
    return bubble->setViewSizeWithImage(VEXOPageImageCheck::sourceSize(m_image), QSizeF(m_imageWidget->size()));
}

// layoutImage runs this after every relayout. Only bubbles now on the page are placed again, and
// any that no longer fits is hidden.
void VEXOPictureImageView::placeBubblesOnPage()
{
    for (TucaoView* bubble : std::as_const(m_tucaoViewLists)) {
        if (bubble->isVisibleTo(m_imageWidget) && !placeBubble(bubble))
            bubble->hide();
    }
}

void VEXOPictureImageView::setTucao()
{
    // Repeated calls neither restart the 2.5 s delay nor disturb a playback already running.
    if (m_showTucaoTimer.isActive() || m_startTimer.isActive())
        return;
    m_startTimer.start(scaledInterval(kStartDelay));
}

void VEXOPictureImageView::showTucao()
{
    hideAllTucaoView();
    // The flag tells hideTucaoView to reset the ring and the show index. The show index itself is
    // left alone here, so a playback that was paused or stopped without a reset continues where it
    // stopped.
    m_showTucaoFlag = true;
    // After a playback, a bubble page step moves from page index 1: last goes to page 0, next to
    // page 2.
    m_currentTucaoPageIndex = 1;
    beginShowTucao();
}

void VEXOPictureImageView::beginShowTucao()
{
    // Only the pager's current page plays.
    if (!isCurrentPage()) {
        invalidateTucao();
        return;
    }
    // A running tick is left as it is, so resuming does not shift its phase.
    if (!m_showTucaoTimer.isActive())
        m_showTucaoTimer.start(scaledInterval(kTickInterval));
}

void VEXOPictureImageView::invalidateTucao()
{
    m_showTucaoTimer.stop();
}

void VEXOPictureImageView::showTucaoOneByOne()
{
    // Past the last bubble the tick stops, and the playback ends with the ring still shown.
    if (m_currentTucaoShowIndex >= m_tucaoViewLists.size()) {
        invalidateTucao();
        return;
    }
    TucaoView* bubble = m_tucaoViewLists.at(m_currentTucaoShowIndex);
    if (m_currentDisplayTucaoViewList.size() < VEXOTucaoGeometry::kRingSize) {
        m_currentDisplayTucaoViewList.append(bubble);
    } else {
        // The bubble played 20 ticks ago makes room.
        const int slot = m_currentTucaoShowIndex % VEXOTucaoGeometry::kRingSize;
        if (TucaoView* old = m_currentDisplayTucaoViewList.at(slot))
            old->hide();
        m_currentDisplayTucaoViewList[slot] = bubble;
    }
    // The index moves on before placement, so a bubble that cannot be placed is skipped and the
    // next tick plays the one after it.
    ++m_currentTucaoShowIndex;
    if (!placeBubble(bubble))
        return;
    bubble->show();
    bubble->raise();
    // Set to 0 before the fade starts, so the bubble does not flash at full opacity. The guard
    // covers a bubble deleted while its fade is still running.
    bubble->setOpacity(0);
    const QPointer<TucaoView> guard(bubble);
    platform::animate(
        bubble, 1.0, platform::Curve::EaseIn,
        [guard](platform::Animator& a) {
            a.step([guard](qreal p) {
                if (guard)
                    guard->setOpacity(p);
            });
        },
        {}, 0.2);
}

void VEXOPictureImageView::hideAllTucaoView()
{
    // Only hides the bubbles; the ring and the show index stay as they are.
    for (TucaoView* bubble : std::as_const(m_tucaoViewLists))
        bubble->hide();
}

void VEXOPictureImageView::hideTucaoView()
{
    // The reset happens only after showTucao started a playback. A plain hide after a bubble page
    // keeps the show index.
    if (m_showTucaoFlag) {
        m_currentTucaoShowIndex = 0;
        m_currentDisplayTucaoViewList.clear();
    }
    m_startTimer.stop();
    invalidateTucao();
    hideAllTucaoView();
    m_showTucaoFlag = false;
}

void VEXOPictureImageView::playTucao(bool play)
{
    // A pause keeps the index and the ring. A resume does not bring back a stopped pending start:
    // beginShowTucao starts ticking at once, and only on the current page.
    if (!play) {
        m_startTimer.stop();
        invalidateTucao();
        return;
    }
    beginShowTucao();
}

void VEXOPictureImageView::showLastPageTucao()
{
    m_startTimer.stop();
    invalidateTucao();
    // QTimer::start restarts a running timer, so quick repeated taps lead to one step 0.2 s after
    // the last tap.
    m_lastPageTimer.start(scaledInterval(kBubblePageDelay));
}

void VEXOPictureImageView::showNextPageTucao()
{
    m_startTimer.stop();
    invalidateTucao();
    m_nextPageTimer.start(scaledInterval(kBubblePageDelay));
}

void VEXOPictureImageView::showLastTucaoDelay()
{
    // With no bubble page yet (after clearBubbles), either direction opens page 0.
    if (!m_currentTucaoPageIndex) {
        showTucaoPage(0);
        return;
    }
    if (*m_currentTucaoPageIndex <= 0) {
        showNotice(QStringLiteral("已经是吐槽第一页了"));
        return;
    }
    showTucaoPage(*m_currentTucaoPageIndex - 1);
}

void VEXOPictureImageView::showNextTucaoDelay()
{
    if (!m_currentTucaoPageIndex) {
        showTucaoPage(0);
        return;
    }
    const int pages = VEXOTucaoGeometry::bubblePageCount(int(m_tucaoViewLists.size()), m_tucaoNumPerPage);
    // For example, with 3 pages, next from page 1 opens page 2; from page 2, 2 + 1 >= 3 shows the
    // last-page notice.
    if (*m_currentTucaoPageIndex + 1 >= pages) {
        showNotice(QStringLiteral("已经是吐槽最后一页了"));
        return;
    }
    showTucaoPage(*m_currentTucaoPageIndex + 1);
}

void VEXOPictureImageView::showTucaoPage(int page)
{
    hideAllTucaoView();
    // A per-page count of 0 would put every page at index 0, so at least 1 is used. For example, 4
    // per page, 10 bubbles, page 2: first = 8, end = 10, so two bubbles are shown.
    const int perPage = std::max(1, m_tucaoNumPerPage);
    const qsizetype first = qsizetype(page) * perPage;
    const qsizetype end = std::min<qsizetype>(first + perPage, m_tucaoViewLists.size());
    for (qsizetype i = first; i < end; ++i) {
        TucaoView* bubble = m_tucaoViewLists.at(i);
        if (!placeBubble(bubble))
            continue;
        // Full opacity is set because playback may have left a bubble at 0 or part of the way
        // through its fade.
        bubble->setOpacity(1.0);
        bubble->show();
        bubble->raise();
    }
    // The page is recorded even when no bubble on it could be placed.
    m_currentTucaoPageIndex = page;
}

void VEXOPictureImageView::showNotice(const QString& text)
{
    platform::ProgressHUD::showText(this, text, 1.0);
}

TucaoView* VEXOPictureImageView::showNewOrEditedTucao(const VEXOTucao& tucao, qsizetype insertAt)
{
    auto* bubble = new TucaoView(tucao, m_imageWidget);
    qsizetype at = -1;
    // An empty id never matches, so a comment without an id is always inserted or appended as new.
    if (!tucao.tucaoId().isEmpty()) {
        for (qsizetype i = 0; i < m_tucaoViewLists.size(); ++i) {
            if (m_tucaoViewLists.at(i)->tucao().tucaoId() == tucao.tucaoId()) {
                at = i;
                break;
            }
        }
    }
    QList<VEXOTucao> records = m_tucao.value_or(QList<VEXOTucao>());
    if (at >= 0) {
        TucaoView* old = m_tucaoViewLists.at(at);
        // The new bubble takes the old one's place in the ring and the list, so playback and
        // bubble pages count it in the same position.
        for (QPointer<TucaoView>& slot : m_currentDisplayTucaoViewList) {
            if (slot == old)
                slot = bubble;
        }
        m_tucaoViewLists[at] = bubble;
        if (at < records.size())
            records[at] = tucao;
        delete old;
    } else if (insertAt >= 0 && insertAt <= m_tucaoViewLists.size() && insertAt <= records.size()) {
        m_tucaoViewLists.insert(insertAt, bubble);
        records.insert(insertAt, tucao);
        // The playback goes on with the bubble it would have played next.
        if (m_currentTucaoShowIndex > insertAt)
            ++m_currentTucaoShowIndex;
    } else {
        m_tucaoViewLists.append(bubble);
        records.append(tucao);
    }
    // Written back even when m_tucao was nullopt, which turns an unfetched page into one with a
    // list.
    m_tucao = records;
    // The bubble goes on the page at once, whether or not playback is running.
    if (placeBubble(bubble)) {
        bubble->show();
        bubble->raise();
    } else {
        bubble->hide();
    }
    return bubble;
}

bool VEXOPictureImageView::deleteTucao(const QString& tucaoId)
{
    // An empty id would match bubbles without an id, so it is refused.
    if (tucaoId.isEmpty())
        return false;
    for (qsizetype i = 0; i < m_tucaoViewLists.size(); ++i) {
        TucaoView* bubble = m_tucaoViewLists.at(i);
        if (bubble->tucao().tucaoId() != tucaoId)
            continue;
        m_tucaoViewLists.removeAt(i);
        if (m_tucao && i < m_tucao->size())
            m_tucao->removeAt(i);
        // The playback goes on with the bubble that moved into its place.
        if (m_currentTucaoShowIndex > i)
            --m_currentTucaoShowIndex;
        m_currentDisplayTucaoViewList.removeAll(QPointer<TucaoView>(bubble));
        // The bubble is deleted only after it has been removed from both lists and the ring.
        delete bubble;
        return true;
    }
    return false;
}

void VEXOPictureImageView::takeOffPage(TucaoView* bubble)
{
    // Only hidden: the bubble stays in the list and in the ring, so bubblesOnPage and
    // placeBubblesOnPage both skip it until it is shown again.
    if (bubble)
        bubble->hide();
}
