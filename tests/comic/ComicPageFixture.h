#pragma once

// What the comic page's suites share: a root screen, an application shell
// and a download engine that record what the page asks of them, the
// reading screen's opener, and the stand-in site with a signed-in user.

#include "comic/VEXOChapterCell.h"
#include "platform/ImageButton.h"
#include "comic/VEXOChapterView.h"
#include "comic/VEXOComicHomePageView.h"
#include "common/VEXODownloadEngine.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOViewTags.h"
#include "library/VEXODownloadManager.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOComicCache.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <functional>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

namespace comictest {

// The root screen as the page sees it: its view, and the jumps asked for.
class RecordingRoot : public VEXORootScreen {
public:
    QWidget window;
    QList<int> switched;
    bool refurbish = false;
    QList<QPointer<QWidget>> presented;
    int orientation = 1;

    RecordingRoot() { window.resize(768, 1024); }
    QWidget* view() override { return &window; }
    int interfaceOrientation() const override { return orientation; }
    void btnSwitchView(int tag) override { switched.append(tag); }
    void setIsRefurbish(bool on) override { refurbish = on; }
    bool isRefurbish() const override { return refurbish; }
    void presentViewController(QWidget* screen, bool) override
    {
        screen->setParent(&window);
        presented.append(screen);
    }
    void dismissViewController(QWidget* screen, bool) override { delete screen; }
    QWidget* adjustLuminanceView() const override { return nullptr; }
    void fatherToucuInView() override { }
    void fatherToucuOutView() override { }
};

// The busy indicator's texts as the page shows and closes it.
class RecordingShell : public VEXOApplicationShell {
public:
    QStringList shown;
    int closed = 0;
    bool busy = false;
    QStringList weibo;
    void showOrvoProgressHUD(const QString& text) override
    {
        shown.append(text);
        busy = true;
    }
    void closeOrvoProgressHUD() override
    {
        ++closed;
        busy = false;
    }
    void openOrvoProgressHUDView(const QString&, int) override { }
    bool isTucao() const override { return false; }
    void setIsTucao(bool) override { }
    bool isWeiboLogin() const override { return false; }
    void setIsWeiboLogin(bool) override { }
    QStringList& weiboLoginArr() override { return weibo; }
    int comicShareType() const override { return 0; }
    void setComicShareType(int) override { }
};

// A download queue without transfers: it keeps what it is handed and
// answers states by the engine's own rule.
class RecordingEngine : public VEXODownloadEngine {
public:
    QList<VEXODownloadChapterInfoDTO> queue;
    QList<QList<VEXODownloadChapterInfoDTO>> begun;
    QList<QList<VEXODownloadChapterInfoDTO>> stopped;
    void beginDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters) override
    {
        begun.append(chapters);
        queue.append(chapters);
    }
    void stopDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters) override
    {
        stopped.append(chapters);
        for (const VEXODownloadChapterInfoDTO& c : chapters)
            queue.removeIf([&](const VEXODownloadChapterInfoDTO& q) { return q.chapterId() == c.chapterId(); });
    }
    VEXODownloadChapterStatus getDownloadStatusWithDownloadChapter(
        const VEXODownloadChapterInfoDTO& chapter) const override
    {
        return VEXODownloadManager::downloadStatus(queue, chapter);
    }
};

struct ReaderOpen {
    QString comicId;
    QString chapterId;
    QString pageId;
};

// The alert on screen now, if any.
inline platform::AlertView* topAlert()
{
    const QList<platform::AlertView*> alerts = platform::AlertView::visibleAlerts();
    return alerts.isEmpty() ? nullptr : alerts.last();
}

// Answers every alert on screen with its cancel button.
inline void dismissAlerts()
{
    while (platform::AlertView* alert = topAlert())
        alert->clickButton(0);
}

class Fixture {
public:
    std::unique_ptr<testsupport::TestHome> home;
    std::unique_ptr<testsupport::StandInSite> site;
    RecordingRoot root;
    RecordingShell shell;
    RecordingEngine engine;
    QList<ReaderOpen> readers;

