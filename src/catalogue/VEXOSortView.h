#pragma once

#include "catalogue/VEXOCategoryMenus.h"
#include "catalogue/VEXOCommonCell.h"
#include "common/LumRefreshTableHeaderView.h"
#include "common/VEXOFatherView.h"
#include "common/VEXONetWorkNoLinking.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOSiteWait.h"
#include "model/VEXOSortDTO.h"
#include "platform/TableView.h"
#include "service/VEXOSortWebService.h"

#include <QList>
#include <QPointer>
#include <QTimer>

class QAbstractButton;
class VEXORootScreen;
namespace platform {
class ImageButton;
class ProgressHUD;
}

// The one category list (dock entries 101 to 104): the comics of one filter
// (a comic type, a theme, a serial state or a sort order) thirty at a time,
// as rows or as a grid of three, with the theme, serial and sort menus in
// its head bar. A pull-up adds the next page, a pull-down starts over, a
// tap on a comic opens its page.
//
// Every request is tagged with the filter and page it asked for: a reply
// for a filter that is no longer the screen's is dropped, a failed page is
// asked for again by the next pull-up, and starting over cancels what a
// menu choice, a next page or a retry still had pending.
class VEXOSortView : public VEXOFatherView,
                     public VEXOHttpBaseWebServiceDelegate,
                     public LumRefreshTableHeaderDelegate,
                     public VEXOThemeDelegate,
                     public VEXOSerialDelegate,
                     public VEXOSortDelegate,
                     public VEXOCommonCellDelegate,
                     public VEXOComicHomePageViewDelegate,
                     public VEXONetWorkNoLinkingDelegate,
                     public platform::TableViewDataSource,
                     public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPlaceholderTag = 88881;
    static constexpr int kSortButtonTag = 115;
    static constexpr int kThemeButtonTag = 116;
    static constexpr int kSerialButtonTag = 117;
    static constexpr int kFirstGridItemTag = 111;
    static constexpr int kGridBandTag = 114;
    static constexpr qreal kGridRowHeight = 205;
    static constexpr int kPageSize = 30;

    VEXOSortView(const QRect& frame, VEXORootScreen* rootController, QWidget* parent = nullptr);
    ~VEXOSortView() override;

    VEXORootScreen* rootController() const { return m_root; }

    // VEXOComicCategory: 0 theme, 1 comic type, 2 serial state, 3 sort.
    int comicCategory() const { return m_comicCategory; }
    void setComicCategory(int category) { m_comicCategory = category; }
    // 1 boys, 2 girls, 4 danmei, 8 picture books.
    int comicType() const { return m_comicType; }
    void setComicType(int type) { m_comicType = type; }
    int comicTheme() const { return m_comicTheme; }
    void setComicTheme(int theme) { m_comicTheme = theme; }
    int comicSerial() const { return m_comicSerial; }
    void setComicSerial(int serial) { m_comicSerial = serial; }
    int comicSort() const { return m_comicSort; }
    void setComicSort(int sort) { m_comicSort = sort; }
    // 1 rows, 0 grid.
    int sortTableType() const { return m_sortTableType; }
    void setSortTableType(int type) { m_sortTableType = type; }
    int sortOrientation() const { return m_orientation; }
    void setSortOrientation(int orientation) { m_orientation = orientation; }
    int orientation() const { return m_orientation; }

    // Starts the list over at page 0 for the current filter.
    void begainRequestData();
    // The pull-down's reload: asks the network afresh, then reloads.
    void reloadAfterFreshProbe();
    // Shows the busy overlay, then asks for the next page.
    void requestNextPageData();
    void sortToOrientation(int orientation);
    // Rows and grid.
    void layoutBtn();

    // The menus: a head button's action, closing them all.
    void setPopbutton(QAbstractButton* headButton);
    void closemenuView();
    // VEXOThemeDelegate, VEXOSerialDelegate, VEXOSortDelegate
    void switchTheme(QAbstractButton* entry) override;
    void switchSerial(QAbstractButton* entry) override;
    void switchSort(QAbstractButton* entry) override;

    // VEXOHttpBaseWebServiceDelegate
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;
    // LumRefreshTableHeaderDelegate
    void lumRefreshTableHeaderDidTriggerRefresh(LumRefreshTableHeaderView* view) override;
    bool lumRefreshTableHeaderDataSourceIsLoading(LumRefreshTableHeaderView* view) override;
    std::optional<QDateTime> lumRefreshTableHeaderDataSourceLastUpdated(LumRefreshTableHeaderView* view) override;
    // VEXOCommonCellDelegate
    void executeDown(QWidget* control, const VEXOSortDTO& sortDTO) override;
    // VEXOComicHomePageViewDelegate
    void removeComicHomePage(QWidget* comicHomePage) override;
    // VEXONetWorkNoLinkingDelegate
    void removeNetWorkNoLinkingView(VEXONetWorkNoLinking* view) override;
    void siteCameBack(VEXONetWorkNoLinking* view) override;

    // platform::TableViewDataSource
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    // platform::TableViewDelegate
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate) override;

    // Parts, for the walk and tests.
    platform::TableView* tableView() const { return m_table; }
    const QList<VEXOSortDTO>& list() const { return m_list; }
    int comicTotal() const { return m_comicTotal; }
    VEXOSortWebService& request() { return m_request; }
    platform::ImageButton* layoutButton() const { return m_layoutButton; }
    platform::ImageButton* headButton(int tag) const;
    VEXOTheme* themeMenu() const { return m_theme; }
    VEXOSerial* serialMenu() const { return m_serial; }
    VEXOSort* sortMenu() const { return m_sort; }
    LumRefreshTableHeaderView* refreshHeader() const { return m_header; }
    LumRefreshTableHeaderView* refreshFooter() const { return m_footer; }
    bool isReloading() const { return m_reloading; }
    bool isReloadingUp() const { return m_reloadingUp; }
    int lastChosenEntry() const { return m_lastChosenTag; }
    VEXONetWorkNoLinking* placeholder() const;
    // The table's frame for the screen's size.
    QRect tableFrame() const;

