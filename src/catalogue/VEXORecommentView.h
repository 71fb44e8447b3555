#pragma once

#include "catalogue/VEXORecommendButton.h"
#include "catalogue/VEXORecommentCell.h"
#include "common/LumRefreshTableHeaderView.h"
#include "common/VEXOFatherView.h"
#include "common/VEXONetWorkNoLinking.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOSiteWait.h"
#include "model/VEXORecommentDTO.h"
#include "model/VEXOSlideComicDTO.h"
#include "platform/TableView.h"
#include "service/VEXOGetRcommentService.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

class VEXOBannerStrip;
class VEXORecommendSvrollVIew;
class VEXORootScreen;
namespace platform {
class ImageView;
class ProgressHUD;
}

// The five dots under the home banner (not touchable).
class VEXOPageDots : public QWidget {
    Q_OBJECT
public:
    explicit VEXOPageDots(QWidget* parent = nullptr);
    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawDots(QPaintDevice& device) const;
    void redraw();

    int m_pages = 0;
    int m_current = 0;
    // The dots as last drawn: they lie over the banner and are drawn again
    // at every step of its slides, as a copy of this.
    QPixmap m_drawn;
};

// The home screen (dock entry 100): the tabs 热门, 新作, 连载 and 完结 in the
// head bar, and below them the thirty comics of the chosen tab as tiles,
// three a row, under a banner of five pages that turns every five seconds
// and stops while a picture is held. A pull-down reloads the tab; a tile
// or a comic slide opens the comic's page, a link slide its web address.
// The list on screen is always the highlighted tab's: a reply for another
// tab is dropped.
class VEXORecommentView : public VEXOFatherView,
                          public VEXOHttpBaseWebServiceDelegate,
                          public VEXORecommendButtonDelegate,
                          public VEXORecommentCellDelegate,
                          public LumRefreshTableHeaderDelegate,
                          public VEXOComicHomePageViewDelegate,
                          public VEXONetWorkNoLinkingDelegate,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kFirstTab = 2000;
    static constexpr int kPlaceholderTag = 8888;
    static constexpr int kHeaderTag = 270;
    static constexpr int kFirstTileTag = 260;
    static constexpr int kRowBandTag = 263;
    static constexpr qreal kRowHeight = 205;
    static constexpr int kBannerPages = 5;
    static constexpr int kBannerIntervalMs = 5000;

    VEXORecommentView(const QRect& frame, VEXORootScreen* rootController, QWidget* parent = nullptr);
    ~VEXORecommentView() override;

    VEXORootScreen* rootController() const { return m_root; }
    void recommendToOrientation(int orientation);
    int recommentOrientation() const { return m_orientation; }
    int orientation() const { return m_orientation; }

    // Reloads the current tab.
    void begainRequestData();
    // Asks for a tab's comics (2000 to 2003).
    void switchRecommentView(int tag);

    // VEXORecommendButtonDelegate
    void recommendLabel(VEXORecommendButton* label, int labelTag) override;
    // VEXORecommentCellDelegate
    void touchImageView(const VEXORecommentDTO& recommentDTO) override;
    // VEXOHttpBaseWebServiceDelegate
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;
    // LumRefreshTableHeaderDelegate
    void lumRefreshTableHeaderDidTriggerRefresh(LumRefreshTableHeaderView* view) override;
    bool lumRefreshTableHeaderDataSourceIsLoading(LumRefreshTableHeaderView* view) override;
    std::optional<QDateTime> lumRefreshTableHeaderDataSourceLastUpdated(LumRefreshTableHeaderView* view) override;
    // VEXOComicHomePageViewDelegate
    void removeComicHomePage(QWidget* comicHomePage) override;
    // VEXONetWorkNoLinkingDelegate
    void removeNetWorkNoLinkingView(VEXONetWorkNoLinking* view) override;
    void siteCameBack(VEXONetWorkNoLinking* view) override;

    // platform::TableViewDataSource and delegate
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate) override;

    // The banner (VEXORecommentViewBanner.cpp).
    void initHeadView();
    void initScrollPage();
    void createNSTimer();
    void timerTurnNext();
    void RecommentScrollViewinvalidateNSTimer();
    void RecommentScrollViewIsValue();
    // A tap on the picture of the page the dots show.
    void handleTapGesture();

    // Parts, for the walk and tests.
    int currentTab() const { return m_currentTab; }
    VEXORecommendButton* tabLabel(int tag) const;
    platform::ImageView* tabHighlight() const { return m_highlight; }
    platform::TableView* tableView() const { return m_table; }
    const QList<VEXORecommentDTO>& list() const { return m_list; }
    const QList<VEXOSlideComicDTO>& slides() const { return m_slides; }
    VEXOGetRcommentService& request() { return m_request; }
    VEXORecommendSvrollVIew* banner() const { return m_banner; }
    VEXOPageDots* pageDots() const { return m_pageDots; }
    VEXOBannerStrip* bannerStrip() const { return m_bannerStrip; }
    int currentPage() const { return m_currentPage; }
    bool isAutoAdvance() const { return m_autoAdvance; }
    const QTimer& bannerTimer() const { return m_bannerTimer; }
    // The slide pictures, in page order.
    QList<QWidget*> slidePictures() const;
    LumRefreshTableHeaderView* refreshHeader() const { return m_header; }
    bool isReloadingUp() const { return m_reloadingUp; }
    VEXONetWorkNoLinking* placeholder() const;

private:
    void markChosenTab();
    int headBarBottom() const;
    QRect tableFrame() const;
    void showPlaceholder(const QString& message, int tab);
    // Sends the tab's request, or shows the placeholder without a network.
    void sendTab(int tag, bool reachable);
    void endLoading();
    void showBusy();
    void hideBusy();

    VEXORootScreen* m_root = nullptr;
    VEXOGetRcommentService m_request;
    int m_currentTab = kFirstTab;
    // The tab the running request asked for.
    int m_sentTab = kFirstTab;
    QList<VEXORecommendButton*> m_tabs;
    platform::ImageView* m_highlight = nullptr;
    QList<VEXORecommentDTO> m_list;
    QList<VEXOSlideComicDTO> m_slides;
    platform::TableView* m_table = nullptr;
    bool m_bound = false;
    LumRefreshTableHeaderView* m_header = nullptr;
    bool m_reloadingUp = false;
    int m_orientation = 0;

    // Banner.
    VEXORecommendSvrollVIew* m_banner = nullptr;
    // The pages as one picture, under the slide pictures.
    VEXOBannerStrip* m_bannerStrip = nullptr;
    VEXOPageDots* m_pageDots = nullptr;
    int m_currentPage = 0;
    QTimer m_bannerTimer;
    bool m_autoAdvance = true;

    QTimer m_pullTimer;
    QTimer m_retryTimer;
    int m_retryTab = kFirstTab;
    // Counts the loads asked for; a probe's answer serves only the newest.
    int m_askedLoads = 0;
    // The load whose network probe is under way; 0 none.
    int m_askingLoad = 0;
    QPointer<platform::ProgressHUD> m_busy;
    // Shown while the list request runs, unless the pull-down strip shows it.
    VEXOSiteWait m_wait;
};
