// The main thread never waits for the disk: through a start, a reading
// session with a bookmark, a download, a comic put on the shelf and taken
// off, a setting, a background, a sign-out and a sign-in, and a QQ sign-in
// found expired later, in the running app against the stand-in site, it
// makes no fsync, fdatasync or syncfs (MainThreadSyncs counts every one, of
// Qt, SQLite and the app alike, with its file).

#include "account/VEXOSettingView.h"
#include "account/VEXOSettingViewController.h"
#include "account/VEXOThemeSkin.h"
#include "account/VEXOUserDetailViewController.h"
#include "account/VEXOUserRootView.h"
#include "app/VEXOAppDelegate.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "comic/VEXOChapterCell.h"
#include "comic/VEXOChapterView.h"
#include "comic/VEXOComicHomePageView.h"
#include "common/VEXOUserTopUser.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXOBoolshelf.h"
#include "library/VEXOMyBookshelfCell.h"
#include "model/VEXOBookShelf.h"
#include "common/VEXOScreenMakers.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/DiskWriter.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/TabletWindow.h"
#include "platform/TableView.h"
#include "platform/ViewTag.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOFolderLayout.h"
#include "state/VEXOInstallNumbers.h"
#include "state/VEXOQQLoginRecord.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/MainThreadSyncs.h"
#include "support/Person.h"
#include "support/SignIn.h"
#include "support/StandInSite.h"
#include "support/TestFiles.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

class TestDiskWaits : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<VEXOAppDelegate> m_delegate;

    VEXORootViewController* root() const { return m_delegate->rootViewController(); }

    // What the main thread synced since the last call, once every write
    // asked for so far is done (their answers have come back).
    static QStringList mainThreadSyncs()
    {
        platform::DiskWriter::shared().flush();
        QTest::qWait(50);
        return testsupport::MainThreadSyncs::take();
    }

    // The reading screen, wherever it is presented.
    static VEXOReadHomePageViewController* shownReader()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* reader = qobject_cast<VEXOReadHomePageViewController*>(top))
                return reader;
            if (auto* reader = top->findChild<VEXOReadHomePageViewController*>())
                return reader;
        }
        return nullptr;
    }

    static VEXOMyBookshelfCell* shelfCell(VEXOBoolshelf* list, const QString& comicId)
    {
        for (platform::TableViewCell* c : list->bookshelfTableView()->visibleCells()) {
            auto* cell = dynamic_cast<VEXOMyBookshelfCell*>(c);
            if (cell && cell->bookShelfDTO().comicId() == comicId)
                return cell;
        }
        return nullptr;
    }

    static VEXOChapterCell* chapterCell(VEXOComicHomePageView* page, const QString& chapterId)
    {
        for (platform::TableViewCell* c : page->chapterView()->chapterViewTable()->visibleCells()) {
            auto* cell = qobject_cast<VEXOChapterCell*>(c);
            if (cell && cell->downloadChapterDTO().chapterId() == chapterId)
                return cell;
        }
        return nullptr;
    }

    // 注销 -> 确定 in the user centre shown on `panel`.
    static void signOutInTheCentre(VEXOUserRootView* panel)
    {
        auto* centre = qobject_cast<VEXOUserDetailViewController*>(panel->nav()->topViewController());
        QVERIFY(centre);
        PERSON_TAP(centre->topUser()->cancelButton()); // "注销"
        QTRY_VERIFY(!platform::AlertView::visibleAlerts().isEmpty());
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0)); // "确定"
    }

    // Sets the schema version of the store at `path` to `set` (unless
    // negative); then, unless `expected` is negative, whether the version is
    // `expected`. The store reads whole.
    static bool storeVersion(const QString& path, int set, int expected = -1)
    {
        return withStore(path, [&](QSqlQuery& q) {
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() || q.value(0).toString() != "ok")
                return false;
            if (set >= 0 && !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(set)))
                return false;
            return expected < 0 || (q.exec(QStringLiteral("PRAGMA user_version")) && q.next()
                                       && q.value(0).toInt() == expected);
        });
    }

    static bool storeHoldsShelfEntry(const QString& path, const QString& comicId)
    {
        return withStore(path, [&](QSqlQuery& q) {
            q.prepare(QStringLiteral("SELECT count(*) FROM \"Bookshelf\" WHERE \"comicId\" = ?"));
            q.addBindValue(comicId);
            return q.exec() && q.next() && q.value(0).toInt() == 1;
        });
    }

    static bool withStore(const QString& path, const std::function<bool(QSqlQuery&)>& body)
    {
        const QString name = QStringLiteral("diskwaits-look");
        bool result = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery q(db);
                result = body(q);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }

private slots:
    void initTestCase()
    {
        if (!testsupport::MainThreadSyncs::countsSyncs)
            QSKIP("the sanitizers take the calls this suite counts");
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY(m_site->start());
        // A reader signed in at the last run, which has started before: the
        // start saves the status and the automatic sign-in's answer.
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        global.appStatus().setAppOpenCount(5);
        QVERIFY(global.saveAppStatus());
        global.user().setKey(m_site->loginKey(QStringLiteral("reader")));
        global.user().setUserType(2);
        QVERIFY(global.saveUser());
        testsupport::MainThreadSyncs::take();
        testsupport::MainThreadSyncs::start();
    }

    void cleanupTestCase()
    {
        testsupport::MainThreadSyncs::stop();
        m_delegate.reset();
    }

    // The steps share one run of the app, in this order.
    void start()
    {
        m_delegate = std::make_unique<VEXOAppDelegate>();
        QSignalSpy checked(m_delegate.get(), &VEXOAppDelegate::startupNetworkChecked);
        m_delegate->didFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(m_delegate->window()));
        QVERIFY(!checked.isEmpty() || checked.wait(10000));
        // The automatic sign-in's answer names the reader (the stored user
        // has a key alone); the version answer ends its request.
        const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        QTRY_VERIFY_WITH_TIMEOUT(!user.nickName().isEmpty() && !m_delegate->checkVersionService(), 10000);
        QVERIFY(user.isLogin());
        const QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        // The start's saves are on the disk.
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->appOpenCount(), 6);
    }

    // A comic's page, its first chapter read a few pages in, and back.
    void readingSession()
    {
        const QString comicId = m_site->comicIdsOfKind(0).at(0);
        QPointer<VEXOComicHomePageView> page
            = qobject_cast<VEXOComicHomePageView*>(VEXOScreenMakers::openComicHomePage(comicId, root()));
        QVERIFY(page);
        QTRY_VERIFY(!page->chapterListDTOArray().isEmpty());
        PERSON_TAP(page->readButton());
        QPointer<VEXOReadHomePageViewController> reader;
        QTRY_VERIFY((reader = shownReader()));
        const auto pageShown = [&] {
            VEXOPictureImageView* view
                = reader->readComicManager() ? reader->comicViewManager()->pageView(reader->currentPageIndex()) : nullptr;
            return view && view->hasImage();
        };
        QTRY_VERIFY_WITH_TIMEOUT(pageShown(), 10000);
        for (int turn = 1; turn <= 3; ++turn) {
            person::key(reader, Qt::Key_Right);
            QTRY_COMPARE(reader->currentPageIndex(), turn);
            QTRY_VERIFY_WITH_TIMEOUT(pageShown(), 10000);
        }
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        PERSON_TAP(reader->comicViewManager()->pageView(reader->currentPageIndex()));
        QTRY_VERIFY(!reader->isMenuHidden());
        VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
        const qsizetype bookmarks = db.getBookmark().size();
        PERSON_TAP(reader->menuView()->addBookmarkButton());
        QCOMPARE(db.getBookmark().size(), bookmarks + 1);
        PERSON_TAP(reader->menuView()->backButton());
        QTRY_VERIFY(!reader);
        const QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        // The reading place is stored.
        QTRY_VERIFY(db.getReadHistoryWithComic(comicId));
    }

    // A chapter downloaded from the comic page, to its end.
    void download()
    {
        auto* page = qobject_cast<VEXOComicHomePageView*>(platform::viewWithTag(root(), 300000));
        QVERIFY(page);
        const QString comicId = page->comicId();
        const devsite::ChapterRef chapter = m_site->comic(comicId)->chapters.at(1);
        VEXOChapterCell* cell = chapterCell(page, chapter.chapterId);
        QVERIFY(cell);
        PERSON_TAP(cell->downButton());
        VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
        QTRY_VERIFY_WITH_TIMEOUT(db.getDownloadChapterWithChapterId(chapter.chapterId)
                && db.getDownloadChapterWithChapterId(chapter.chapterId)->isFinishDownload(),
            30000);
        const QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
    }

    // The comic put on the shelf from its page and taken off again there,
    // put on once more, and deleted on the shelf screen (whose delete is
    // kept for the site first).
    void shelf()
    {
        QPointer<VEXOComicHomePageView> page
            = qobject_cast<VEXOComicHomePageView*>(platform::viewWithTag(root(), 300000));
        QVERIFY(page);
        const QString comicId = page->comicId();
        VEXOBookShelfManager& shelf = VEXOAppGlobalData::shareAppGlobalData().bookShelfManager();
        QVERIFY(!shelf.getBookshelfWithComicId(comicId));
        PERSON_TAP(page->addBookShelfButton());
        QVERIFY(shelf.getBookshelfWithComicId(comicId));
        QTest::qWait(50);
        PERSON_TAP(page->addBookShelfButton());
        QTRY_VERIFY(!shelf.getBookshelfWithComicId(comicId));
        QTRY_VERIFY(!page->isShelfRemovalPending());
        PERSON_TAP(page->addBookShelfButton());
        QVERIFY(shelf.getBookshelfWithComicId(comicId));
        QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        // A swipe to the right closes the page.
        const QPoint from(page->width() / 4, page->height() / 2);
        QVERIFY(person::drag(page, from, from + QPoint(300, 0), 8, 16));
        QTRY_VERIFY(!page);

        PERSON_TAP(root()->dockView()->button(105));
        VEXOBookshelfView* screen = root()->bookshelfView();
        QVERIFY(screen);
        PERSON_TAP(screen->tabLabel(VEXOBookshelfView::kShelfTab));
        PERSON_TAP(screen->editButton());
        VEXOBoolshelf* list = screen->bookShelfView();
        // The shelf's first showing syncs it with the web shelf: its answer
        // is seen to first.
        QTRY_VERIFY_WITH_TIMEOUT(list->requestsInFlight() == 0 && platform::AlertView::visibleAlerts().size() == 1, 10000);
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0));
        QTRY_VERIFY(platform::AlertView::visibleAlerts().isEmpty());
        VEXOMyBookshelfCell* cell = nullptr;
        QTRY_VERIFY((cell = shelfCell(list, comicId)));
        PERSON_TAP(cell->editBtn());
        QTRY_VERIFY(!shelf.getBookshelfWithComicId(comicId));
        QTRY_VERIFY(list->requestsInFlight() == 0);
        syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        PERSON_TAP(screen->editButton());
    }

    // A switch of the settings panel turned, and back.
    void setting()
    {
        PERSON_TAP(root()->dockView()->button(108));
        QVERIFY(root()->settingView());
        VEXOSettingViewController* list = root()->settingView()->settingViewController();
        QTRY_VERIFY(list->switchButton(144));
        const bool before = platform::UserDefaults::standard().value(QStringLiteral("KIsDisplayTuCao")).toBool();
        PERSON_TAP(list->switchButton(144));
        QCOMPARE(platform::UserDefaults::standard().value(QStringLiteral("KIsDisplayTuCao")).toBool(), !before);
        QTRY_VERIFY(list->switchButton(144));
        PERSON_TAP(list->switchButton(144));
        QVERIFY(platform::UserDefaults::standard().flush());
        const QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        PERSON_TAP(root()->settingView()->backButton());
        QTRY_VERIFY(!root()->settingView() || !root()->settingView()->isVisible());
    }

    // A theme chosen on the background strip.
    void background()
    {
        PERSON_TAP(root()->dockView()->button(110));
        VEXOThemeSkin* strip = root()->themeSkin();
        QVERIFY(strip);
        QTRY_VERIFY(person::whyNotReachable(strip->themeButton(2)).isEmpty());
        PERSON_TAP(strip->themeButton(2));
        QTRY_COMPARE(root()->backgroundPicture(), QStringLiteral("bigthree.jpg"));
        const QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->backgroundString(), QStringLiteral("three"));
        // A tap on the shade beside the strip puts it away.
        PERSON_TAP_AT(static_cast<QWidget*>(platform::viewWithTag(root(), VEXORootViewController::kMaskButtonTag)),
            QPoint(600, 100));
        QTRY_VERIFY(!strip->isVisible());
    }

    // 注销 -> 确定 in the user centre, then a sign-in on the login screen
    // it leads to.
    void signOutAndIn()
    {
        PERSON_TAP(root()->dockView()->button(109));
        VEXOUserRootView* panel = root()->userRootView();
        QVERIFY(panel);
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        signOutInTheCentre(panel);
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::Login);
        const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        QVERIFY(!user.isLogin());
        QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        QVERIFY(!VEXOAppGlobalData::loadUser()->isLogin());

        testsupport::signInWith(testsupport::loginScreenOf(panel), QStringLiteral("reader"), QStringLiteral("reader123"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->topScreen(), VEXOUserRootView::Screen::UserCentre, 10000);
        QVERIFY(user.isLogin());
        syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        QVERIFY(VEXOAppGlobalData::loadUser()->isLogin());
    }

    // A sign-in with QQ after a sign-out (its record keeps the QQ token),
    // then that sign-in found expired on a paid chapter's read button: the
    // sign-in and its QQ record are dropped.
    void qqSignInAndExpiry()
    {
        VEXOUserRootView* panel = root()->userRootView();
        QVERIFY(panel);
        signOutInTheCentre(panel);
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::Login);
        QVERIFY(testsupport::loginScreenOf(panel));
        QTRY_VERIFY(person::whyNotReachable(testsupport::loginScreenOf(panel)->qqButton()).isEmpty());
        PERSON_TAP(testsupport::loginScreenOf(panel)->qqButton());
        QTRY_COMPARE_WITH_TIMEOUT(panel->topScreen(), VEXOUserRootView::Screen::UserCentre, 10000);
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        QVERIFY(user.isLogin());
        QCOMPARE(user.siteName(), QStringLiteral("qq"));
        const devsite::OpenIdentity qq = m_site->openIdentities().constFirst();
        QCOMPARE(VEXOQQLoginRecord::load()->accessToken, qq.accessToken);
        QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        // The record is on the disk as the screen has it.
        QCOMPARE(VEXOQQLoginRecord::load()->accessToken, qq.accessToken);
        QCOMPARE(platform::SecretStore::instance().read(QStringLiteral("QQLoginAccessTokenkey")), qq.accessToken);
        PERSON_TAP(panel->closeButton());
        QTRY_VERIFY(!root()->userRootView() || !root()->userRootView()->isVisible());

        // The site no longer knows the sign-in kept here.
        user.setKey(QStringLiteral("expired-key"));
        QString comicId;
        devsite::ChapterRef locked;
        for (int kind : { 1, 2 }) {
            for (const QString& id : m_site->comicIdsOfKind(kind)) {
                const std::optional<devsite::ComicRef> comic = m_site->comic(id);
                for (const devsite::ChapterRef& c : comic->chapters) {
                    if (comicId.isEmpty() && c.type == 2 && c.isView == 0 && c.price > 5) {
                        comicId = id;
                        locked = c;
                    }
                }
            }
        }
        QVERIFY(!comicId.isEmpty());
        QPointer<VEXOComicHomePageView> page
            = qobject_cast<VEXOComicHomePageView*>(VEXOScreenMakers::openComicHomePage(comicId, root()));
        QVERIFY(page);
        VEXOChapterCell* cell = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cell = chapterCell(page, locked.chapterId)), 10000);
        QTRY_VERIFY(cell->downloadChapterDTO().buyed() == -1);
        PERSON_TAP(cell->readButton());
        QVERIFY(!user.isLogin());
        QVERIFY(!VEXOQQLoginRecord::load());
        syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        QVERIFY(!VEXOAppGlobalData::loadUser()->isLogin());
        QVERIFY(!platform::SecretStore::instance().read(QStringLiteral("QQLoginAccessTokenkey")));
    }

    // Starts of the app of their own, each followed by its quit: the first
    // start on an empty home, and starts on a home a run left: as it was,
    // with its store from an older release (which the start migrates), with
    // scrambler numbers lost beside downloaded pages, or with a damaged file
    // (set aside, what still reads of it kept).
    void startsAndQuits_data()
    {
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<QStringList>("lost");
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<bool>("olderStore");
        QTest::newRow("first start") << true << QStringList() << QString() << false;
        QTest::newRow("later start") << false << QStringList() << QString() << false;
        QTest::newRow("store of an older release") << false << QStringList() << QString() << true;
        QTest::newRow("scrambler numbers lost")
            << false << QStringList { "status", "install numbers" } << QString() << false;
        for (const char* file :
            { "settings", "user", "status", "secrets", "install numbers", "scrambler check", "store", "store log" })
            QTest::newRow(qPrintable(QStringLiteral("%1 damaged").arg(QLatin1String(file))))
                << false << QStringList() << QString(file) << false;
    }

    void startsAndQuits()
    {
        QFETCH(bool, firstStart);
        QFETCH(QStringList, lost);
        QFETCH(QString, damaged);
        QFETCH(bool, olderStore);
        const QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("INKFOX_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const auto run = [&env](const QStringList& arguments, QByteArray* output) {
            QProcess child;
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), arguments);
            // The stand-in site answers on this thread meanwhile.
            const bool ended = child.waitForStarted(10000)
                && QTest::qWaitFor([&child] { return child.state() == QProcess::NotRunning; }, 60000);
            *output = child.readAllStandardOutput();
            if (!ended || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
                qWarning().noquote() << arguments << "ended badly:" << child.exitCode()
                                     << child.readAllStandardError().right(4000);
            return ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        };
        const auto printed = [](const QByteArray& output, const QByteArray& prefix) {
            QStringList lines;
            for (const QByteArray& line : output.split('\n')) {
                if (line.startsWith(prefix))
                    lines << QString::fromUtf8(line.mid(prefix.size()));
            }
            return lines;
        };
        QByteArray output;
        QHash<QString, QString> paths;
        if (!firstStart) {
            QVERIFY(run({ QStringLiteral("--prepare-home"), m_site->loginKey(QStringLiteral("member")) }, &output));
            for (const QString& entry : printed(output, "path "))
                paths.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
            paths.insert(QStringLiteral("store log"), paths.value(QStringLiteral("store")) + QStringLiteral("-wal"));
        }
        for (const QString& file : std::as_const(lost))
            QVERIFY2(QFile::remove(paths.value(file)), qPrintable(file));
        if (damaged == QLatin1String("store log")) {
            // A log whose header does not check out, left beside the store.
            QVERIFY(!QFile::exists(paths.value(damaged)));
            QVERIFY(testsupport::writeBytes(paths.value(damaged), QByteArray(4096, 'l')));
        } else if (!damaged.isEmpty()) {
            const QString path = paths.value(damaged);
            QByteArray bytes = testsupport::fileBytes(path);
            QVERIFY2(!bytes.isEmpty(), qPrintable(path));
            QVERIFY(testsupport::writeBytes(path, bytes.left(bytes.size() / 2)));
        }
        if (olderStore)
            QVERIFY(storeVersion(paths.value(QStringLiteral("store")), 0));
        QVERIFY(run({ QStringLiteral("--counted-start") }, &output));
        QStringList syncs = printed(output, "sync ");
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        syncs = printed(output, "quit sync ");
        QVERIFY2(syncs.isEmpty(), qPrintable(QStringLiteral("at quit:\n") + syncs.join(u'\n')));
        QVERIFY(output.contains("numbers recorded=1"));
        if (!damaged.isEmpty()) {
            const QStringList aside = QDir(QFileInfo(paths.value(damaged)).absolutePath())
                                          .entryList({ QFileInfo(paths.value(damaged)).fileName() + ".broken-*" });
            QVERIFY2(!aside.isEmpty(), qPrintable(damaged));
        }
        // The quit leaves the store whole for the next start: checkpointed,
        // no log beside it, of this release's schema, with the shelf of the
        // run before (but where the store was damaged).
        const QStringList store = printed(output, "store ");
        QCOMPARE(store.size(), 1);
        QVERIFY2(!QFile::exists(store.constFirst() + QStringLiteral("-wal")), qPrintable(store.constFirst()));
        QVERIFY(storeVersion(store.constFirst(), -1, VEXODatabaseManager::managedObjectModel().schemaVersion()));
        if (!firstStart && damaged != QLatin1String("store"))
            QVERIFY(storeHoldsShelfEntry(store.constFirst(), QStringLiteral("101")));
    }
};