private:
    // The filter a request carries.
    struct Filter {
        int category = -1;
        int value = 0;
        bool operator==(const Filter&) const = default;
    };
    Filter currentFilter() const;
    Filter requestFilter() const;

    void buildMenus();
    void chooseEntry(QAbstractButton* entry, int category);
    VEXOCategoryMenu* menuOfHeadButton(int tag) const;
    VEXOCategoryMenu* menuOfEntry(int tag) const;
    // The first page of the current filter, when the site is reachable;
    // the offline alert otherwise.
    void sendFirstPage(bool reachable);
    void sendRequest();
    void endLoading();
    void showPlaceholder(const QString& message);
    void showBusy();
    void hideBusy();
    void cancelPending();
    void openComic(const VEXOSortDTO& comic);
    platform::TableViewCell* listCell(platform::TableView* tableView, int row);
    platform::TableViewCell* gridCell(platform::TableView* tableView, int row);

    VEXORootScreen* m_root = nullptr;
    int m_comicCategory = 1;
    int m_comicType = 0;
    int m_comicTheme = 1;
    int m_comicSerial = 0;
    int m_comicSort = 0;
    int m_sortTableType = 0;
    int m_orientation = 0;

    VEXOSortWebService m_request;
    // What the running request asked for.
    Filter m_sentFilter;
    int m_sentPage = 0;
    bool m_bound = false;
    QList<VEXOSortDTO> m_list;
    int m_comicTotal = 0;

    platform::TableView* m_table = nullptr;
    platform::ImageButton* m_layoutButton = nullptr;
    LumRefreshTableHeaderView* m_header = nullptr;
    LumRefreshTableHeaderView* m_footer = nullptr;
    bool m_reloading = false;
    bool m_reloadingUp = false;

    QList<platform::ImageButton*> m_headButtons;
    VEXOTheme* m_theme = nullptr;
    VEXOSerial* m_serial = nullptr;
    VEXOSort* m_sort = nullptr;
    int m_lastChosenTag = 0;

    // Delayed steps; each belongs to the screen and a restart cancels the
    // ones still pending.
    QTimer m_pullTimer;
    bool m_pullDown = false;
    QTimer m_nextPageTimer;
    QTimer m_menuTimer;
    QTimer m_retryTimer;
    // Counts the reloads asked for; a probe's answer serves only the newest.
    int m_askedReloads = 0;
    // The start whose network question is on its way; 0 none.
    int m_askingReload = 0;
    QPointer<platform::ProgressHUD> m_busy;
    // Shown while the list request runs, unless a pull strip shows it.
    VEXOSiteWait m_wait;
};
