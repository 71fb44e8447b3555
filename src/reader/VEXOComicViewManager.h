#pragma once

#include "model/VEXOTucao.h"
#include "platform/InputTimer.h"
#include "platform/ScrollView.h"
#include "reader/VEXOTuCaoMenuView.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class VEXOLoadingFailView;
class VEXOPictureImageView;
class VEXOReadScreenActions;

// The pager's paging scroll view, 20 points wider than the screen so that a
// gap lies between pages. A single tap shows the page-comment menu at once
// ("KIsHiddenTuCao" NO) and posts "PictureViewToolBar" a moment later; a
// double tap zooms the page under it and leaves the bars as they were.
//
// Taps are judged by their stamps, so taps that waited together while the
// app was held up count as the finger made them. A second press within the
// platform's double-click interval of the last tap's press (and close to
// it) makes a double tap. So a single tap's flip waits until no such press
// can come (the interval after its press, and never less than 0.1 s after
// its lift): a flip that came sooner would show or hide the bars for a
// moment and then be taken back. Each single tap flips once: a press past
// the interval tells a waiting flip at once.
//
// The app's own time cannot tell that the interval has passed for the
// finger: on a loaded machine a second press may still be on its way when
// the app's timer falls due. Where the window system's clock can be asked
// (platform::WindowClock), the flip comes once that clock has passed the
// interval and no press made within it has been handed over; a press that
// has been is left to decide (see pressLanded).
class VEXOComicManagerScrollView : public platform::ScrollView {
    Q_OBJECT
public:
    explicit VEXOComicManagerScrollView(QWidget* parent = nullptr);
    std::function<void(const QPointF& viewPoint)> onDoubleTap;
    std::function<bool(const QPointF& viewPoint)> onBandTap;
    // The reading screen has shown or hidden its bars itself (a turn hides
    // them): a flip still waiting from a tap before would undo that.
    void dropWaitingFlip();

protected:
    bool pressLanded(QWidget* target, const QPointF& contentPoint) override;
    void tapped(QWidget* target, const QPointF& contentPoint) override;

private:
    void toggleBars();
    void toolTucaoBars(bool hidden);
    // Flips the bars now when a single tap's flip waits.
    void flushPendingToggle();
    // The app's time for the flip has come: the window system's clock says
    // whether the finger's has.
    void flipFallsDue();
    void windowClockAnswered(qint64 stamp, int flip);
    bool closeToLastTap(const QPointF& viewPoint) const;
    platform::InputTimer m_singleTap;
    // The flip comes at the latest when this falls due after the window
    // system was asked (see kFlipAtTheLatestMs).
    platform::InputTimer m_flipAtTheLatest;
    int m_flip = 0;            // counts single taps: an answer for an older one is stale
    qint64 m_flipDeadline = 0; // the finger's stamp after which no double tap can come
    QPointF m_lastTap;
    qint64 m_lastTapPressMs = 0;
    bool m_haveLastTap = false;
    bool m_secondPress = false; // the press under way makes a double tap
    bool m_flipPending = false;  // a single tap's flip has not come yet
};

// The reading screen's pager: one slot per page of the chapter, page views for
// the current page and two on either side, the page-comment menu and the
// fail overlay. A settled scroll asks the screen for that page; an
// overscroll of more than a twelfth of the width past the first or last page
// asks for the previous or next chapter.
class VEXOComicViewManager : public QWidget,
                             private platform::ScrollViewDelegate,
                             public VEXOTuCaoMenuViewDelegate {
    Q_OBJECT
public:
    VEXOComicViewManager(VEXOReadScreenActions* supPointer, QWidget* parent = nullptr);
    ~VEXOComicViewManager() override;

    static constexpr int kPageGap = 20;

    VEXOComicManagerScrollView* scrollView() const { return m_scrollView; }
    // The page-comment menu; a child of the pager's parent (over the
    // screen's bars), owned by the pager.
    VEXOTuCaoMenuView* tucaoMenuView() const { return m_tucaoMenuView; }
    int pageIndex() const { return m_pageIndex; }
    int slotCount() const { return int(m_slots.size()); }
    // The page view of a slot; null for an empty slot or an index outside.
    VEXOPictureImageView* pageView(int index) const;
    VEXOLoadingFailView* failView() const;

    // One empty slot per page; every page view goes.
    void calculateCurrentPhotoArrayCount(int pageCount);
    void animateLayoutWithCurrentScreenState(int state);
    // Shows a page without animation.
    void locationWithCurrentIndex(int index);
    // Asks the screen for the page and keeps page views around it.
    void moveToPhotoAtIndex(int index, bool animated);
    // A page's image (null: it failed; with `damagedPicture` because the
    // site's picture is no page) and comments as the loaders deliver.
    void currentDisplayImage(const QImage& image, const std::optional<QList<VEXOTucao>>& tucao, int index,
        bool damagedPicture = false);
    void currentDisplayTucao(const std::optional<QList<VEXOTucao>>& tucao, int index);
    void updateTucaoMenuWithBasicMes(const QString& title, const QString& pageText, int tucaoNum);
    // Key turns: a page forward or back (past the ends: a chapter step),
    // or to the first or last page. A turn during a slide counts from the
    // page the slide ends on.
    void turnPage(int delta);
    void turnToEnd(bool last);
    // Up and Down scroll a page taller than the screen.
    void scrollCurrentPage(int key);

    // Page-comment switches (VEXOTuCaoMenuViewDelegate).
    void showTucao(bool show) override;
    void playTucao(bool play) override;
    void previous() override;
    void nextBtn() override;
    void popUpTucaoInputView() override;
    bool isShowTucao() const { return m_isShowTucao; }
    bool isPlayTucao() const { return m_isplayTucao; }
    void hideTucaoMenu();

    // Fail overlay.
    void currentChapterLoadFail();
    // The overlay in its failure state; `damagedPicture` tells that the
    // site answered with a picture that cannot be shown.
    void PopUpLoadingFailView(bool damagedPicture = false);
    void hideLoadingFailView();
    void reloadCurrentPage();
    void cancelLoadCurrentPage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewWillBeginDecelerating(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(platform::ScrollView* scrollView) override;
    // The page the pages came to rest on becomes the current one.
    void settleOnRestingPage();
    int restingPageIndex() const;
    void turnTo(int index);
    void layoutScrollViewSubviews();
    void createImageViewdWithpageIndex(int index);
    QRect pageFrame(int index) const;
    void setupScrollViewContentSize();
    void hiddeTucaoMenuView(bool hidden);

    VEXOReadScreenActions* m_readHomePageViewController;
    VEXOComicManagerScrollView* m_scrollView = nullptr;
    QPointer<VEXOTuCaoMenuView> m_tucaoMenuView;
    QList<QPointer<VEXOPictureImageView>> m_slots;
    int m_pageIndex = 0;
    bool m_isShowTucao = false;
    bool m_isplayTucao = true;
    bool m_canMoveToRequest = false;
    QTimer m_reloadTimer;
};
