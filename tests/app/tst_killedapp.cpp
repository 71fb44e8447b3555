// The app killed with SIGKILL while it starts and while it downloads, on a
// populated data folder (shelf, bookmarks, a signed-in user, unfinished
// downloads), then started again: the store, the user and the downloads are
// as they were, every page the store counts as done is on disk whole, and
// the download goes on to its end. Also killed, and closed, while a
// chapter's files are synced for ever (a disk that does not answer).
//
// The app does not take up unfinished downloads by itself at launch (they
// are paused after a restart); the reader starts them again on the download
// screen. That is what this suite's own executable does when it is started
// with --tap-start-all: it runs the app's delegate as main() does and taps
// the download entry of the dock, the unfinished tab and "全部开始". With
// --close-when-told it then closes the window once the file "close-now"
// appears in its data folder. In that child the syncs named by
// INKFOX_TEST_HOLD_SYNC (a folder: its own sync, or with
// INKFOX_TEST_HOLD_FILES=1 the syncs of the files in it) never return: this
// file takes the C library's place for fsync and fdatasync.

#include "app/VEXOAppDelegate.h"
#include "support/Person.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "common/VEXOUtility.h"
#include "library/VEXODownloadCounters.h"
#include "library/VEXODownloadLabelButton.h"
#include "library/VEXODownloadView.h"
#include "model/VEXOBookShelf.h"
#include "platform/ImageButton.h"
#include "platform/ProcessEnd.h"
#include "platform/SecretStore.h"
#include "platform/TabletWindow.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXODownloadProgressStore.h"
#include "store/VEXOPersistenceManager.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <sys/prctl.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// The held syncs of the driver child (see the top): read once.
struct SyncHold {
    QString path;
    bool files = false;
};

const SyncHold& syncHold()
{
    // Never destroyed: the app's syncers read it until the process is gone.
    static const SyncHold& hold = *new SyncHold([] {
        SyncHold h;
        const QByteArray path = qgetenv("INKFOX_TEST_HOLD_SYNC");
        if (!path.isEmpty())
            h.path = QDir::cleanPath(QFile::decodeName(path));
        h.files = qgetenv("INKFOX_TEST_HOLD_FILES") == "1";
        return h;
    }());
    return hold;
}

// A sync that the child holds never returns, as on a disk that does not
// answer; the first one says so on the child's log.
void holdIfNamed(int fd, bool folderSync)
{
    const SyncHold& hold = syncHold();
    if (hold.path.isEmpty())
        return;
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    const QString path = n > 0 ? QDir::cleanPath(QFile::decodeName(QByteArray(buffer, int(n)))) : QString();
    const bool held = hold.files ? path.startsWith(hold.path + u'/') : folderSync && path == hold.path;
    if (!held)
        return;
    static std::atomic<bool> told { false };
    if (!told.exchange(true)) {
        std::fprintf(stderr, "driver: sync held\n");
        std::fflush(stderr);
    }
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace

extern "C" int fdatasync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
    holdIfNamed(fd, false);
    return real(fd);
}

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    holdIfNamed(fd, true);
    return real(fd);
}

