#pragma once

#include "comic/VEXOComicHomePageFrames.h"
#include "comic/VEXOCommentaryView.h"
#include "comic/VEXORootCommentOrShareView.h"
#include "comic/VEXOYuePiaoOrGradeView.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOWartView.h"
#include "model/VEXOBookShelf.h"
#include "model/VEXOComicDTO.h"
#include "model/VEXOComicInfoDTO.h"
#include "model/VEXODownloadChapterDTO.h"
#include "model/VEXODownloadChapterInfoDTO.h"
#include "platform/AlertView.h"
#include "platform/DelegatePointer.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

namespace platform {
class ImageButton;
class ImageView;
class Label;
class ProgressHUD;
class RemoteImageView;
}
class VEXOBookShelfManager;
class VEXOBookshelfRequests;
class VEXOChapterPurchase;
class VEXOChapterView;
class VEXOCoinRefresh;
class VEXOComicBuy_ChapterService;
class VEXODownloadReloadThrottle;
class VEXOGetComicBasicInfoService;

// A comic's page, slid in from the right over the root view (tag 300000;
// at most one, reused for every comic opened while it shows): the cover,
// name, author, state and counters, the start, shelf and action buttons,
// the description with its top-page previews, and the chapter list merged
// with the download states. It loads the comic record, keeps the comic-
// record cache, the shelf entry and "comicInfo.txt" up to date, applies the
// chapter access rule to every way into a chapter, buys chapters with
// coins, toggles the shelf entry and queues downloads. Main thread.
class VEXOComicHomePageView : public QWidget,
                              public VEXOComicHomePageControl,
                              public VEXOWartViewDelegate,
                              public VEXOHttpBaseWebServiceDelegate,
                              public VEXOCommentaryViewDelegate,
                              public RootCommentOrShareViewDelegate,
                              public VEXOYuePiaoOrGradeViewDelegate,
                              public platform::AlertViewDelegate {
    Q_OBJECT
public:
    // Kinds of purchase whose notice follows the reload after it.
    enum BuyType { BuyWholeBook = 0, BuyChapter = 1, BuyBeforeDownload = 2, BuyNone = 4 };
    static constexpr int kBackgroundTag = 880100;
    static constexpr int kStripTag = 880101;
    static constexpr int kCoverFrameTag = 880102;
    static constexpr int kAuthorCaptionTag = 880103;
    static constexpr int kPreviewStripTag = 560000;
    static constexpr int kPreviewTileTag = 400000;
    static constexpr int kPreviewSpinnerTag = 7900;
    static constexpr int kMaxPreviewTiles = 4;

    explicit VEXOComicHomePageView(const QRect& frame, QWidget* parent = nullptr);
    ~VEXOComicHomePageView() override;

    // ---- What openers ask (VEXOComicHomePageControl) ----
    void setComicId(const QString& comicId) override;
    QString comicId() const { return m_comicId; }
    // Reloads the shelf entry, the cached record, the stored download rows
    // and the start and shelf buttons' pictures for the current comic.
    void initBookshelfAndReadHistory() override;
    // Starts a load of the comic (an open description closes first).
    void beginRequestData() override;
    void comicHomePageToOrientation(int orientation) override;
    void setDelegate(VEXOComicHomePageViewDelegate* delegate) override { m_delegate.reset(delegate); }

    // ---- Loading (VEXOComicHomePageLoading.cpp) ----
    // The failure view was tapped: load again.
    void waitViewTap() override;
    // A purchase in the reader: load again under "正在更新数据".
    void updateComic();
    // The download engine's progress and end notices: the rows follow
    // their stored state when the notice is about this comic (progress at
    // most once per VEXODownloadReloadThrottle interval, and then only the
    // rows of the chapters that moved).
    void downloadUpdate(const QVariantMap& userInfo);
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;
    void cacheComic(const VEXOComicInfoDTO& comic);
    void updateBookshelfWithComic(const VEXOComicInfoDTO& comic);
    void updateDownloadComicInfoWithComic(const VEXOComicInfoDTO& comic);
    // The comic's stored download rows by ascending chapter index.
    QList<VEXODownloadChapterInfoDTO> getDownloadChapter() const;
    // Rebuilds the rows from the record and the stored rows, and redraws.
    void refreshChapterRows();
    void showWaitView();
    void hiddenWaitView();
    void showErrorView();
    // The rows the download of all chapters queues and those it leaves
    // out (either list may be null).
    void splitRowsForDownloadAll(
        QList<VEXODownloadChapterDTO>* queued, QList<VEXODownloadChapterDTO>* leftOut) const;
    // After a failed transfer: the failure view, and once a fresh probe
    // finds no network, the reason and where the downloaded chapters of
    // this comic are read.
    void showTransferFailure();
    // Asks the server for the coin balance after a failed load.
    void requestAutoData();

    // ---- The access rule and purchases (VEXOComicHomePagePurchase.cpp) ----
    // A chapter row or its read button.
    void readCurrentChapter(const VEXODownloadChapterDTO& row);
    // The start button: the read-history chapter, else the first.
    void readComicBtnClick();
    // The answers of the rule's alerts (10000 to 10006).
    void alertView(platform::AlertView* alertView, int buttonIndex) override;
    // The older purchase request (nothing on the page sends it).
    void requestBuy_comicData();

    // ---- Shelf and downloads (VEXOComicHomePageActions.cpp) ----
    void addBookShelfBtnClick();
    void addBookShelfComic(const VEXOComicInfoDTO& comic);
    void deleteBookshelf(const VEXOBookShelf& entry);
    void deleteBookshelfComic(const VEXOBookShelf& entry);
    void downloadChapter(const VEXODownloadChapterDTO& row);
    void suspendDownloadChapter(const VEXODownloadChapterDTO& row);
    void allComicBeginDownload();
    // Pauses every unfinished stored chapter; false when there was none.
    bool allComicSuspendDownload();
    // The rows the download of all chapters would queue: those the rule
    // lets through without a stored row, and the paused stored ones.
    QList<VEXODownloadChapterDTO> rowsForDownloadAll() const;
    // The rows it leaves out: not stored, and needing a sign-in, a
    // purchase or membership first.
    QList<VEXODownloadChapterDTO> rowsLeftOutOfDownloadAll() const;
    // What the reader is told of those ("3个付费章节需要购买后才能下载"),
    // empty when there are none.
    QString downloadAllLeftOutText() const;

    // ---- Layout, header and motion ----
    void refreshHeadInf();
    // Slides the page out; the delegate then hears removeComicHomePage
    // once and the page deletes itself later.
    void handlePanFrom();
    // The left swipe: the comment list.
    void handleSwipeFrom();
    void deleteViewBtnClick();
    void removeView();

    // ---- Description and previews (VEXOComicHomePageDescription.cpp) ----
    void refreshClosePreview();
    void detailBtnClick();
    void orientationView();

    // ---- The action buttons' panels (VEXOComicHomePagePanels.cpp) ----
    // Sharing, comments, rating and tickets. Rating and tickets first ask a
    // guest to sign in.
    void shareComicBtnClick();
    // The share panel (type 0) rises over the root mask.
    void createRootCommentOrShare(int viewType);
    // The share panel slides down and the mask fades.
    void removeRootCommentOrShareView() override;
    // The rating (1) or ticket (0) panel rises over the root mask.
    void createYuePiaoOrGradeView(int yuePiaoOrGrade);
    void removeYuePiaoOrGradeView(VEXOYuePiaoOrGradeView* view) override;
    // Opens the comment list over the root view, with its mask.
    void pinglunBtnClick();
    // A tap on the comment mask slides the list out.
    void mengbanBtnClick();
    void removeCommentaryView(VEXOCommentaryView* view) override;
    void gradeBtnClick();
    void yuePiaoBtnClick();

    // ---- State, for the chapter list and tests ----
    const std::optional<VEXOComicInfoDTO>& comicInfoDTO() const { return m_comicInfoDTO; }
    const std::optional<VEXOComicDTO>& comicDTO() const { return m_comicDTO; }
    const QList<VEXODownloadChapterDTO>& chapterListDTOArray() const { return m_chapterListDTOArray; }
    const QList<VEXODownloadChapterInfoDTO>& chapterListArray() const { return m_chapterListArray; }
    const std::optional<VEXOBookShelf>& bookshelf() const { return m_bookshelf; }
    // How often the whole comic's stored rows were read (tests and benches
    // follow the cost of a download's progress with it).
    int storedRowsReadCount() const { return m_storedRowsReadCount; }
    // The comic kind of the light record (0 before a load).
    int comicKind() const;
    // The comic kind the access rule reads for the chapter rows: that of the
    // reply the rows came from, else the cached record's.
    int rowComicKind() const;
    int buyType() const { return m_buyType; }
    QStringList comicChapter_Array() const { return m_comicChapter_Array; }
    int comicHomeOrientation() const { return m_comicHomeOrientation; }
    int comicHomeDetailType() const { return m_comicHomeDetailType; }
    int comicYuePiaoOrGradeType() const { return m_comicYuePiaoOrGradeType; }
    bool isClosing() const override { return m_closing; }
    bool isShelfRemovalPending() const { return m_shelfRemovalPending; }

    VEXOWartView* wartView() const { return m_wartView; }
    VEXOChapterView* chapterView() const { return m_chapterView; }
    VEXOChapterPurchase* chapterPurchase() const { return m_purchase; }
    VEXOGetComicBasicInfoService* getComicBasicInfoService() const { return m_getComicBasicInfoService.get(); }
    platform::RemoteImageView* comicCover() const { return m_comicCover; }
    platform::Label* comicName() const { return m_comicName; }
    platform::Label* authorName() const { return m_authorName; }
    platform::Label* qingkuangLabel() const { return m_qingkuangLabel; }
    platform::Label* renqiLabel() const { return m_renqiLabel; }
    platform::Label* tucaoLabel() const { return m_tucaoLabel; }
    platform::Label* yuepiaoLabel() const { return m_yuepiaoLabel; }
    platform::Label* pingLunLabel() const { return m_pingLunLabel; }
    platform::Label* descriptionLabel() const { return m_descriptionLabel; }
    platform::ImageButton* readButton() const { return m_readButton; }
    platform::ImageButton* addBookShelfButton() const { return m_addBookShelfButton; }
    platform::ImageButton* shareButton() const { return m_shareButton; }
    platform::ImageButton* pinglunButton() const { return m_pinglunButton; }
    platform::ImageButton* gradeButton() const { return m_gradeButton; }
    platform::ImageButton* yuepiaoButton() const { return m_yuepiaoButton; }
    platform::ImageButton* detailButton() const { return m_detailButton; }
    // The pictures the start and shelf buttons show now.
    QString readButtonImage() const { return m_readButtonImage; }
    QString shelfButtonImage() const { return m_shelfButtonImage; }

signals:
    // The chapter list has been laid out for a new set of rows.
    void chapterRowsShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct BuyNotice {
        int buyType = BuyNone;
        QString comicId;
    };

    // VEXOComicHomePageView.cpp
    void buildViews();
    void firstDisplay();
    void beginAnimation();
    void layoutOverlays();
    void fitStateLabel();
    void setReadButtonImages(bool continueRead);
    void setShelfButtonImages(bool onShelf);
    QWidget* rootView() const;
    // The shelf manager of the global data, installed on first use.
    static VEXOBookShelfManager& shelfManager();
    // The site's shelf requests of the page (its removals' deletes).
    VEXOBookshelfRequests& shelfRequests();
    // Loading
    void initNotification();
    bool isAboutThisComic(const QVariantMap& userInfo) const;
    void reloadDownloadRows();
    // The gathered progress notices: the moved chapters' stored rows are
    // read one by one, the rows merged again in memory and only those that
    // changed drawn again; after a change of the queue the rows are read
    // whole.
    void applyDownloadProgress();
    void readCachedRecord();
    void sendComicRequest(const QString& busyText = QString());
    void comicAnswered(const QString& error);
    void showBuyNotice(const std::optional<BuyNotice>& notice);
    // Purchases
    void signInJump();
    void userPanelJump(int tag);
    void sendPurchase(int buyType, const QStringList& chapterIds);
    void purchaseAnswered(int result);
    void legacyPurchaseAnswered(const QString& error);
    void offerWholeBook();
    void openReader(const QString& chapterId, const QString& pageId);
    // Actions
    bool prepareComicDownload(const VEXOComicInfoDTO& comic);
    void showPageNotice(const QString& text, double seconds);
    // Panels
    void closeOwnPanels();
    // Description
    void layoutPreviewTiles(qreal descriptionHeight, bool createMissing);
    qreal openDescriptionHeight(qreal width);
    QRectF previewStripFrame(const QRectF& description, qreal height) const;

    QString m_comicId;
    std::optional<VEXOComicInfoDTO> m_comicInfoDTO;
    // Counts the record's sources, so a late cache read yields to newer ones.
    quint64 m_recordGeneration = 0;
    std::optional<VEXOComicDTO> m_comicDTO;
    QList<VEXODownloadChapterDTO> m_chapterListDTOArray;
    QList<VEXODownloadChapterInfoDTO> m_chapterListArray;
    std::optional<VEXOBookShelf> m_bookshelf;
    int m_buyType = BuyNone;
    // The purchase that succeeded and whose notice the next good reload of
    // the same comic shows; every reload answer clears it.
    std::optional<BuyNotice> m_buyNotice;
    QStringList m_comicChapter_Array;
    std::optional<VEXODownloadChapterDTO> m_cacheVEXODownloadChapterDTO;

    platform::DelegatePointer<VEXOComicHomePageViewDelegate> m_delegate;
    std::unique_ptr<VEXOGetComicBasicInfoService> m_getComicBasicInfoService;
    std::unique_ptr<VEXOComicBuy_ChapterService> m_comicBuy_ChapterService;
    VEXOChapterPurchase* m_purchase = nullptr;
    VEXOCoinRefresh* m_coinRefresh = nullptr;

    int m_comicHomeDetailType = 1;
    int m_comicHomeOrientation = 1;
    int m_comicYuePiaoOrGradeType = 0;
    bool m_displayed = false;
    bool m_closing = false;
    bool m_removed = false;
    bool m_shelfRemovalPending = false;
    QPointer<platform::ProgressHUD> m_shelfHUD;
    std::unique_ptr<VEXOBookshelfRequests> m_shelfRequests;

    VEXOWartView* m_wartView = nullptr;
    platform::ImageView* m_background = nullptr;
    platform::ImageView* m_strip = nullptr;
    platform::ImageView* m_coverFrame = nullptr;
    platform::RemoteImageView* m_comicCover = nullptr;
    platform::Label* m_comicName = nullptr;
    platform::Label* m_authorName = nullptr;
    platform::Label* m_renqiLabel = nullptr;
    platform::Label* m_tucaoLabel = nullptr;
    platform::Label* m_yuepiaoLabel = nullptr;
    platform::Label* m_pingLunLabel = nullptr;
    platform::Label* m_qingkuangLabel = nullptr;
    QList<platform::Label*> m_captions;
    platform::Label* m_descriptionLabel = nullptr;
    platform::ImageButton* m_readButton = nullptr;
    platform::ImageButton* m_addBookShelfButton = nullptr;
    platform::ImageButton* m_shareButton = nullptr;
    platform::ImageButton* m_pinglunButton = nullptr;
    platform::ImageButton* m_gradeButton = nullptr;
    platform::ImageButton* m_yuepiaoButton = nullptr;
    platform::ImageButton* m_detailButton = nullptr;
    VEXOChapterView* m_chapterView = nullptr;
    VEXODownloadReloadThrottle* m_downloadThrottle = nullptr;
    QSet<QString> m_pendingChapterIds;
    // The download queue changed since the rows were last read whole.
    mutable bool m_wholeReadPending = false;
    mutable int m_storedRowsReadCount = 0;
    QString m_readButtonImage;
    QString m_shelfButtonImage;
};
