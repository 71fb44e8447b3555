#pragma once

#include "model/VEXOTucao.h"
#include "platform/ScrollView.h"
#include "reader/VEXOTucaoGeometry.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <utility>

class QGestureEvent;
class TucaoView;

// One page of the pager: the page image fitted to the width (a short page
// centred), zoomable from 0.6 to 1.64 (double tap, Ctrl+wheel, a two-finger
// pinch on a touch screen), with a loading panel (tag 100202) until the
// image comes, which then fades in over 0.3 s. The image is taken once; a
// page handed again keeps its view.
//
// The page's comments lie over the image as bubbles that zoom with it. They
// play one by one: 2.5 s after setTucao the first, then one every 1.5 s,
// at most 20 on the page (the 21st takes the place of the first). The
// previous and next bubble pages show a page's worth at once (one bubble
// per 45000 image pixels). Pausing, hiding and a page step stop a pending
// start as well as the playback.
class VEXOPictureImageView : public platform::ScrollView, private platform::ScrollViewDelegate {
    Q_OBJECT
public:
    // `pageIndex` names the page on the loading panel ("正在加载第3页").
    VEXOPictureImageView(const QRect& frame, int pageIndex, QWidget* parent = nullptr);
    ~VEXOPictureImageView() override;

    static constexpr int kLoadingTag = 100202;
    static constexpr qreal kMinimumZoom = 0.6;
    static constexpr qreal kMaximumZoom = 1.64;
    static constexpr double kStartDelay = 2.5;
    static constexpr double kTickInterval = 1.5;
    static constexpr double kBubblePageDelay = 0.2;

    int pageIndex() const { return m_pageIndex; }
    // The pager's current page; the view's own page is fixed at its making.
    void setCurrentImagePageIndex(int currentPageIndex);
    bool isCurrentPage() const { return m_pageIndex == m_currentPageIndex; }

    // Shows the page image; false when the view already has one (it is kept).
    bool setImage(const QImage& image);
    bool hasImage() const { return !m_image.isNull(); }
    const QImage& image() const { return m_image; }
    // The image's rectangle in this view's coordinates at the current zoom.
    QRectF imageFrame() const;
    // How the image is shown now, for the comment editor; the origin is
    // this view's top left in `screen` coordinates.
    VEXOPageGeometry pageGeometry(const QWidget* screen) const;

    // Lays the image out again for the view's size (turns, resizes).
    void rotateToOrientation(int state);
    // Back to zoom 1, the point of the page at the view's centre kept there.
    void killScrollViewZoom();
    // Double tap: zooms in around the point, or back out: to where the page
    // was before the zoom when it has not moved since, else with the point
    // of the page under the finger kept there.
    void toggleZoomAt(const QPointF& viewPoint);
    // In landscape a tap in a side band scrolls the page by 768 points;
    // false when the page cannot scroll that way any more.
    bool scrollPageBy(qreal dy);
    // A pinch step: the zoom becomes `scale` (kept within the limits) with
    // the content under `centre` (view coordinates) staying put.
    void pinchTo(qreal scale, const QPointF& centre);
    void endPinch();

    // Page comments -----------------------------------------------------------
    // The page's comments (none: not fetched). Builds one bubble each, off
    // the page; a playback or bubble page under way is dropped.
    void setTucaoViewLists(const std::optional<QList<VEXOTucao>>& tucao);
    const std::optional<QList<VEXOTucao>>& tucaoList() const { return m_tucao; }
    const QList<TucaoView*>& tucaoViewLists() const { return m_tucaoViewLists; }
    // Bubbles on the page now, in the order they went on.
    QList<TucaoView*> bubblesOnPage() const;
    // Schedules a playback 2.5 s later, unless one is pending or playing.
    void setTucao();
    // Ends the playback (and a pending start) and takes every bubble off.
    void hideTucaoView();
    // Pauses (a pending start included) or resumes the playback.
    void playTucao(bool play);
    void showLastPageTucao();
    void showNextPageTucao();
    // The editor's hand-back: the bubble of `tucao` goes back on the page
    // at once, in the place of the bubble with its id, or else at
    // `insertAt` (a bubble put back) or at the end of the list.
    TucaoView* showNewOrEditedTucao(const VEXOTucao& tucao, qsizetype insertAt = -1);
    // Drops the first bubble with this non-empty id from the list; false
    // when none has it.
    bool deleteTucao(const QString& tucaoId);
    // Takes one bubble off the page, keeping it in the list (the editor
    // works on its copy).
    void takeOffPage(TucaoView* bubble);

    bool isTucaoStartPending() const { return m_startTimer.isActive(); }
    bool isTucaoPlaying() const { return m_showTucaoTimer.isActive(); }
    int currentTucaoShowIndex() const { return m_currentTucaoShowIndex; }
    std::optional<int> currentTucaoPageIndex() const { return m_currentTucaoPageIndex; }
    int tucaoNumPerPage() const { return m_tucaoNumPerPage; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* viewForZoomingInScrollView(platform::ScrollView* scrollView) override;
    void scrollViewDidZoom(platform::ScrollView* scrollView) override;
    void scrollViewDidEndZooming(platform::ScrollView* scrollView, QWidget* view, qreal scale) override;
    // Lays the page out at zoom 1, at the vertical offset given (kept
    // within the page), or else at the one it has.
    void layoutImage(std::optional<qreal> offsetY = std::nullopt);
    void zoomOutAround(const QPointF& viewPoint);
    void centreContent();
    bool gestureEvent(QGestureEvent* event);

    void showTucao();
    void beginShowTucao();
    void invalidateTucao();
    void showTucaoOneByOne();
    void hideAllTucaoView();
    void showLastTucaoDelay();
    void showNextTucaoDelay();
    void showTucaoPage(int page);
    bool placeBubble(TucaoView* bubble);
    void placeBubblesOnPage();
    void clearBubbles();
    void showNotice(const QString& text);

    // The zoomed view: the page image, with the bubbles on it.
    QWidget* m_imageWidget = nullptr;
    QImage m_image;
    const int m_pageIndex;
    int m_currentPageIndex = -1;
    // Where the page was when a double tap zoomed it in, and where that
    // zoom came to rest: a double tap back out returns it there when it
    // has not moved meanwhile.
    std::optional<QPointF> m_offsetBeforeZoom;
    std::optional<QPointF> m_zoomedOffset;
    qreal m_pinchStartZoom = 1;
    qreal m_pinchScale = 1;
    std::optional<std::pair<qreal, QPointF>> m_lastPinchStep;

    std::optional<QList<VEXOTucao>> m_tucao;
    QList<TucaoView*> m_tucaoViewLists;
    QList<QPointer<TucaoView>> m_currentDisplayTucaoViewList;
    int m_currentTucaoShowIndex = 0;
    std::optional<int> m_currentTucaoPageIndex;
    int m_tucaoNumPerPage = 1;
    bool m_showTucaoFlag = false;
    QTimer m_startTimer;
    QTimer m_showTucaoTimer;
    QTimer m_lastPageTimer;
    QTimer m_nextPageTimer;
};