// A home as the app leaves it after a run: settings, a user signed in
// with `key` (its key in the secret file), the status, the store with a
// shelf entry, and a downloaded page. Prints the path of each file.
static int prepareHome(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString key = QString::fromUtf8(argv[2]);
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setValue(QStringLiteral("KIsDisplayTuCao"), true);
    defaults.setValue(QStringLiteral("KLuminanceValue"), 0.75f);
    if (!defaults.flush())
        return 1;
    VEXOAppGlobalData data;
    data.user().setKey(key);
    data.user().setNickName(QStringLiteral("stored name"));
    data.user().setUserType(2);
    data.appStatus().setAppOpenCount(5);
    if (!data.saveUser() || !data.saveAppStatus())
        return 1;
    if (!VEXODatabaseManager::initializeDB(VEXOPersistenceManager::dbFile()))
        return 1;
    {
        VEXODatabaseManager db(VEXOPersistenceManager::dbFile());
        VEXOBookShelf entry;
        entry.setComicId(QStringLiteral("101"));
        entry.setComicName(QStringLiteral("on the shelf"));
        if (!db.addBookshelfWithBookshelfList({ entry }))
            return 1;
    }
    const QString chapter = VEXOPersistenceManager::chapterDirWithComicId(QStringLiteral("101"), QStringLiteral("7"));
    QDir().mkpath(chapter);
    if (!testsupport::writeBytes(chapter + QStringLiteral("/page.jpg"), QByteArray(5000, 'i')))
        return 1;
    // The scrambler check goes with the status's next save.
    if (!VEXOInstallNumbers::writeCheck(VEXOInstallNumbers::scramblerCheck(
            data.appStatus().encryptHighId(), data.appStatus().encryptLowId())))
        return 1;
    const auto print = [](const char* name, const QString& path) {
        std::printf("path %s=%s\n", name, qPrintable(path));
    };
    print("settings", platform::UserDefaults::filePath());
    print("user", VEXOAppGlobalData::userFile());
    print("status", VEXOAppGlobalData::appStatusFile());
    print("secrets", platform::SecretStore::filePath());
    print("install numbers", VEXOInstallNumbers::copyFile());
    print("scrambler check", VEXOInstallNumbers::checkFile());
    print("store", VEXOPersistenceManager::dbFile());
    return 0;
}