    // Call from initTestCase. `prepareHome` (when given) readies the home
    // folder before the store opens in it; false stops the start.
    bool start(const std::function<bool(const QString& home)>& prepareHome = {})
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        platform::setAnimationTimeScale(0);
        home = std::make_unique<testsupport::TestHome>();
        if (prepareHome && !prepareHome(home->path()))
            return false;
        site = std::make_unique<testsupport::StandInSite>();
        if (!site->start(1, true))
            return false;
        VEXOPersistenceManager::getPersistenceManager();
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
        VEXORootScreen::setRootViewController(&root);
        VEXOApplicationShell::setShared(&shell);
        VEXODownloadEngine::setShared(&engine);
        VEXOScreenMakers::setReadHomePageMaker(
            [this](const QString& comicId, const QString& chapterId, const QString& pageId) -> QWidget* {
                readers.append({ comicId, chapterId, pageId });
                return new QWidget;
            });
        root.window.show();
        return true;
    }

    // Call from cleanupTestCase.
    void stop()
    {
        VEXODownloadEngine::setShared(nullptr);
        VEXOApplicationShell::setShared(nullptr);
        VEXORootScreen::setRootViewController(nullptr);
    }

    VEXOUser& user() { return VEXOAppGlobalData::shareAppGlobalData().user(); }
    VEXODatabaseManager& db() { return VEXOPersistenceManager::getPersistenceManager().databaseManager(); }

    void signIn(const QString& role)
    {
        const devsite::DemoAccount account = site->account(role);
        user().setKey(site->loginKey(role));
        user().setUserId(account.userId);
        user().setVipUser(site->memberMark(account.userId));
        user().setUserCoin(site->coins(account.userId));
    }
    void signOut()
    {
        user().setKey(std::nullopt);
        user().setVipUser(QString());
    }

    // A page over the root view, first shown, with its first load answered.
    VEXOComicHomePageView* openPage(const QString& comicId, int orientation = 1)
    {
        const QRect frame = VEXOScreenMakers::comicHomePageFrame(orientation);
        // The window is the screen of the orientation, as a finger finds it.
        root.window.resize(orientation == 1 || orientation == 2 ? QSize(768, 1024) : QSize(1024, 768));
        auto* page = new VEXOComicHomePageView(frame);
        platform::setTag(page, VEXOViewTag::kComicPage);
        page->setComicId(comicId);
        page->comicHomePageToOrientation(orientation);
        page->setParent(&root.window);
        page->setGeometry(frame);
        QSignalSpy shown(page, &VEXOComicHomePageView::chapterRowsShown);
        page->show();
        if (!shown.wait(10000)) {
            delete page;
            return nullptr;
        }
        return page;
    }

    // Loads the page's comic again and waits for the rows.
    bool reload(VEXOComicHomePageView* page)
    {
        QSignalSpy shown(page, &VEXOComicHomePageView::chapterRowsShown);
        page->beginRequestData();
        return shown.wait(10000);
    }

    // The first comic of a kind with a chapter matching `pick`.
    template <typename Pick>
    std::optional<std::pair<QString, devsite::ChapterRef>> find(const QList<int>& kinds, Pick pick) const
    {
        for (int kind : kinds) {
            for (const QString& id : site->comicIdsOfKind(kind)) {
                const std::optional<devsite::ComicRef> listed = site->comic(id);
                for (const devsite::ChapterRef& c : listed->chapters) {
                    if (pick(c))
                        return std::make_pair(id, c);
                }
            }
        }
        return std::nullopt;
    }

    // The chapter list's cell of a chapter, scrolled into view; null when
    // the list has no such row.
    static VEXOChapterCell* chapterCell(VEXOComicHomePageView* page, const QString& chapterId)
    {
        VEXOChapterView* list = page->chapterView();
        const QList<VEXODownloadChapterDTO>& rows = list->chapterArray();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).chapterId() != chapterId)
                continue;
            const platform::IndexPath at(0, i);
            list->chapterViewTable()->scrollToRowAtIndexPath(at, platform::TableView::ScrollPosition::Top, false);
            return qobject_cast<VEXOChapterCell*>(list->chapterViewTable()->cellForRowAtIndexPath(at));
        }
        return nullptr;
    }

    // The chapter list's shown cell of a chapter, or null.
    static VEXOChapterCell* cell(const VEXOComicHomePageView* page, const QString& chapterId)
    {
        for (platform::TableViewCell* c : page->chapterView()->chapterViewTable()->visibleCells()) {
            auto* chapterCell = qobject_cast<VEXOChapterCell*>(c);
            if (chapterCell && chapterCell->downloadChapterDTO().chapterId() == chapterId)
                return chapterCell;
        }
        return nullptr;
    }

    static const VEXODownloadChapterDTO* row(const VEXOComicHomePageView* page, const QString& chapterId)
    {
        for (const VEXODownloadChapterDTO& r : page->chapterListDTOArray()) {
            if (r.chapterId() == chapterId)
                return &r;
        }
        return nullptr;
    }
};

} // namespace comictest