namespace {

// The app's start-up, sign-in and downloads, run as a program of its own:
// they grow with the sanitizer the app was built with, as the suites' own
// waits do.
constexpr int kAppDeadlineMs = testsupport::waitMs(30000);

// The driver mode: the app as main() starts it, then the reader's taps.
int runAppAndTapStartAll(QApplication& app, bool closeWhenTold)
{
    QApplication::setApplicationName(QStringLiteral("Inkfox"));
    QApplication::setOrganizationName(QStringLiteral("Inkfox"));
    VEXOAppDelegate delegate;
    delegate.didFinishLaunching();
    auto fail = [](const char* what) {
        std::fprintf(stderr, "driver: %s\n", what);
        return 2;
    };
    platform::TabletWindow* window = delegate.window();
    if (!window || !QTest::qWaitForWindowExposed(window))
        return fail("no window");
    VEXODockView* dock = delegate.rootViewController()->dockView();
    if (!person::tap(dock->button(106)))
        return fail("the dock's download button cannot be tapped");
    VEXODownloadView* screen = nullptr;
    if (!QTest::qWaitFor([&] {
            screen = window->findChild<VEXODownloadView*>();
            return screen && screen->isVisible();
        }, kAppDeadlineMs))
        return fail("no download screen");
    if (!person::tap(screen->tabLabel(VEXODownloadView::kDownloadingTabTag)))
        return fail("the downloading tab cannot be tapped");
    if (screen->allButton()->title() != QStringLiteral("全部开始"))
        return fail("the start-all button does not offer to start");
    if (!person::tap(screen->allButton()))
        return fail("the start-all button cannot be tapped");
    std::fprintf(stderr, "driver: tapped %s\n", qPrintable(screen->allButton()->title()));
    // Closed as the desktop closes it, when the suite says so.
    QTimer closer;
    if (closeWhenTold) {
        const QString told = QDir(qEnvironmentVariable("INKFOX_HOME")).filePath(QStringLiteral("close-now"));
        QObject::connect(&closer, &QTimer::timeout, window, [window, told, &closer] {
            if (!QFileInfo::exists(told))
                return;
            closer.stop();
            std::fprintf(stderr, "driver: closing\n");
            std::fflush(stderr);
            window->close();
        });
        closer.start(20);
    }
    return app.exec();
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The eight counters of a comic row, in the order of the record.
QList<int> countersOf(const VEXODownloadComicInfoDTO& c)
{
    return { c.downloadChapterCount(), c.downloadPageCount(), c.downloadPageSize(), c.downloadingChapterCount(),
        c.downloadingPageCount(), c.downloadingPageSize(), c.downloadingCompletePageCount(),
        c.downloadingCompleteTucaoCount() };
}

QStringList idsOf(const QString& joined)
{
    return joined.isEmpty() ? QStringList() : joined.split(QLatin1Char(','));
}

// A child process: the built app, or this executable as the reader's hands.
class AppRun {
public:
    // `heldSync`: the folder whose sync (or, with `heldFiles`, whose files'
    // syncs) the driver child never ends.
    explicit AppRun(const QString& home, const QString& heldSync = {}, bool heldFiles = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("INKFOX_HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!heldSync.isEmpty()) {
            env.insert(QStringLiteral("INKFOX_TEST_HOLD_SYNC"), heldSync);
            env.insert(QStringLiteral("INKFOX_TEST_HOLD_FILES"), heldFiles ? QStringLiteral("1") : QStringLiteral("0"));
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_log += m_process.readAll(); });
    }
    ~AppRun() { kill(); }

    bool startApp() { return start(QStringLiteral(INKFOX_APP_BINARY), {}); }
    bool startDriver(bool closeWhenTold = false)
    {
        QStringList arguments { QStringLiteral("--tap-start-all") };
        if (closeWhenTold)
            arguments << QStringLiteral("--close-when-told");
        return start(QCoreApplication::applicationFilePath(), arguments);
    }
    // The process has ended by itself within `ms`.
    bool waitForEnd(int ms)
    {
        return QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, ms);
    }
    bool waitForLog(const char* line, int ms = kAppDeadlineMs)
    {
        return QTest::qWaitFor([&] { return m_log.contains(line) || m_process.state() == QProcess::NotRunning; }, ms)
            && m_log.contains(line);
    }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // SIGKILL, and the process is gone when this returns.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    const QByteArray& log() const { return m_log; }

private:
    bool start(const QString& program, const QStringList& arguments)
    {
        m_process.start(program, arguments);
        return m_process.waitForStarted(10000);
    }

    QProcess m_process;
    QByteArray m_log;
};

struct BookmarkComic {
    QString comicId() const { return id; }
    QString name() const { return title; }
    QString coverUrl() const { return QString(); }
    QString id;
    QString title;
};

struct BookmarkChapter {
    QString chapterId() const { return id; }
    QString name() const { return title; }
    int index() const { return position; }
    QString id;
    QString title;
    int position = 0;
};

struct BookmarkPage {
    QString pageId() const { return id; }
    int index() const { return position; }
    QString id;
    int position = 0;
};

} // namespace