// A start of the app until its start-up requests have answered, then its
// quit; prints each disk sync the main thread made in the start ("sync
// <call> <file>") and in the quit ("quit sync <call> <file>"), to the
// process's very end, and the store's path ("store <path>").
static int countedStart(int argc, char* argv[])
{
    // Registered before the app's own objects are made, the printing runs
    // after they are gone at the process's end.
    testsupport::MainThreadSyncs::take();
    std::atexit([] {
        testsupport::MainThreadSyncs::stop();
        for (const QString& sync : testsupport::MainThreadSyncs::take())
            std::printf("quit sync %s\n", qPrintable(sync));
        std::fflush(stdout);
    });
    QApplication app(argc, argv);
    platform::setAnimationTimeScale(0);
    std::printf("store %s\n", qPrintable(VEXOPersistenceManager::dbFile()));
    testsupport::MainThreadSyncs::start();
    // The auto-login says in the log that it has answered.
    static std::atomic<bool> answered { false };
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message.contains(QLatin1String("auto-login answered")))
                answered = true;
            previous(type, context, message);
        });
    auto delegate = std::make_unique<VEXOAppDelegate>();
    QSignalSpy checked(delegate.get(), &VEXOAppDelegate::startupNetworkChecked);
    delegate->didFinishLaunching();
    if (!QTest::qWaitForWindowExposed(delegate->window()))
        return 2;
    if (checked.isEmpty() && !checked.wait(10000))
        return 3;
    if (!QTest::qWaitFor([&] { return answered && !delegate->checkVersionService(); }, 10000))
        return 4;
    platform::DiskWriter::shared().flush();
    QTest::qWait(50);
    for (const QString& sync : testsupport::MainThreadSyncs::take())
        std::printf("sync %s\n", qPrintable(sync));
    // What the next start finds: the pages' numbers recorded with them, as
    // the stored status has them.
    const std::optional<VEXOAppStatus> stored = VEXOAppGlobalData::loadAppStatus();
    std::printf("numbers recorded=%d\n",
        stored && VEXOInstallNumbers::readCheck()
                == VEXOInstallNumbers::scramblerCheck(stored->encryptHighId(), stored->encryptLowId()));
    std::fflush(stdout);
    // The quit: the window goes, then the application object, then the
    // rest at the process's end.
    delegate.reset();
    return 0;
}

int main(int argc, char* argv[])
{
    if (argc > 2 && qstrcmp(argv[1], "--prepare-home") == 0)
        return prepareHome(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--counted-start") == 0)
        return countedStart(argc, argv);
    QApplication app(argc, argv);
    TestDiskWaits test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_diskwaits.moc"
