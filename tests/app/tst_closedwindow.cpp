// The app left by closing its window, as a desktop closes it, then started
// again: the reading place is the one the window closed on. This suite's own
// executable, started with --read-and-close, is the first run: the app as
// main() runs it, with a person's taps and keys. From the shelf it opens a
// comic and reads the first chapter to its third page, leaves by 返回 (the
// place is kept), opens it again with 继续阅读, reads on into the next
// chapter to its second page and closes the window. The second start finds
// that place: the shelf row names the chapter and 继续阅读 opens it on the
// page the window closed on.

#include "app/VEXOAppDelegate.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "comic/VEXOComicHomePageView.h"
#include "common/VEXOViewTags.h"
#include "common/VEXOWartView.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXOBoolshelf.h"
#include "library/VEXOMyBookshelfCell.h"
#include "model/ReadHistory.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "platform/TabletWindow.h"
#include "platform/ViewTag.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>

namespace {

constexpr int kWaitMs = testsupport::waitMs(15000);

// The screens of a running app, as a person finds them.
struct Screens {
    VEXOAppDelegate& app;

    VEXORootViewController* root() const { return app.rootViewController(); }
    VEXOMyBookshelfCell* shelfRow(const QString& comicId) const
    {
        VEXOBookshelfView* screen = root()->bookshelfView();
        VEXOBoolshelf* list = screen ? screen->bookShelfView() : nullptr;
        if (!list)
            return nullptr;
        for (platform::TableViewCell* cell : list->bookshelfTableView()->visibleCells()) {
            auto* row = dynamic_cast<VEXOMyBookshelfCell*>(cell);
            if (row && row->bookShelfDTO().comicId() == comicId)
                return row;
        }
        return nullptr;
    }
    VEXOComicHomePageView* comicPage() const
    {
        return dynamic_cast<VEXOComicHomePageView*>(platform::viewWithTag(root()->view(), VEXOViewTag::kComicPage));
    }
    VEXOReadHomePageViewController* reader() const { return root()->findChild<VEXOReadHomePageViewController*>(); }
    bool pageShown() const
    {
        VEXOReadHomePageViewController* screen = reader();
        if (!screen || !screen->readComicManager() || screen->isOrientationPending())
            return false;
        VEXOPictureImageView* page = screen->comicViewManager()->pageView(screen->currentPageIndex());
        return page && page->hasImage();
    }

    // The shelf tab, then the comic's row: its comic page, loaded.
    bool openFromShelf(const QString& comicId) const
    {
        if (!person::tap(root()->dockView()->button(105)))
            return said("the dock's shelf button cannot be tapped");
        if (!QTest::qWaitFor([&] { return shelfRow(comicId) != nullptr; }, kWaitMs))
            return said("the shelf has no row of the comic");
        if (!person::tap(shelfRow(comicId)))
            return said("the comic's shelf row cannot be tapped");
        // Loaded from the site (the cached record shows under the waiting
        // view first).
        const auto loaded = [&] {
            return comicPage() && comicPage()->comicDTO() && !comicPage()->wartView()->isVisible();
        };
        if (!QTest::qWaitFor(loaded, kWaitMs))
            return said("the comic page does not load");
        return true;
    }
    static bool said(const char* what)
    {
        qWarning("%s", what);
        return false;
    }
    // The comic page's start button: the reader with its page on screen.
    bool startReading() const
    {
        if (!person::tap(comicPage()->readButton()))
            return false;
        return QTest::qWaitFor([&] { return pageShown() && !platform::ProgressHUD::HUDForView(reader()); }, kWaitMs);
    }
    bool turnTo(int pageIndex) const
    {
        for (int i = reader()->currentPageIndex(); i < pageIndex; ++i) {
            person::key(reader(), Qt::Key_Right);
            if (!QTest::qWaitFor([&] { return reader()->currentPageIndex() == i + 1; }, kWaitMs))
                return false;
        }
        return QTest::qWaitFor([&] { return pageShown(); }, kWaitMs);
    }
    // Past the chapter's last page: the next chapter on its first page.
    bool readIntoNextChapter() const
    {
        const QString chapter = reader()->chapterId();
        person::key(reader(), Qt::Key_End);
        QTest::qWait(300);
        person::key(reader(), Qt::Key_Right);
        return QTest::qWaitFor([&] { return reader()->chapterId() != chapter && pageShown(); }, kWaitMs);
    }
    // 返回 on the reader's menu, shown by a tap on the page.
    bool leaveReader() const
    {
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        if (!person::tap(reader()->comicViewManager()->pageView(reader()->currentPageIndex())))
            return false;
        if (!QTest::qWaitFor([&] { return !reader()->isMenuHidden(); }, kWaitMs))
            return false;
        if (!person::tap(reader()->menuView()->backButton()))
            return false;
        return QTest::qWaitFor([&] { return !reader(); }, kWaitMs);
    }
};

// The first run: reads and closes the window; prints where the reader was
// when it closed.
int readAndClose(int argc, char** argv, const QString& comicId)
{
    // Never outlives the suite that started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Inkfox"));
    QApplication::setOrganizationName(QStringLiteral("Inkfox"));
    platform::setAnimationTimeScale(0);
    VEXOAppDelegate delegate;
    delegate.didFinishLaunching();
    Screens s { delegate };
    int failed = 0;
    auto fail = [&failed](const char* what) {
        std::fprintf(stderr, "driver: %s\n", what);
        failed = 2;
        QCoreApplication::exit(2);
    };
    // Inside the run loop, as a person acts on a running app: the window's
    // close ends it as it ends the app.
    QTimer::singleShot(0, &delegate, [&] {
        platform::TabletWindow* window = delegate.window();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return fail("no window");
        if (!s.openFromShelf(comicId))
            return fail("the comic does not open from the shelf");
        if (!s.startReading() || !s.turnTo(2))
            return fail("the first chapter cannot be read to its third page");
        if (!s.leaveReader())
            return fail("the reader does not close with 返回");
        if (!s.startReading() || s.reader()->currentPageIndex() != 2)
            return fail("继续阅读 does not open the third page");
        if (!s.readIntoNextChapter() || !s.turnTo(1))
            return fail("the next chapter cannot be read to its second page");
        // A moment on the page, then the desktop closes the window.
        QTest::qWait(500);
        std::printf("closed at %s %d\n", qPrintable(s.reader()->chapterId()), s.reader()->currentPageIndex());
        std::fflush(stdout);
        QCloseEvent close;
        QCoreApplication::sendEvent(window->windowHandle(), &close);
    });
    const int code = app.exec();
    return failed ? failed : code;
}

} // namespace

class TestClosedWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<VEXOAppDelegate> m_delegate;
    devsite::ComicRef m_comic;

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
        for (const QString& id : m_site->comicIdsOfKind(0)) {
            const devsite::ComicRef comic = *m_site->comic(id);
            if (comic.chapters.size() >= 2 && comic.chapters.at(0).pageCount >= 3
                && comic.chapters.at(1).pageCount >= 2) {
                m_comic = comic;
                break;
            }
        }
        QVERIFY(!m_comic.comicId.isEmpty());
        // Not the first start (no welcome pager); the comic on the shelf,
        // never read.
        VEXOAppGlobalData data;
        data.appStatus().setAppOpenCount(5);
        QVERIFY(data.saveAppStatus());
        QVERIFY(VEXODatabaseManager::initializeDB(VEXOPersistenceManager::dbFile()));
        VEXODatabaseManager db(VEXOPersistenceManager::dbFile());
        VEXOBookShelf entry;
        entry.setComicId(m_comic.comicId);
        entry.setComicName(m_comic.name);
        entry.setAdddateTime(QDateTime::currentDateTime());
        QVERIFY(db.addBookshelfWithBookshelfList({ entry }));
    }

    void cleanupTestCase()
    {
        qDeleteAll(platform::AlertView::visibleAlerts());
        m_delegate.reset();
    }

    void placeWhereTheWindowClosed()
    {
        QProcess first;
        first.setProcessChannelMode(QProcess::SeparateChannels);
        first.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--read-and-close"), m_comic.comicId });
        QVERIFY(first.waitForStarted(10000));
        // The stand-in site answers from this process's run loop meanwhile.
        QVERIFY2(QTest::qWaitFor([&] { return first.state() == QProcess::NotRunning; }, testsupport::waitMs(120000)),
            "the app did not end with its window");
        const QByteArray said = first.readAllStandardOutput();
        QVERIFY2(first.exitStatus() == QProcess::NormalExit && first.exitCode() == 0,
            qPrintable(QStringLiteral("status %1, code %2: %3\n%4")
                           .arg(int(first.exitStatus()))
                           .arg(first.exitCode())
                           .arg(QString::fromUtf8(said), QString::fromUtf8(first.readAllStandardError()))));
        const QStringList place = QString::fromUtf8(said).trimmed().section(QStringLiteral("closed at "), 1).split(' ');
        QCOMPARE(place.size(), 2);
        const QString chapterId = place.at(0);
        const int pageIndex = place.at(1).toInt();
        QVERIFY(chapterId != m_comic.chapters.first().chapterId);
        QCOMPARE(pageIndex, 1);
        QString chapterName;
        for (const devsite::ChapterRef& c : m_comic.chapters) {
            if (c.chapterId == chapterId)
                chapterName = c.name;
        }
        QVERIFY(!chapterName.isEmpty());

        // The second start.
        m_delegate = std::make_unique<VEXOAppDelegate>();
        QSignalSpy checked(m_delegate.get(), &VEXOAppDelegate::startupNetworkChecked);
        m_delegate->didFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(m_delegate->window()));
        QVERIFY(!checked.isEmpty() || checked.wait(kWaitMs));
        Screens s { *m_delegate };
        QVERIFY(s.openFromShelf(m_comic.comicId));
        QCOMPARE(s.shelfRow(m_comic.comicId)->lastchapterLabel()->text(), chapterName);
        QCOMPARE(s.comicPage()->readButtonImage(), QStringLiteral("comichomecontinueread"));
        QVERIFY(s.startReading());
        QCOMPARE(s.reader()->chapterId(), chapterId);
        QCOMPARE(s.reader()->currentPageIndex(), pageIndex);
    }
};

int main(int argc, char* argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--read-and-close") == 0)
            return readAndClose(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }
    QApplication app(argc, argv);
    TestClosedWindow suite;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_closedwindow.moc"
