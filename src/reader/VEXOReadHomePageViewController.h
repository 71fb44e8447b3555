#pragma once

#include "common/VEXOScreenMakers.h"
#include "model/VEXOBookShelf.h"
#include "model/VEXOChapterInfoDTO.h"
#include "model/VEXOComicDTO.h"
#include "model/VEXOComicInfoDTO.h"
#include "model/VEXOPageInfoDTO.h"
#include "reader/VEXOReadComicManager.h"
#include "reader/VEXOReadLog.h"
#include "reader/VEXOReadScreenActions.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class VEXOComicViewManager;
class VEXOMenuView;

namespace platform {
class BrightnessVeil;
}

// The full-screen reading screen. It shows one chapter at a time: the chapter
// manager loads it (downloaded or online through the access rule), the pager
// shows its pages, the menu bars and the page-comment menu lie over them and
// the brightness veil over everything. It turns pages and chapters, keeps
// the reading log, and on leaving saves the read history and the recent
// reads.
//
// A chapter step loads into a pending manager: the chapter on screen, its
// page and its page list stay until the new chapter has loaded, so a step
// that is refused or fails leaves the reading as it was.
class VEXOReadHomePageViewController : public QWidget,
                                       public VEXOReadScreenActions,
                                       public VEXOReadComicManagerDelegate,
                                       public vexouserRootViewDelegate {
    Q_OBJECT
public:
    // A page id, or "kFirstPage" / "kLastPage".
    VEXOReadHomePageViewController(const QString& comicId, const QString& chapterId, const QString& pageId,
        QWidget* parent = nullptr);
    ~VEXOReadHomePageViewController() override;

    static constexpr int kLoadingTag = 10000;
    static constexpr int kUserViewTag = 54321;

    QString comicId() const { return m_comicId; }
    QString chapterId() const { return m_chapterId; }
    QString pageId() const { return m_pageId; }
    const std::optional<VEXOComicInfoDTO>& comicInfoDTO() const { return m_comicInfoDTO; }
    const std::optional<VEXOChapterInfoDTO>& chapterInfoDTO() const { return m_chapterInfoDTO; }
    const std::optional<VEXOPageInfoDTO>& pageInfoDTO() const { return m_pageInfoDTO; }
    const VEXOComicDTO& comicDTO() const { return m_comicDTO; }
    // The comic's chapters in list order (the chapter steps and the chapter
    // panel read it).
    const QList<VEXOChapterInfoDTO>& chapterDTOList() const { return m_chapterDTOList; }
    int currentChapterIndex() const { return m_currentChapterIndex; }
    int currentPageIndex() const { return m_currentPageIndex; }
    bool isMenuHidden() const override { return m_currentMenuViewShowState; }
    VEXOMenuView* menuView() const { return m_menuView; }
    VEXOComicViewManager* comicViewManager() const { return m_comicViewManager; }
    platform::BrightnessVeil* luminanceView() const { return m_luminanceView; }
    VEXOReadComicManager* readComicManager() const { return m_readComicManager.get(); }
    VEXOReadComicManager* pendingComicManager() const { return m_pendingManager.get(); }
    QWidget* userRootView() const;
    // The screen turns itself to the reading orientation 0.35 s after it was
    // made or switched; until then the turn (which hides the bars) waits.
    bool isOrientationPending() const { return m_orientationTimer.isActive(); }
    const VEXOReadLog& readLog() const { return m_readLog; }

    // Loads a chapter of a comic at a page or marker (the chapter on screen
    // stays until it has loaded).
    void requestPageDataWithComicId(const QString& comicId, const QString& chapterId, const QString& pageId);
    void skipeToChapterWithChapterId(const QString& chapterId) override;
    void skipeToComicWithBookmark(const QString& comicId, const QString& chapterId, const QString& pageId);
    void turnToLastPageWithIndex(int index);
    void turnToNextPageWithIndex(int index);
    void UpdateData();

    // VEXOReadScreenActions
    void backPreviousPage() override;
    void popUpChapterView() override;
    void swtichScreen() override;
    void popUpLuminanceView() override;
    void addBookmark() override;
    void popUpBookmarkView() override;
    void popUpHelpView() override;
    void quickTurnPage(int index) override;
    void popUpTucaoInputView() override;
    void sliderCurrentValueChanged(float value) override;
    void requestPageWithIndex(int index) override;
    void loadingCurrentPage() override;
    void showMenuView(bool hidden) override;
    int getCurrentScreenState() const override;

    // The user panel (tag 54321).
    void createUserView();
    void changeUserViewbackFrame();
    void cancleButton() override;

    // Saves the read history and recent reads (with the three records).
    void saveReadHistoryInfo();
    void uploadingReadHistoryInfo();
    // Shows a short text over the screen that hides itself after `seconds`.
    void showNotice(const QString& text, double seconds);

    // Hooks of the panels and page-comment editing that lie over the reader:
    // set by their owner to open the chapter or bookmark panel and the
    // comment input; without one the button does nothing.
    std::function<void(VEXOReadHomePageViewController*)> chapterPanelOpener;
    std::function<void(VEXOReadHomePageViewController*)> bookmarkPanelOpener;
    std::function<void(VEXOReadHomePageViewController*)> tucaoInputOpener;
    // Keeps a page's changed comments in the loader window, so a turn within
    // the window shows them.
    void updateTucaoOfPage(const QString& pageId, const QList<VEXOTucao>& tucao);
    // A comment added to (1) or deleted from (-1) a page: the page's count
    // follows, on the comment menu's button when the page is on screen.
    void addToTucaoTotalOfPage(const QString& pageId, int delta);

    // VEXOReadComicManagerDelegate
    void comicInfoLoadDidFinishedWithError(VEXOReadComicManager* manager, const QString& error) override;
    void pageLoadDidFinishedWithPage(VEXOReadComicManager* manager, const QImage& image,
        const std::optional<QList<VEXOTucao>>& tucao, int pageIndex) override;
    void pageTucaoDidFinished(VEXOReadComicManager* manager, const std::optional<QList<VEXOTucao>>& tucao,
        int pageIndex) override;
    void openUserViewForSignIn() override;
    void openUserViewForPurchase(int type) override;
    void backCurrentChapterIndex(VEXOReadComicManager* manager) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A downloaded chapter whose page list or page image did not read: the
    // fail view (when up) tells it and offers to download it again, and
    // the chapter goes back to the download list, once per chapter.
    void downloadedChapterDamaged(const QString& comicId, const QString& chapterId);
    void setUpView();
    void layoutForScreenState();
    void applyScreenOrientation();
    void showLoadingView();
    void hideLoadingView();
    void adoptManager(std::unique_ptr<VEXOReadComicManager> manager);
    void getComicInfoDTOWithData(const VEXOComicInfoDTO& comic);
    void updatelatestReadChapterWithBookshelf();
    // The reading (its place, the recent reads, the shelf's latest-read
    // chapter) could not be stored: told once per run.
    void tellReadingNotKept();
    void addReadPageToList();
    void toolTucaoMenuNotication(bool hidden);
    // Status-bar notices stand under the top bar while the bars show.
    void placeNotices();
    void loadChapterAt(int chapterIndex, const QString& marker);
    void applicationExitNotification();
    void login();
    void dismissSelf(bool animated);
    QRect fullScreenFrame() const;
    // The page keys belong to the pages whenever nothing open over them
    // holds the keys.
    void takeKeysBack();
    bool holdsKeysOverPages(const QWidget* focus) const;

    QString m_comicId;
    QString m_chapterId;
    QString m_pageId;
    std::optional<VEXOComicInfoDTO> m_comicInfoDTO;
    std::optional<VEXOChapterInfoDTO> m_chapterInfoDTO;
    std::optional<VEXOPageInfoDTO> m_pageInfoDTO;
    VEXOComicDTO m_comicDTO;
    QList<VEXOChapterInfoDTO> m_chapterDTOList;
    int m_currentChapterIndex = 0;
    int m_currentPageIndex = 0;
    bool m_currentMenuViewShowState = false;
    VEXOReadLog m_readLog;
    std::optional<VEXOBookShelf> m_bookShelf;
    QString m_bookShelfComicId;

    std::unique_ptr<VEXOReadComicManager> m_readComicManager;
    std::unique_ptr<VEXOReadComicManager> m_pendingManager;
    // The chapter whose load failed, loaded again by the fail overlay.
    std::optional<QStringList> m_failedLoad;
    QString m_damagedChapterId;

    VEXOComicViewManager* m_comicViewManager = nullptr;
    VEXOMenuView* m_menuView = nullptr;
    platform::BrightnessVeil* m_luminanceView = nullptr;
    QTimer m_orientationTimer;
    // Looks at the keys once a focus move has settled.
    QTimer m_keysCheck;
    bool m_leaving = false;
};
