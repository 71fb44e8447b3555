/*
 * Runs the shelf manager's server update check against a local development site, started once per
 * run, that logs every request and can fault a chosen path. Each test starts from a fresh home
 * directory and persistence manager, and the site's log and faults are cleared, so shelf rows and
 * the stored app status never carry over between tests. A test seeds rows through the database
 * manager, starts a check, and waits on updateCheckFinished, whose first argument tells whether a
 * reply arrived. It then reads the request log and the merged rows. The later tests go through
 * start-up on the global data, where the stored last-check time decides whether a check starts.
 */
#include "state/VEXOAppGlobalData.h"
#include "platform/NotificationCenter.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/TestHome.h"

#include <devsite/DevSite.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// The daily shelf check against the stand-in site: what it sends, how the
// reply is merged, and when it runs at all.

namespace {

// Relative to the site base; checkRequests counts only log entries with exactly this path, and
// every fault rule is keyed by it.
const QString kCheckPath = QStringLiteral("ios/pad/check_update.php");
// The bound for every signal wait. It outlasts the 500 ms delay fault but is shorter than the
// 20000 ms delay of the cut-short test, which therefore never waits for a reply.
constexpr int kWaitMs = 15000;

// Builds every time a test compares with, the same way the rows are built, so stored and expected
// values compare equal.
QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs);
}

// Marks name, cover and read chapter as old so a test can see whether the merge overwrote them.
// The read chapter "read-<id>" must survive a merge, as the first test checks.
VEXOBookShelf entry(const QString& comicId, qint64 updateSecs)
{
    VEXOBookShelf e;
    e.setComicId(comicId);
    e.setComicName(QStringLiteral("old name ") + comicId);
    e.setCoverUrl(QStringLiteral("http://127.0.0.1:1/old.png"));
    e.setLatestReadChapterId(QStringLiteral("read-") + comicId);
    e.setUpdateTime(at(updateSecs));
    e.setAdddateTime(at(1500000000));
    return e;
}

// The chapter the site reports as a comic's latest: the last in position.
devsite::ChapterRef lastChapterOf(const devsite::ComicRef& comic)
{
    // Picks the chapter with the highest index, not the latest releaseTime.
    return *std::max_element(comic.chapters.begin(), comic.chapters.end(),
        [](const devsite::ChapterRef& a, const devsite::ChapterRef& b) { return a.index < b.index; });
}

// Writes an app status holding only the last-check time to the app status file, which the global
// data reads at start-up.
void storeAppStatusCheckedAt(const QDateTime& lastCheck)
{
    VEXOAppStatus status;
    status.setBookshelfUpdateTime(lastCheck);
    QVERIFY(VEXOPersistenceManager::saveObject(status.toArchive(), QStringLiteral("AppStatus"),
        VEXOPersistenceManager::appStatusFile()));
}

// Gives an invalid QDateTime when no status loads, so "never checked" and "no status file" look
// the same here.
QDateTime storedLastCheck()
{
    const std::optional<VEXOAppStatus> status = VEXOAppGlobalData::loadAppStatus();
    return status ? status->bookshelfUpdateTime() : QDateTime();
}

} // namespace

// Each test seeds shelf rows, starts a check directly or through the global data's start-up, and
// then inspects the site's request log, the merged rows and the stored check time.
class TestShelfUpdateCheck : public QObject {
    Q_OBJECT
    QTemporaryDir m_siteData;
    // Started on a free port (0) with its data in m_siteData. It lives for the whole run, so init
    // must clear its log and faults.
    devsite::DevSite m_site;
    // Replaced in init before m_store, so the new persistence manager works inside the new home.
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<VEXOPersistenceManager> m_store;

    // Also exported to the environment in initTestCase, which is the only place the start-up tests
    // get the site from.
    QString siteUrl() const { return m_site.appBaseUrl().toString(); }

