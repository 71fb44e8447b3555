// The shelf list against the stand-in site: the sync's records, the merge of
// the web shelf, the shelf's capacity, deletes that could not be sent, the
// alerts, the sign-in jump and the comic pages its rows open.

#include "library/BookshelfTestRoot.h"
#include "store/VEXOBookshelfPendingDeletes.h"
#include "library/VEXOBoolshelf.h"
#include "library/VEXOMyBookshelfCell.h"
#include "common/VEXOUtility.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "service/VEXOBookShelfInfoSynchronizationService.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/Person.h"
#include "support/ServiceRecorder.h"
#include "support/TestWaits.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

VEXOBookShelf entry(const QString& id, qint64 added)
{
    VEXOBookShelf e;
    e.setComicId(id);
    e.setComicName(QStringLiteral("漫画") + id);
    e.setNameFirstletter(QStringLiteral("M"));
    e.setAdddateTime(QDateTime::fromSecsSinceEpoch(added));
    e.setUpdateTime(QDateTime::fromSecsSinceEpoch(added));
    return e;
}

VEXOBookShelfManager& shelf()
{
    return VEXOAppGlobalData::shareAppGlobalData().bookShelfManager();
}

QStringList shelfIds()
{
    QStringList ids;
    for (const VEXOBookShelf& e : shelf().getAllBookshelf())
        ids << e.comicId();
    return ids;
}

QList<platform::AlertView*> alerts()
{
    return platform::AlertView::visibleAlerts();
}

void closeAlerts()
{
    for (platform::AlertView* alert : alerts())
        delete alert;
}

} // namespace