class TestKilledApp : public QObject {
    Q_OBJECT
#ifdef INKFOX_HAVE_DEVSITE
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<testsupport::TestHome> m_home;
    QString m_key;
    int m_high = 0;
    int m_low = 0;
    QStringList m_shelfIds;
    QStringList m_bookmarks; // "comic/chapter/page"
    QString m_downloadComicId;
    QList<devsite::ChapterRef> m_downloads;

    // The site's comic ids of free comics; the first `count` of them.
    QStringList freeComics(int count) const { return m_site->comicIdsOfKind(0).mid(0, count); }

    void slowPages(int delayMs)
    {
        devsite::FaultRule rule;
        rule.mode = devsite::Fault::Delay;
        rule.delayMs = delayMs;
        m_site->setFault(QStringLiteral("img/page/*"), rule);
    }

    // A data folder of a reader who has used the app for a while.
    void populate()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        const devsite::DemoAccount account = m_site->account(QStringLiteral("member"));
        m_key = m_site->loginKey(QStringLiteral("member"));
        VEXOAppGlobalData data;
        VEXOUser user;
        user.setKey(m_key);
        user.setUserId(account.userId);
        user.setNickName(account.nickname);
        user.setUserName(account.username);
        user.setUserType(2);
        data.user() = user;
        QVERIFY(data.saveUser());
        data.appStatus().setAppOpenCount(7);
        // The daily shelf check is due at the next start.
        data.appStatus().setBookshelfUpdateTime(QDateTime::currentDateTime().addDays(-2));
        QVERIFY(data.saveAppStatus());
        m_high = data.appStatus().encryptHighId();
        m_low = data.appStatus().encryptLowId();

        QVERIFY(VEXODatabaseManager::initializeDB(VEXOPersistenceManager::dbFile()));
        VEXODatabaseManager db(VEXOPersistenceManager::dbFile());
        const QStringList comics = freeComics(4);
        QCOMPARE(comics.size(), 4);
        m_shelfIds = comics.mid(0, 3);
        QList<VEXOBookShelf> shelf;
        for (const QString& comicId : m_shelfIds) {
            VEXOBookShelf entry;
            entry.setComicId(comicId);
            entry.setComicName(m_site->comic(comicId)->name);
            shelf << entry;
        }
        QVERIFY(db.addBookshelfWithBookshelfList(shelf));
        m_bookmarks.clear();
        for (const QString& comicId : comics.mid(1, 2)) {
            const devsite::ChapterRef chapter = *m_site->chapter(m_site->comic(comicId)->chapters.first().chapterId);
            const devsite::PageRef page = chapter.pages.value(1);
            QVERIFY(db.addBookmarkWithComic(BookmarkComic { comicId, m_site->comic(comicId)->name },
                BookmarkChapter { chapter.chapterId, chapter.name, chapter.index },
                BookmarkPage { page.pageId, page.index }));
            m_bookmarks << comicId + '/' + chapter.chapterId + '/' + page.pageId;
        }