    // The base is a parameter so a test can aim the check at an unreachable address. "device-1" is
    // what the first test expects as the android_id query item.
    VEXOHttpBaseWebService::CommonItems commonItems(const QString& base) const
    {
        VEXOHttpBaseWebService::CommonItems items;
        items.webServiceUrlBase = base;
        items.version = QStringLiteral("7");
        items.deviceId = QStringLiteral("device-1");
        return items;
    }

    int checkRequests() const
    {
        int n = 0;
        for (const devsite::RequestRecord& r : m_site.requestLog())
            n += r.path == kCheckPath ? 1 : 0;
        return n;
    }

    // Runs the manager's check to its end; returns its `replyArrived`.
    bool runCheck(VEXOBookShelfManager& manager, const QString& base)
    {
        // The spy exists before the call, so an emission that happens before wait() is still
        // caught. False is returned both when the manager refuses to start and when no signal
        // comes within kWaitMs.
        QSignalSpy finished(&manager, &VEXOBookShelfManager::updateCheckFinished);
        if (!manager.syncBookshelfFromServer(commonItems(base)))
            return false;
        if (!finished.wait(kWaitMs))
            return false;
        return finished.first().first().toBool();
    }

private slots:
    void initTestCase()
    {
        // Both variables must be set before any store or global data reads them. The server
        // variable can only be set after start(), because the port is known only then.
        qputenv("INKFOX_SECRET_BACKEND", "file");
        QVERIFY(m_siteData.isValid());
        QVERIFY2(m_site.start(0, m_siteData.path()), qPrintable(m_site.errorString()));
        // The first test uses ids 0 to 2.
        QVERIFY(m_site.comicIds().size() >= 3);
        qputenv("INKFOX_APP_SERVER", siteUrl().toUtf8());
    }
    void init()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        m_store = std::make_unique<VEXOPersistenceManager>();
        // The site outlives each test, so an earlier test's requests and fault rules would
        // otherwise leak into the counts.
        m_site.clearRequestLog();
        m_site.clearFaults();
    }
    void cleanup()
    {
        // Resets the store before the home it lives in.
        m_store.reset();
        m_home.reset();
    }

    void replyIsMergedAndMarksTheComicsWithNews()
    {
        const QStringList ids = m_site.comicIds();
        // The one comic stored with a time ahead of the site, so it must come back unmarked.
        const QString fresh = ids.at(2);
        // Two comics last seen long ago, one seen in the far future (no
        // news) and one the site does not know.
        QVERIFY(m_store->databaseManager().addBookshelfWithBookshelfList(
            { entry(ids.at(0), 0), entry(ids.at(1), 1000), entry("987654321", 500), entry(fresh, 4102444800) }));
        // Built after the rows are added, so it loads all four.
        VEXOBookShelfManager manager(*m_store);

        // Counts posts of the latest-count notification. The merge must post once, not once per
        // changed entry.
        int posts = 0;
        QObject observer;
        platform::NotificationCenter::defaultCenter().addObserver(&observer,
            QString::fromLatin1(kBookshelfLatestCountChangeNotification),
            [&](const platform::Notification&) { ++posts; });

        QVERIFY(runCheck(manager, siteUrl()));
        QVERIFY(!manager.isUpdateCheckRunning());

        // One request with the shelf in list order (newest first, as
        // loaded), sent as it is.
        QCOMPARE(checkRequests(), 1);
        const devsite::RequestRecord sent = m_site.requestLog().first();
        QCOMPARE(sent.method, QString("POST"));
        // Each entry is sent as "id|updateSecs||" and joined with no separator; entry(ids.at(1),
        // 1000) gives "<id>|1000||". The order is the reverse of insertion, and the unknown id is
        // sent too.
        QCOMPARE(sent.form.value("post_data"),
            fresh + "|4102444800||" + ids.at(1) + "|1000||987654321|500||" + ids.at(0) + "|0||");
        QCOMPARE(sent.query.value("android_id"), QString("device-1"));
        QVERIFY(!sent.keyPresent);

        // Each stale comic takes its name, its latest chapter and that chapter's release time from
        // the site, yet keeps the reader's own read chapter.
        for (const QString& id : { ids.at(0), ids.at(1) }) {
            const devsite::ComicRef comic = *m_site.comic(id);
            const devsite::ChapterRef last = lastChapterOf(comic);
            const VEXOBookShelf e = *manager.getBookshelfWithComicId(id);
            QVERIFY2(e.isHasUpdate(), qPrintable(id));
            QCOMPARE(e.comicName(), comic.name);
            // The cover is replaced by one on the loopback host the site serves, not the old
            // port-1 URL.
            QVERIFY(e.coverUrl().startsWith("http://127.0.0.1:"));
            QCOMPARE(e.latestUpdateChapterId(), last.chapterId);
            QCOMPARE(e.latestUpdateChapterName(), last.name);
            QCOMPARE(e.updateTime(), at(last.releaseTime));
            QCOMPARE(e.latestReadChapterId(), "read-" + id);
        }
        // An entry whose stored time is ahead of the site is left as it was, name included; an id
        // the site does not know is not marked either.
        QVERIFY(!manager.getBookshelfWithComicId(fresh)->isHasUpdate());
        QCOMPARE(manager.getBookshelfWithComicId(fresh)->comicName(), "old name " + fresh);
        QVERIFY(!manager.getBookshelfWithComicId("987654321")->isHasUpdate());
        // The changed entries went out in one update: one notification.
        QCOMPARE(posts, 1);

        // The marks are stored.
        VEXOBookShelfManager reloaded(*m_store);
        QVERIFY(reloaded.getBookshelfWithComicId(ids.at(0))->isHasUpdate());
        QVERIFY(reloaded.getBookshelfWithComicId(ids.at(1))->isHasUpdate());
        QVERIFY(!reloaded.getBookshelfWithComicId(fresh)->isHasUpdate());
    }

    void aComicRemovedWhileTheCheckRunsIsNotBroughtBack()
    {
        const QString id = m_site.comicIds().at(0);
        QVERIFY(m_store->databaseManager().addBookshelfWithBookshelfList({ entry(id, 0) }));
        VEXOBookShelfManager manager(*m_store);
        // The site answers late; meanwhile the reader removes the comic.
        m_site.setFault(kCheckPath, { devsite::Fault::Delay, 500 });
        QSignalSpy finished(&manager, &VEXOBookShelfManager::updateCheckFinished);
        QVERIFY(manager.syncBookshelfFromServer(commonItems(siteUrl())));
        QVERIFY(manager.deleteBookshelf(entry(id, 0)));
        QVERIFY(finished.wait(kWaitMs));
        // The reply still arrives; the merge just must not re-insert the deleted comic.
        QCOMPARE(finished.first().first().toBool(), true);
        // Checked in both the manager's list and the database.
        QVERIFY(manager.getAllBookshelf().isEmpty());
        QVERIFY(m_store->databaseManager().getAllBookshelf().isEmpty());
    }

    void failuresChangeNothing_data()
    {
        QTest::addColumn<bool>("networkUp");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("replyArrived");
        QTest::addColumn<bool>("sent");
        // Port 1 gets no request, so nothing is sent and nothing arrives. A reset sends the
        // request but gets no reply. The last three rows do get a reply, which cannot be merged.
        QTest::newRow("no network") << false << int(devsite::Fault::None) << false << false;
        QTest::newRow("connection reset") << true << int(devsite::Fault::Reset) << false << true;
        QTest::newRow("reply not JSON") << true << int(devsite::Fault::NotJson) << true << true;
        QTest::newRow("reply of the array form") << true << int(devsite::Fault::ArrayRoot) << true << true;
        QTest::newRow("server error page") << true << int(devsite::Fault::Http500) << true << true;
    }
    void failuresChangeNothing()
    {
        QFETCH(bool, networkUp);
        QFETCH(int, fault);
        QFETCH(bool, replyArrived);
        QFETCH(bool, sent);

        const QString id = m_site.comicIds().at(0);
        QVERIFY(m_store->databaseManager().addBookshelfWithBookshelfList({ entry(id, 0) }));
        VEXOBookShelfManager manager(*m_store);
        // Set even for the no-network row, where Fault::None leaves the site normal.
        devsite::FaultRule spec;
        spec.mode = devsite::Fault(fault);
        m_site.setFault(kCheckPath, spec);

        // Port 1 on the loopback address: nothing listens there.
        const QString base = networkUp ? siteUrl() : QStringLiteral("http://127.0.0.1:1/");
        QSignalSpy finished(&manager, &VEXOBookShelfManager::updateCheckFinished);
        QVERIFY(manager.syncBookshelfFromServer(commonItems(base)));
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(finished.first().first().toBool(), replyArrived);
        // The network layer may send a reset request once more by itself.
        QCOMPARE(checkRequests() > 0, sent);

        // Whatever the failure, the row keeps its stored name, its time of 0 and no update mark.
        const VEXOBookShelf e = *manager.getBookshelfWithComicId(id);
        QVERIFY(!e.isHasUpdate());
        QCOMPARE(e.comicName(), "old name " + id);
        QCOMPARE(e.updateTime(), at(0));
    }

    // A check whose reply is slow does not hold the manager's end (the app's
    // quit): the transfer is cut short, and nothing is reported afterwards.
    void aRunningCheckIsCutShortWhenTheManagerGoes()
    {
        const QString id = m_site.comicIds().at(0);
        QVERIFY(m_store->databaseManager().addBookshelfWithBookshelfList({ entry(id, 0) }));
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        // Longer than both kWaitMs and the 5000 ms bound below, so only cutting the transfer lets
        // the manager's destruction return in time.
        slow.delayMs = 20000;
        m_site.setFault(kCheckPath, slow);
        auto manager = std::make_unique<VEXOBookShelfManager>(*m_store);
        QVERIFY(manager->syncBookshelfFromServer(commonItems(siteUrl())));
        // Waits until the site has logged the request, so the transfer is really under way when
        // the manager goes.
        QTRY_COMPARE_WITH_TIMEOUT(checkRequests(), 1, kWaitMs);
        QElapsedTimer clock;
        clock.start();
        manager.reset();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // Drops the slow rule at once instead of leaving it until the next init.
        m_site.clearFaults();
    }

    void checkRunsAtMostOncePerRun()
    {
        QVERIFY(m_store->databaseManager().addBookshelfWithBookshelfList({ entry(m_site.comicIds().at(0), 0) }));
        VEXOBookShelfManager manager(*m_store);
        QSignalSpy finished(&manager, &VEXOBookShelfManager::updateCheckFinished);
        QVERIFY(manager.syncBookshelfFromServer(commonItems(siteUrl())));
        QVERIFY(manager.isUpdateCheckRunning());
        // The second start is refused while the check runs. The third is refused after it
        // finished, because one manager checks only once.
        QVERIFY(!manager.syncBookshelfFromServer(commonItems(siteUrl())));
        QVERIFY(finished.wait(kWaitMs));
        QVERIFY(!manager.syncBookshelfFromServer(commonItems(siteUrl())));
        // Gives a stray late signal or request time to show up before counting.
        QTest::qWait(200);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(checkRequests(), 1);
    }

    // Start-up: the global data starts the check only strictly after a day.
    void triggerStartsOnlyStrictlyAfterADay()
    {
        // Checked "now", so installInto must not start a check.
        const qint64 lastCheck = QDateTime::currentSecsSinceEpoch();
        storeAppStatusCheckedAt(at(lastCheck));
        VEXOAppGlobalData data;
        VEXOBookShelfManager::installInto(data, *m_store);
        QVERIFY(!data.bookShelfManager().hasStartedUpdateCheck());

        // Exactly 86400 s later is not "after a day"; one second more (lastCheck + 86401) starts
        // it.
        QVERIFY(!VEXOBookShelfManager::startDailyShelfCheck(data, at(lastCheck + 86400)));
        QVERIFY(!data.bookShelfManager().hasStartedUpdateCheck());

        QSignalSpy finished(&data.bookShelfManager(), &VEXOBookShelfManager::updateCheckFinished);
        QVERIFY(VEXOBookShelfManager::startDailyShelfCheck(data, at(lastCheck + 86401)));
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(checkRequests(), 1);
    }

    void aCompletedCheckHoldsOffTheNextStartForADay_data()
    {
        QTest::addColumn<bool>("neverChecked");
        QTest::newRow("checked two days ago") << false;
        QTest::newRow("never checked") << true;
    }
    void aCompletedCheckHoldsOffTheNextStartForADay()
    {
        QFETCH(bool, neverChecked);
        const QString id = m_site.comicIds().at(1);
        QVERIFY(m_store->databaseManager().addBookshelfWithBookshelfList({ entry(id, 0) }));
        // The never-checked row stores an invalid time, and the next line confirms that the round
        // trip keeps it invalid.
        storeAppStatusCheckedAt(neverChecked ? QDateTime() : at(QDateTime::currentSecsSinceEpoch() - 2 * 86400));
        QVERIFY(storedLastCheck().isValid() != neverChecked);

        // Lower bound for the check time the finished check must record.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        {
            VEXOAppGlobalData data;
        VEXOBookShelfManager::installInto(data, *m_store);
            // installInto starts the check at once, because the last check is two days old or
            // invalid.
            QVERIFY(data.bookShelfManager().hasStartedUpdateCheck());
            QSignalSpy finished(&data.bookShelfManager(), &VEXOBookShelfManager::updateCheckFinished);
            QVERIFY(finished.wait(kWaitMs));
            QVERIFY(data.bookShelfManager().getBookshelfWithComicId(id)->isHasUpdate());
            QVERIFY(data.appStatus().bookshelfUpdateTime().toSecsSinceEpoch() >= before);
        }
        QCOMPARE(checkRequests(), 1);
        QVERIFY(storedLastCheck().toSecsSinceEpoch() >= before);

        // The next start, within the day, does not check again.
        VEXOAppGlobalData next;
        VEXOBookShelfManager::installInto(next, *m_store);
        QVERIFY(!next.bookShelfManager().hasStartedUpdateCheck());
        QTest::qWait(200);
        QCOMPARE(checkRequests(), 1);
    }

    void aFailedCheckIsTriedAgainAtTheNextStart()
    {
        const QDateTime lastCheck = at(QDateTime::currentSecsSinceEpoch() - 3 * 86400);
        storeAppStatusCheckedAt(lastCheck);
        devsite::FaultRule reset;
        reset.mode = devsite::Fault::Reset;
        // Every check request has its connection reset, so the start-up check fails.
        m_site.setFault(kCheckPath, reset);
        {
            VEXOAppGlobalData data;
        VEXOBookShelfManager::installInto(data, *m_store);
            QSignalSpy finished(&data.bookShelfManager(), &VEXOBookShelfManager::updateCheckFinished);
            QVERIFY(finished.wait(kWaitMs));
            QCOMPARE(finished.first().first().toBool(), false);
            // A failed check leaves the last-check time unchanged, in memory and in storage, so
            // the next start still counts three days.
            QCOMPARE(data.appStatus().bookshelfUpdateTime(), lastCheck);
        }
        QCOMPARE(storedLastCheck(), lastCheck);

        m_site.clearFaults();
        // Clears the log so that the count below covers only the retry.
        m_site.clearRequestLog();
        VEXOAppGlobalData next;
        VEXOBookShelfManager::installInto(next, *m_store);
        QVERIFY(next.bookShelfManager().hasStartedUpdateCheck());
        QSignalSpy finished(&next.bookShelfManager(), &VEXOBookShelfManager::updateCheckFinished);
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(checkRequests(), 1);
        QVERIFY(storedLastCheck() > lastCheck);
    }
};

// Runs under QCoreApplication, which provides the event loop that the signal waits spin.
QTEST_GUILESS_MAIN(TestShelfUpdateCheck)
#include "tst_shelfupdatecheck.moc"
