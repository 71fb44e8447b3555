#pragma once

#include "model/VEXOComicInfoDTO.h"
#include "model/VEXOPageInfoDTO.h"
#include "platform/AlertView.h"
#include "reader/VEXOPageLoaderWindow.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QObject>

#include <memory>
#include <optional>

class VEXOGetChapterInfoService;
class VEXOGetComicBasicInfoService;
class VEXOReadComicManager;

// What the chapter manager tells the reading screen and asks of it.
class VEXOReadComicManagerDelegate {
public:
    virtual ~VEXOReadComicManagerDelegate() = default;
    // The chapter is loaded (empty error) or failed.
    virtual void comicInfoLoadDidFinishedWithError(VEXOReadComicManager* manager, const QString& error) = 0;
    // A page of the window: its image (null when it failed), and its
    // comments once known; the comments may follow on their own.
    virtual void pageLoadDidFinishedWithPage(VEXOReadComicManager* manager, const QImage& image,
        const std::optional<QList<VEXOTucao>>& tucao, int pageIndex)
        = 0;
    virtual void pageTucaoDidFinished(VEXOReadComicManager* manager, const std::optional<QList<VEXOTucao>>& tucao,
        int pageIndex)
        = 0;
    // The access rule wants a sign-in (the screen's own user panel) or a
    // purchase page of that panel (1 VIP, 2 coins).
    virtual void openUserViewForSignIn() = 0;
    virtual void openUserViewForPurchase(int type) = 0;
    // The sealed-chapter offer was declined.
    virtual void backCurrentChapterIndex(VEXOReadComicManager* manager) = 0;
    // Load that chapter again from its first page (after a purchase).
    virtual void skipeToChapterWithChapterId(const QString& chapterId) = 0;
};

// Loads one chapter for the reading screen: from the comic-book folder when
// its download has finished, else from the web service through the chapter
// access rule; then keeps the page loader window of the chapter. A new
// manager is made for every chapter the screen opens.
class VEXOReadComicManager : public QObject,
                             public VEXOHttpBaseWebServiceDelegate,
                             public VEXOPageLoaderWindowDelegate,
                             public platform::AlertViewDelegate {
    Q_OBJECT
public:
    VEXOReadComicManager(const QString& comicId, const QString& chapterId, const QString& pageId,
        VEXOReadComicManagerDelegate* delegate, QObject* parent = nullptr);
    ~VEXOReadComicManager() override;

    QString comicId() const { return m_comicId; }
    QString chapterId() const { return m_chapterId; }
    QString pageId() const { return m_pageId; }
    // The page to come back to on a reload (the page on screen).
    void setPageId(const QString& pageId) { m_pageId = pageId; }
    int chapterIndex() const { return m_chapterIndex; }
    int pageIndex() const { return m_pageIndex; }
    bool isOnlineComic() const { return m_isOnlineComic; }
    const std::optional<VEXOComicInfoDTO>& comicInfoDTO() const { return m_comicInfoDTO; }
    const QList<VEXOPageInfoDTO>& pageList() const { return m_pageList; }
    VEXOPageLoaderWindow* pageWindow() const { return m_window.get(); }
    // The answer has come (loaded with or without pages).
    bool isLoaded() const { return m_loaded; }
    // A comic, chapter or purchase request is on its way.
    bool isWaitingForAnswer() const;

    // Starts the load; a downloaded chapter answers before this returns.
    void load();
    // The page window around a page (delivered through the delegate).
    void getPageWithIndex(int index);
    // Keeps changed page comments in the window (added, edited, deleted).
    void updateTucaoOfPage(const QString& pageId, const QList<VEXOTucao>& tucao);
    // A comment added to (1) or deleted from (-1) a page: its count in the
    // page list follows, never below 0. The page's new count, or nothing
    // when the list has no such page.
    std::optional<int> addToTucaoTotalOfPage(const QString& pageId, int delta);

    // The page index a page id or marker names in a page list: "kFirstPage"
    // 0, "kLastPage" the last, an id its position, anything else 0.
    static int pageIndexFor(const QString& pageId, const QList<VEXOPageInfoDTO>& pages);

    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;
    void alertView(platform::AlertView* alertView, int buttonIndex) override;
    void pageLoadDidFinished(const QImage& image, const std::optional<QList<VEXOTucao>>& tucao,
        int pageIndex) override;
    void pageTucaoDidFinished(const std::optional<QList<VEXOTucao>>& tucao, int pageIndex) override;

    static const QString kLoadFailed;
    // The error of a downloaded chapter whose page list does not read.
    static const QString kDamagedChapter;

private:
    void loadLocal();
    void loadOnlineComicInfo();
    void comicInfoAnswered(const QString& error);
    void chapterInfoAnswered(const QString& error);
    // The chapter access rule for the chapter: true when it may be read now;
    // otherwise its alert, sign-in or nothing has been done.
    bool isReadOrNotRead(const VEXOChapterInfoDTO& chapter);
    void buyChapters(const QStringList& chapterIds);
    void finish(const QString& error);
    void buildWindow();

    QString m_comicId;
    QString m_chapterId;
    QString m_pageId;
    int m_chapterIndex = 0;
    int m_pageIndex = 0;
    bool m_isOnlineComic = true;
    bool m_loaded = false;
    std::optional<VEXOComicInfoDTO> m_comicInfoDTO;
    QList<VEXOPageInfoDTO> m_pageList;
    std::unique_ptr<VEXOPageLoaderWindow> m_window;
    VEXOReadComicManagerDelegate* m_delegate;
    std::unique_ptr<VEXOGetComicBasicInfoService> m_getComicBasicInfoSerVice;
    std::unique_ptr<VEXOGetChapterInfoService> m_getChapterInfoService;
    QStringList m_comicChapterArray;
};