        // Two chapters queued as the comic page queues them, not begun.
        m_downloadComicId = comics.last();
        m_downloads.clear();
        const devsite::ComicRef downloaded = *m_site->comic(m_downloadComicId);
        for (const devsite::ChapterRef& c : downloaded.chapters) {
            if (m_downloads.size() < 2 && c.pageCount >= 8 && c.pageCount <= 20)
                m_downloads << *m_site->chapter(c.chapterId);
        }
        QCOMPARE(m_downloads.size(), 2);
        VEXODownloadComicInfoDTO comic;
        comic.setComicId(m_downloadComicId);
        comic.setComicName(m_site->comic(m_downloadComicId)->name);
        QVERIFY(db.addDownlaodComicWithComic(comic));
        QList<VEXODownloadChapterInfoDTO> rows;
        for (const devsite::ChapterRef& c : m_downloads) {
            VEXODownloadChapterInfoDTO row;
            row.setComicId(c.comicId);
            row.setChapterId(c.chapterId);
            row.setChapterName(c.name);
            row.setChapterIndex(c.index);
            row.setImageCount(c.pageCount);
            row.setImageSize(c.sizeKb);
            row.setPageCompleteIds(QStringLiteral(""));
            row.setTucaoCompleteIds(QStringLiteral(""));
            QVERIFY(db.addDownlaodChapter(row));
            rows << row;
        }
        QVERIFY(db.updateDownlaodComicWithComic(VEXODownloadCounters::fromChapters(comic, rows)));
    }

    // Everything the populated folder held is there; the download rows
    // agree with each other and with the files. Gives the pages done.
    int checkIntact()
    {
        int pagesDone = -1;
        [&] {
            VEXODatabaseManager::initializeDB(VEXOPersistenceManager::dbFile());
            VEXODatabaseManager db(VEXOPersistenceManager::dbFile());
            QStringList shelf;
            for (Bookshelf* row : db.getAllBookshelf())
                shelf << row->comicId();
            QCOMPARE(sorted(shelf), sorted(m_shelfIds));
            QStringList bookmarks;
            for (Bookmark* row : db.getBookmark())
                bookmarks << row->comicId() + '/' + row->chapterId() + '/' + row->pageId();
            QCOMPARE(sorted(bookmarks), sorted(m_bookmarks));

            const std::optional<VEXOUser> user = VEXOAppGlobalData::loadUser();
            QVERIFY(user);
            QVERIFY(user->isLogin());
            QCOMPARE(user->userId(), m_site->account(QStringLiteral("member")).userId);
            QCOMPARE(platform::SecretStore::instance().read(QStringLiteral("loginKey")), std::optional<QString>(m_key));
            const std::optional<VEXOAppStatus> status = VEXOAppGlobalData::loadAppStatus();
            QVERIFY(status);
            QCOMPARE(status->encryptHighId(), m_high);
            QCOMPARE(status->encryptLowId(), m_low);

            const QList<VEXODownloadComicInfoDTO> comics = db.getAllDownloadComic();
            QCOMPARE(comics.size(), 1);
            QCOMPARE(comics.first().comicId(), m_downloadComicId);
            const QList<VEXODownloadChapterInfoDTO> rows = db.getDownloadChapterWithComicId(m_downloadComicId);
            QCOMPARE(rows.size(), m_downloads.size());
            // The comic's counters agree with its chapter rows.
            QCOMPARE(countersOf(comics.first()), countersOf(VEXODownloadCounters::fromChapters(comics.first(), rows)));
            int done = 0;
            for (const devsite::ChapterRef& chapter : m_downloads) {
                auto row = std::find_if(rows.begin(), rows.end(),
                    [&](const VEXODownloadChapterInfoDTO& r) { return r.chapterId() == chapter.chapterId; });
                QVERIFY(row != rows.end());
                QStringList pageIds;
                for (const devsite::PageRef& page : chapter.pages)
                    pageIds << page.pageId;
                const QStringList pagesDone = idsOf(row->pageCompleteIds());
                QCOMPARE(QSet<QString>(pagesDone.begin(), pagesDone.end()).size(), pagesDone.size());
                if (row->isFinishDownload())
                    QCOMPARE(sorted(pagesDone), sorted(pageIds));
                for (const QString& pageId : pagesDone) {
                    QVERIFY2(pageIds.contains(pageId), qPrintable(pageId));
                    // The page the store counts as done is there whole.
                    QFile file(
                        VEXOPersistenceManager::pageFileWithComicId(m_downloadComicId, chapter.chapterId, pageId));
                    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                    const QByteArray bytes = VEXOUtility::decryptWithData(file.readAll(), m_high, m_low);
                    QVERIFY2(!QImage::fromData(bytes).isNull(), qPrintable(file.fileName()));
                }
                for (const QString& pageId : idsOf(row->tucaoCompleteIds())) {
                    QVERIFY2(QFileInfo::exists(
                                 VEXOPersistenceManager::tucaoFileWithComicId(m_downloadComicId, chapter.chapterId, pageId)),
                        qPrintable(pageId));
                }
                done += pagesDone.size();
            }
            pagesDone = done;
        }();
        return pagesDone;
    }

    // Every page image and comment list of the chapter is stored.
    bool chapterStored(const devsite::ChapterRef& chapter) const
    {
        for (const devsite::PageRef& page : chapter.pages) {
            if (!QFileInfo::exists(
                    VEXOPersistenceManager::pageFileWithComicId(m_downloadComicId, chapter.chapterId, page.pageId))
                || !QFileInfo::exists(
                    VEXOPersistenceManager::tucaoFileWithComicId(m_downloadComicId, chapter.chapterId, page.pageId)))
                return false;
        }
        return true;
    }

    // The chapter's row lists every page image and comment list as stored.
    bool rowListsEverything(const devsite::ChapterRef& chapter) const
    {
        VEXODatabaseManager db(VEXOPersistenceManager::dbFile());
        const std::optional<VEXODownloadChapterInfoDTO> row = db.getDownloadChapterWithChapterId(chapter.chapterId);
        return row && idsOf(row->pageCompleteIds()).size() == chapter.pageCount
            && idsOf(row->tucaoCompleteIds()).size() == chapter.pageCount;
    }

    // Page images stored for the queued chapters (a file is there only once
    // it is whole).
    int pageFilesOnDisk() const
    {
        int count = 0;
        for (const devsite::ChapterRef& chapter : m_downloads) {
            count += QDir(VEXOPersistenceManager::chapterDirWithComicId(m_downloadComicId, chapter.chapterId))
                         .entryList({ QStringLiteral("*.png") }, QDir::Files)
                         .size();
        }
        return count;
    }

    // The app started again runs to the end of its start-up and signs the
    // user in with the stored key; then it is killed again.
    void restartAndCheck()
    {
        AppRun again(m_home->path());
        QVERIFY(again.startApp());
        QVERIFY2(again.waitForLog("auto-login answered: signed in"), again.log().constData());
        QVERIFY2(again.log().contains("start-up done"), again.log().constData());
        again.kill();
        QVERIFY(checkIntact() >= 0);
    }