class TestBookshelfSync : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<testsupport::FakeRootScreen> m_root;
    std::unique_ptr<VEXOBoolshelf> m_list;
    QString m_userId;

    VEXOUser& user() { return VEXOAppGlobalData::shareAppGlobalData().user(); }

    void signIn()
    {
        user().setKey(m_site->loginKey(QStringLiteral("reader")));
        user().setUserId(m_userId);
    }

    // Sends records to the site as the signed-in user and waits for the
    // answer.
    void sendToSite(const QString& records)
    {
        VEXOBookShelfInfoSynchronizationService service;
        service.setComicIdsDate(records);
        testsupport::ServiceRecorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        QVERIFY(recorder.error.isEmpty());
    }

    // Makes the user's web shelf hold exactly these comics.
    void setWebShelf(const QStringList& ids)
    {
        QString records;
        for (const QString& id : m_site->webShelf(m_userId))
            records += id + QStringLiteral("|delete|0||");
        qint64 added = 1000;
        for (const QString& id : ids)
            records += QStringLiteral("%1|add|%2||").arg(id).arg(added++);
        sendToSite(records);
        const QStringList web = m_site->webShelf(m_userId);
        QCOMPARE(QSet<QString>(web.begin(), web.end()), QSet<QString>(ids.begin(), ids.end()));
    }

    QStringList comics(int count) const { return m_site->comicIdsOfKind(0).mid(0, count); }

    // The record text of the last shelf request the site received.
    QString lastRecords() const
    {
        QString data;
        for (const devsite::RequestRecord& r : m_site->requestLog()) {
            if (r.path == QLatin1String("ios/pad/fav.php"))
                data = r.form.value(QStringLiteral("data"));
        }
        return QString::fromUtf8(QByteArray::fromBase64(data.toLatin1()));
    }

    int shelfRequests() const
    {
        int n = 0;
        for (const devsite::RequestRecord& r : m_site->requestLog())
            n += r.path == QLatin1String("ios/pad/fav.php");
        return n;
    }

    // A shown shelf list; with `waitForSync` its automatic sync has been
    // answered and its alert closed.
    VEXOBoolshelf* showList(bool waitForSync = true)
    {
        m_list = std::make_unique<VEXOBoolshelf>(QRect(0, 0, 575, 700));
        m_list->bookshelfToOrientation(1);
        m_list->show();
        if (waitForSync) {
            [&] { QTRY_COMPARE(m_list->requestsInFlight(), 0); }();
            closeAlerts();
        }
        return m_list.get();
    }

    QString waitForAlert()
    {
        [&] { QTRY_VERIFY(!alerts().isEmpty()); }();
        return alerts().isEmpty() ? QString() : alerts().last()->message();
    }

    VEXOMyBookshelfCell* cellOf(const QString& comicId)
    {
        for (platform::TableViewCell* cell : m_list->bookshelfTableView()->visibleCells()) {
            auto* row = dynamic_cast<VEXOMyBookshelfCell*>(cell);
            if (row && row->bookShelfDTO().comicId() == comicId)
                return row;
        }
        return nullptr;
    }

    void tapSyncAndAnswer(int button)
    {
        PERSON_TAP(m_list->synchronousBtn());
        QTRY_COMPARE(alerts().size(), 1);
        PERSON_TAP(alerts().first()->button(button));
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY(m_site->start());
        m_userId = m_site->account(QStringLiteral("reader")).userId;
        VEXOBookShelfManager::installInto(
            VEXOAppGlobalData::shareAppGlobalData(), VEXOPersistenceManager::getPersistenceManager());
        m_root = std::make_unique<testsupport::FakeRootScreen>();
    }

    void init()
    {
        closeAlerts();
        m_site->clearFaults();
        if (!m_site->isRunning())
            QVERIFY(m_site->start());
        signIn();
        for (const VEXOBookShelf& e : QList<VEXOBookShelf>(shelf().getAllBookshelf()))
            shelf().deleteBookshelf(e);
        QFile::remove(VEXOBookshelfPendingDeletes::file());
        setWebShelf({});
        m_site->clearRequestLog();
        m_root->switchedTo.clear();
        m_root->readers.clear();
    }

    void cleanup()
    {
        m_list.reset();
        closeAlerts();
        delete m_root->openPage();
    }

    void cleanupTestCase()
    {
        m_list.reset();
        m_root.reset();
    }

    // The first showing sends every entry as an add record and adds each
    // comic of the web shelf that is not on the shelf, once.
    void firstShowingSyncsTheShelf()
    {
        const QStringList ids = comics(4);
        shelf().addBookshelfList({ entry(ids[0], 100), entry(ids[1], 200) });
        setWebShelf({ ids[0], ids[2], ids[3] });
        m_site->clearRequestLog();

        VEXOBoolshelf* list = showList(false);
        QVERIFY(!list->synchronousBtn()->isEnabled());
        QCOMPARE(waitForAlert(), QStringLiteral("已从墨狐网站同步2本漫画到本地"));
        QCOMPARE(lastRecords(), QStringLiteral("%1|add|100||%2|add|200||").arg(ids[0], ids[1]));
        QVERIFY(list->synchronousBtn()->isEnabled());
        QStringList got = shelfIds();
        QCOMPARE(got.size(), 4);
        QCOMPARE(QSet<QString>(got.begin(), got.end()), QSet<QString>(ids.begin(), ids.end()));
        QCOMPARE(list->headerLabel()->text(), QStringLiteral("已收藏4本,还可以收藏496本"));
        QCOMPARE(list->updateTimeBookshelfList().size(), 4);
        closeAlerts();

        // Declining the confirmation sends nothing; a confirmed sync finds
        // nothing new and changes nothing.
        const int sent = shelfRequests();
        tapSyncAndAnswer(1);
        QTest::qWait(50);
        QCOMPARE(shelfRequests(), sent);
        tapSyncAndAnswer(0);
        QCOMPARE(waitForAlert(), QStringLiteral("墨狐社网站没有可以同步的收藏漫画"));
        QCOMPARE(shelfRequests(), sent + 1);
        QCOMPARE(shelfIds().size(), 4);
    }

    void confirmationText_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        QTest::newRow("signed in") << true
                                   << "同步书架将把墨狐社网站上您的书架中收藏的漫画加入本地书架，您确定要同步吗？";
        QTest::newRow("signed out")
            << false << "同步书架将把墨狐社网站上您的书架中收藏的漫画加入本地书架，本功能需要登录后才能使用，您确定登录吗？";
    }
    void confirmationText()
    {
        QFETCH(bool, signedIn);
        if (!signedIn)
            user().setKey(std::nullopt);
        showList();
        PERSON_TAP(m_list->synchronousBtn());
        QTRY_COMPARE(alerts().size(), 1);
        platform::AlertView* alert = alerts().first();
        QCOMPARE(alert->title(), QStringLiteral("温馨提醒"));
        QTEST(alert->message(), "message");
        QCOMPARE(alert->buttonTitles(), (QStringList { QStringLiteral("确定"), QStringLiteral("取消") }));
    }

    // The site went away and came back: the sync button asks the network
    // again, so the person's next tap gets the confirmation and the sync,
    // not the offline alert of a moment ago.
    void syncAfterTheSiteComesBack()
    {
        showList();
        m_site->stop();
        PERSON_TAP(m_list->synchronousBtn());
        QCOMPARE(waitForAlert(), QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"));
        closeAlerts();

        QVERIFY2(m_site->startAgain(), qPrintable(m_site->errorString()));
        PERSON_TAP(m_list->synchronousBtn());
        QCOMPARE(waitForAlert(), QStringLiteral("同步书架将把墨狐社网站上您的书架中收藏的漫画加入本地书架，您确定要同步吗？"));
        PERSON_TAP(alerts().last()->button(0));
        QTRY_COMPARE(waitForAlert(), QStringLiteral("墨狐社网站没有可以同步的收藏漫画"));
        QCOMPARE(shelfRequests(), 1);
    }

    // Signed out, "确定" opens the user panel on its sign-in page and sends
    // nothing; so does a delete.
    void signedOutGoesToSignIn()
    {
        const QString id = comics(1).first();
        shelf().addBookshelfList({ entry(id, 100) });
        user().setKey(std::nullopt);
        user().setUserViewJumpType(0);
        user().setUserViewJumpIsTopupType(0);
        VEXOBoolshelf* list = showList();
        QCOMPARE(shelfRequests(), 0); // no automatic sync without a sign-in

        tapSyncAndAnswer(0);
        QCOMPARE(m_root->switchedTo, QList<int> { 109 });
        QCOMPARE(user().userViewJumpType(), 1);
        QCOMPARE(user().userViewJumpIsTopupType(), 2);

        list->setIsEdit(true);
        list->updateSort();
        VEXOMyBookshelfCell* cell = cellOf(id);
        QVERIFY(cell && cell->editBtn()->isVisible());
        PERSON_TAP(cell->editBtn());
        QCOMPARE(m_root->switchedTo, (QList<int> { 109, 109 }));
        QCOMPARE(shelfIds(), QStringList { id });
        QCOMPARE(shelfRequests(), 0);
    }

    // Fills the shelf to 498 and offers three: two fit.
    void mergeStopsAtTheCapacity()
    {
        QList<VEXOBookShelf> many;
        for (int i = 0; i < 498; ++i)
            many << entry(QStringLiteral("9%1").arg(i, 5, 10, QLatin1Char('0')), 100 + i);
        shelf().addBookshelfList(many);
        const QStringList ids = comics(3);
        setWebShelf(ids);

        VEXOBoolshelf* list = showList(false);
        QCOMPARE(waitForAlert(), QStringLiteral("已从墨狐网站同步2本漫画到本地"));
        QCOMPARE(shelf().getAllBookshelf().size(), 500);
        QCOMPARE(list->headerLabel()->text(), QStringLiteral("已收藏500本,还可以收藏0本"));
    }

    // Rows whose comic id arrives as a number read as empty and are skipped.
    void rowsWithoutAnIdAreSkipped()
    {
        setWebShelf(comics(2));
        devsite::FaultRule numbers;
        numbers.mode = devsite::Fault::NumbersForTexts;
        m_site->setFault(QStringLiteral("ios/pad/fav.php"), numbers);
        showList(false);
        QCOMPARE(waitForAlert(), QStringLiteral("墨狐社网站没有可以同步的收藏漫画"));
        QVERIFY(shelfIds().isEmpty());
    }

    void failureAlerts_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("messages");
        const QStringList refused { QStringLiteral("同步失败，请检查网络设置") };
        const QStringList transfer { QStringLiteral("请求服务器失败，网络信号不是太好哟~"),
            QStringLiteral("网络死掉了，请揉捏客户端或刷新重试") };
        QTest::newRow("the site refuses the key") << int(devsite::Fault::None) << "not-a-key" << refused;
        QTest::newRow("an error page") << int(devsite::Fault::Http500) << QString() << refused;
        QTest::newRow("the connection drops") << int(devsite::Fault::Reset) << QString() << transfer;
    }
    void failureAlerts()
    {
        QFETCH(int, fault);
        QFETCH(QString, key);
        QFETCH(QStringList, messages);
        shelf().addBookshelfList({ entry(comics(1).first(), 100) });
        setWebShelf(comics(3));
        if (!key.isEmpty())
            user().setKey(key);
        if (fault != int(devsite::Fault::None)) {
            devsite::FaultRule rule;
            rule.mode = devsite::Fault(fault);
            m_site->setFault(QStringLiteral("ios/pad/fav.php"), rule);
        }
        VEXOBoolshelf* list = showList(false);
        const QString message = waitForAlert();
        QVERIFY2(messages.contains(message), qPrintable(message));
        QCOMPARE(alerts().last()->title(), QStringLiteral("温馨提醒"));
        QCOMPARE(shelfIds().size(), 1); // nothing merged
        QVERIFY(list->synchronousBtn()->isEnabled());
    }

    // A delete that cannot reach the site is kept and goes out ahead of the
    // next sync's add records; the comic stays gone on both sides.
    void deleteMadeOfflineStaysDeleted()
    {
        const QStringList ids = comics(2);
        shelf().addBookshelfList({ entry(ids[0], 100), entry(ids[1], 200) });
        setWebShelf(ids);
        VEXOBoolshelf* list = showList();
        list->setIsEdit(true);
        list->updateSort();

        m_site->stop();
        VEXOMyBookshelfCell* cell = cellOf(ids[0]);
        QVERIFY(cell);
        PERSON_TAP(cell->editBtn());
        // Over the table from the tap, while the delete is kept and sent.
        QPointer<platform::ProgressHUD> overlay = platform::ProgressHUD::HUDForView(list->bookshelfTableView());
        QVERIFY(overlay);
        QCOMPARE(overlay->labelText(), QStringLiteral("正从书架删除..."));
        QTRY_COMPARE(shelfIds(), QStringList { ids[1] });
        const QString failure = waitForAlert();
        QVERIFY2(failure == QStringLiteral("请求服务器失败，网络信号不是太好哟~")
                || failure == QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"),
            qPrintable(failure));
        QTRY_VERIFY(!overlay || overlay->isHidden());
        QCOMPARE(VEXOBookshelfPendingDeletes::recordsOf(m_userId), QStringList { ids[0] + "|delete|100||" });
        closeAlerts();

        QVERIFY(m_site->start());
        signIn();
        QTRY_VERIFY(VEXOUtility::isExistenceNetwork());
        m_site->clearRequestLog();
        tapSyncAndAnswer(0);
        QCOMPARE(waitForAlert(), QStringLiteral("墨狐社网站没有可以同步的收藏漫画"));
        QCOMPARE(lastRecords(), QStringLiteral("%1|delete|100||%2|add|200||").arg(ids[0], ids[1]));
        QCOMPARE(shelfIds(), QStringList { ids[1] });
        QCOMPARE(m_site->webShelf(m_userId), QStringList { ids[1] });
        QVERIFY(VEXOBookshelfPendingDeletes::recordsOf(m_userId).isEmpty());
    }

    // A delete the site answers without taking it (an error page, a
    // refusal of the key) is kept like one that never reached it: the next
    // start's sync carries it, and the comic does not come back.
    void deleteTheSiteDoesNotTakeStaysPending_data()
    {
        QTest::addColumn<bool>("errorPage");
        QTest::newRow("an error page") << true;
        QTest::newRow("the site refuses the key") << false;
    }
    void deleteTheSiteDoesNotTakeStaysPending()
    {
        QFETCH(bool, errorPage);
        const QStringList ids = comics(2);
        shelf().addBookshelfList({ entry(ids[0], 100), entry(ids[1], 200) });
        setWebShelf(ids);
        VEXOBoolshelf* list = showList();
        list->setIsEdit(true);
        list->updateSort();
        if (errorPage) {
            devsite::FaultRule rule;
            rule.mode = devsite::Fault::Http500;
            m_site->setFault(QStringLiteral("ios/pad/fav.php"), rule);
        } else {
            user().setKey(QStringLiteral("not-a-key"));
        }

        PERSON_TAP(cellOf(ids[0])->editBtn());
        QCOMPARE(waitForAlert(), QStringLiteral("同步失败，请检查网络设置"));
        QCOMPARE(shelfIds(), QStringList { ids[1] });
        QCOMPARE(VEXOBookshelfPendingDeletes::recordsOf(m_userId), QStringList { ids[0] + "|delete|100||" });
        closeAlerts();

        // The next start, with the site answering and the key good again.
        m_site->clearFaults();
        signIn();
        m_site->clearRequestLog();
        showList(false);
        QCOMPARE(waitForAlert(), QStringLiteral("墨狐社网站没有可以同步的收藏漫画"));
        QCOMPARE(lastRecords(), QStringLiteral("%1|delete|100||%2|add|200||").arg(ids[0], ids[1]));
        QCOMPARE(shelfIds(), QStringList { ids[1] });
        QCOMPARE(m_site->webShelf(m_userId), QStringList { ids[1] });
        QVERIFY(VEXOBookshelfPendingDeletes::recordsOf(m_userId).isEmpty());
    }

    // A delete sent while a sync waits for its answer has its own request:
    // the sync's answer still gets the sync's alert, the delete's none.
    void deleteDuringASync()
    {
        const QStringList ids = comics(3);
        shelf().addBookshelfList({ entry(ids[0], 100), entry(ids[1], 200) });
        setWebShelf({ ids[2] });
        VEXOBoolshelf* list = showList();
        list->setIsEdit(true);
        list->updateSort();

        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        // Long enough for the delete's record to be kept first, also on a
        // disk a heavy writer keeps busy. The delete's own request is held
        // too: it goes out only once its record is kept, and a quick answer
        // could end it between two looks at the requests in flight.
        slow.delayMs = testsupport::waitMs(4000);
        slow.count = 2;
        m_site->setFault(QStringLiteral("ios/pad/fav.php"), slow);
        tapSyncAndAnswer(0);
        QCOMPARE(list->requestsInFlight(), 1);
        QVERIFY(!list->synchronousBtn()->isEnabled());
        PERSON_TAP(cellOf(ids[1])->editBtn());
        QTRY_COMPARE_WITH_TIMEOUT(list->requestsInFlight(), 2, 3500);

        QTRY_COMPARE_WITH_TIMEOUT(list->requestsInFlight(), 0, 15000);
        QCOMPARE(alerts().size(), 1);
        const QString message = alerts().first()->message();
        QVERIFY2(message == QStringLiteral("墨狐社网站没有可以同步的收藏漫画")
                || message.startsWith(QStringLiteral("已从墨狐网站同步")),
            qPrintable(message));
        QVERIFY(list->synchronousBtn()->isEnabled());
        QVERIFY(VEXOBookshelfPendingDeletes::recordsOf(m_userId).isEmpty());
    }

    // A row opens its comic's page over the root view; a second row reuses
    // the open page; the page's slide-out removes it. A row whose comic id
    // is empty opens nothing.
    void rowsOpenComicPages()
    {
        const QStringList ids = comics(2);
        shelf().addBookshelfList({ entry(ids[0], 300), entry(ids[1], 200), entry(QString(), 100) });
        user().setKey(std::nullopt);
        VEXOBoolshelf* list = showList();
        const QList<VEXOBookShelfDTO> rows = list->updateTimeBookshelfList();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.last().comicId(), QString());

        auto tapRow = [list](int row) {
            platform::TableViewCell* cell = list->bookshelfTableView()->cellForRowAtIndexPath({ 0, row });
            QVERIFY(cell);
            QVERIFY(person::tapAt(cell->contentView(), QPoint(20, 20)));
        };
        tapRow(2);
        QCOMPARE(m_root->pagesMade, 0);

        tapRow(0);
        testsupport::FakeComicPage* page = m_root->openPage();
        QVERIFY(page);
        QCOMPARE(page->comicIds, QStringList { ids[0] });
        QCOMPARE(m_root->pagesMade, 1);
        tapRow(1);
        QCOMPARE(m_root->pagesMade, 1);
        QCOMPARE(page->comicIds, (QStringList { ids[0], ids[1] }));
        QCOMPARE(page->requests, 1);

        QPointer<testsupport::FakeComicPage> gone = page;
        page->slideOut();
        QTRY_VERIFY(!gone);
    }
};

QTEST_MAIN(TestBookshelfSync)
#include "tst_bookshelfsync.moc"