#endif

private slots:
    void initTestCase()
    {
#ifndef INKFOX_HAVE_DEVSITE
        QSKIP("needs the stand-in site");
#else
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(1, true), qPrintable(m_site->errorString()));
        QVERIFY(QFileInfo::exists(QStringLiteral(INKFOX_APP_BINARY)));
#endif
    }

    void cleanup()
    {
#ifdef INKFOX_HAVE_DEVSITE
        m_site->clearFaults();
        m_home.reset();
#endif
    }

    void killedWhileStarting_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("slowPath");
        // Each moment is held open by a slow answer where it waits on one.
        QTest::newRow("at once") << "" << "";
        QTest::newRow("auto-login asked") << "site:v3/app/ios/pad/member/autologin"
                                          << "v3/app/ios/pad/member/autologin";
        QTest::newRow("shelf check asked") << "site:ios/pad/check_update.php" << "ios/pad/check_update.php";
        QTest::newRow("user saved") << "log:auto-login answered" << "";
        QTest::newRow("start-up done") << "log:start-up done" << "";
    }

    void killedWhileStarting()
    {
#ifdef INKFOX_HAVE_DEVSITE
        QFETCH(QString, moment);
        QFETCH(QString, slowPath);
        populate();
        if (QTest::currentTestFailed())
            return;
        if (!slowPath.isEmpty()) {
            devsite::FaultRule rule;
            rule.mode = devsite::Fault::Delay;
            rule.delayMs = 2000;
            rule.count = 1;
            m_site->setFault(slowPath, rule);
        }
        m_site->clearRequestLog();
        {
            AppRun app(m_home->path());
            QVERIFY(app.startApp());
            if (moment.startsWith(QLatin1String("log:"))) {
                QVERIFY2(app.waitForLog(qPrintable(moment.mid(4))), app.log().constData());
            } else if (moment.startsWith(QLatin1String("site:"))) {
                const QString path = moment.mid(5);
                QVERIFY2(QTest::qWaitFor([&] {
                    for (const devsite::RequestRecord& r : m_site->requestLog()) {
                        if (r.path == path)
                            return true;
                    }
                    return !app.isRunning();
                }, kAppDeadlineMs) && app.isRunning(), app.log().constData());
            }
            app.kill();
        }
        m_site->clearFaults();
        QVERIFY(checkIntact() >= 0);
        restartAndCheck();
#endif
    }

    void killedWhileDownloading()
    {
#ifdef INKFOX_HAVE_DEVSITE
        populate();
        if (QTest::currentTestFailed())
            return;
        int pagesAtKill = 0;
        slowPages(150);
        {
            AppRun reader(m_home->path());
            QVERIFY(reader.startDriver());
            QVERIFY2(reader.waitForLog("driver: tapped 全部暂停"), reader.log().constData());
            QVERIFY2(QTest::qWaitFor([&] { return pageFilesOnDisk() >= 3 || !reader.isRunning(); }, kAppDeadlineMs)
                    && reader.isRunning(),
                reader.log().constData());
            reader.kill();
            pagesAtKill = pageFilesOnDisk();
        }
        const int recorded = checkIntact();
        QVERIFY(recorded >= 0);
        // Not finished yet: the kill came in the middle.
        int allPages = 0;
        for (const devsite::ChapterRef& c : m_downloads)
            allPages += c.pageCount;
        QVERIFY2(pagesAtKill < allPages, qPrintable(QString::number(pagesAtKill)));

        restartAndCheck();
        if (QTest::currentTestFailed())
            return;

        // The reader starts the downloads again; they end with every page.
        m_site->clearFaults();
        m_site->clearRequestLog();
        {
            AppRun reader(m_home->path());
            QVERIFY(reader.startDriver());
            QVERIFY2(reader.waitForLog("driver: tapped 全部暂停"), reader.log().constData());
            VEXODatabaseManager::initializeDB(VEXOPersistenceManager::dbFile());
            const bool finished = QTest::qWaitFor([&] {
                VEXODatabaseManager db(VEXOPersistenceManager::dbFile());
                const QList<VEXODownloadChapterInfoDTO> rows = db.getDownloadChapterWithComicId(m_downloadComicId);
                return !rows.isEmpty()
                    && std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.isFinishDownload(); });
            }, kAppDeadlineMs);
            reader.kill();
            QVERIFY2(finished, reader.log().constData());
        }
        QCOMPARE(checkIntact(), allPages);
        VEXODatabaseManager db(VEXOPersistenceManager::dbFile());
        const VEXODownloadComicInfoDTO comic = *db.getDownloadComicWithComic(m_downloadComicId);
        QCOMPARE(comic.downloadChapterCount(), m_downloads.size());
        QCOMPARE(comic.downloadPageCount(), allPages);
        QCOMPARE(comic.downloadingChapterCount(), 0);
        for (const VEXODownloadChapterInfoDTO& row : db.getDownloadChapterWithComicId(m_downloadComicId))
            QCOMPARE(idsOf(row.tucaoCompleteIds()).size(), row.imageCount());
        // The pages kept from before the kill were not fetched again; those
        // not on disk were.
        int pagesFetched = 0;
        for (const devsite::RequestRecord& r : m_site->requestLog())
            pagesFetched += r.path.startsWith(QLatin1String("img/page/")) ? 1 : 0;
        const QString fetched = QStringLiteral("%1 fetched, %2 recorded and %3 on disk at the kill, of %4")
                                    .arg(pagesFetched)
                                    .arg(recorded)
                                    .arg(pagesAtKill)
                                    .arg(allPages);
        qInfo().noquote() << fetched;
        QVERIFY2(pagesFetched <= allPages - recorded, qPrintable(fetched));
        QVERIFY2(pagesFetched >= allPages - pagesAtKill, qPrintable(fetched));
#endif
    }

    // The first chapter's last item is in while its files' syncs never
    // return (the folder's sync, or those of its files): the items it
    // stored reach its row meanwhile. Killed then, or its window closed,
    // the app loses none of them; closed, it ends by itself with the sync
    // still held, without waiting for its workers. Started again, the
    // chapter is finished over its files without a single request for it.
    void endWaitingForTheDisk_data()
    {
        QTest::addColumn<bool>("fileSyncs");
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("folder sync held, killed") << false << false;
        QTest::newRow("file syncs held, killed") << true << false;
        QTest::newRow("folder sync held, window closed") << false << true;
        QTest::newRow("file syncs held, window closed") << true << true;
    }
    void endWaitingForTheDisk()
    {
#ifdef INKFOX_HAVE_DEVSITE
        QFETCH(bool, fileSyncs);
        QFETCH(bool, closeWindow);
        populate();
        if (QTest::currentTestFailed())
            return;
        const devsite::ChapterRef first = m_downloads.first();
        const QString folder = VEXOPersistenceManager::chapterDirWithComicId(m_downloadComicId, first.chapterId);
        {
            AppRun reader(m_home->path(), folder, fileSyncs);
            QVERIFY(reader.startDriver(closeWindow));
            QVERIFY2(reader.waitForLog("driver: tapped 全部暂停"), reader.log().constData());
            QVERIFY2(reader.waitForLog("driver: sync held"), reader.log().constData());
            QVERIFY2(QTest::qWaitFor([&] { return chapterStored(first) || !reader.isRunning(); }, kAppDeadlineMs)
                    && reader.isRunning(),
                reader.log().constData());
            VEXODatabaseManager::initializeDB(VEXOPersistenceManager::dbFile());
            // Every item reaches the row (the chapter is finished, the disk
            // not waited for).
            const bool recorded = QTest::qWaitFor([&] { return rowListsEverything(first); }, testsupport::waitMs(10000));
            if (closeWindow) {
                QFile told(m_home->filePath(QStringLiteral("close-now")));
                QVERIFY(told.open(QIODevice::WriteOnly));
                told.close();
                QVERIFY2(reader.waitForLog("driver: closing"), reader.log().constData());
                QElapsedTimer closing;
                closing.start();
                const bool ended = reader.waitForEnd(testsupport::waitMs(10000));
                qInfo().noquote() << QStringLiteral("ended %1 ms after the window closed, the sync still held")
                                         .arg(closing.elapsed());
                QVERIFY2(ended, reader.log().constData());
                QVERIFY2(!reader.log().contains("did not end in time"), reader.log().constData());
            } else {
                reader.kill();
            }
            QVERIFY2(recorded, reader.log().constData());
        }
        QVERIFY(checkIntact() >= 0);
        QVERIFY(rowListsEverything(first));

        // Started again: the chapter asks the site for nothing; if it was
        // finished before its files were synced, the start checks and syncs
        // them.
        m_site->clearRequestLog();
        {
            AppRun reader(m_home->path());
            QVERIFY(reader.startDriver());
            QVERIFY2(reader.waitForLog("driver: tapped 全部暂停"), reader.log().constData());
            const bool finished = QTest::qWaitFor([&] {
                VEXODatabaseManager db(VEXOPersistenceManager::dbFile());
                const QList<VEXODownloadChapterInfoDTO> rows = db.getDownloadChapterWithComicId(m_downloadComicId);
                return !rows.isEmpty()
                    && std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.isFinishDownload(); })
                    && VEXODownloadProgressStore::unsyncedChapters(db).isEmpty();
            }, kAppDeadlineMs);
            reader.kill();
            QVERIFY2(finished, reader.log().constData());
        }
        int allPages = 0;
        for (const devsite::ChapterRef& c : m_downloads)
            allPages += c.pageCount;
        QCOMPARE(checkIntact(), allPages);
        QSet<QString> firstPaths;
        for (const devsite::PageRef& page : first.pages)
            firstPaths.insert(QUrl(page.url).path().mid(1));
        for (const devsite::RequestRecord& r : m_site->requestLog()) {
            const bool ofFirst = firstPaths.contains(r.path)
                || (r.path == QLatin1String("ios/pad/chapter_127.php") && r.query.value("chapter_id") == first.chapterId)
                || (r.path == QLatin1String("ios/pad/get_tucao.php")
                    && std::any_of(first.pages.begin(), first.pages.end(),
                        [&r](const devsite::PageRef& p) { return p.pageId == r.query.value("image_id"); }));
            QVERIFY2(!ofFirst, qPrintable(r.path + u' ' + r.query.value("image_id")));
        }
#endif
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--tap-start-all") == 0) {
        // Never outlives the suite that started it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const bool closeWhenTold = argc > 2 && qstrcmp(argv[2], "--close-when-told") == 0;
        QApplication app(argc, argv);
        // The app's end as main() ends it, once its delegate is gone.
        const int code = runAppAndTapStartAll(app, closeWhenTold);
        platform::endProcessSoon(code);
        return code;
    }
    QApplication app(argc, argv);
    TestKilledApp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killedapp.moc"
