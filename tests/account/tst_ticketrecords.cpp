// The monthly-ticket records against the stand-in site: reached from the
// user centre of a signed-in user, its two tabs (tap and swipe), pages of 30
// appended by pull-up and replaced by pull-down, the end of the records, a
// failed page asked again with the loading state ended, one load of a list
// at a time, the empty-state row, and the reading of the records.

#include "account/AccountTestSupport.h"

#include "account/VEXOGetTicketLogView.h"
#include "account/VEXOThrowOrGetTicketViewController.h"
#include "account/VEXOThrowTicketLogView.h"
#include "account/VEXOTicketLogCell.h"
#include "account/VEXOUserDetailViewController.h"
#include "common/VEXOUserTopUser.h"
#include "platform/Animation.h"
#include "platform/HttpClient.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"
#include "support/TestWaits.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <limits>
#include <memory>

using namespace accounttest;

namespace {

const QString kLogPath = QStringLiteral("android/phone/ticket_log.php");
const QColor kSelected(102, 140, 1);

// The busy indicator and the notices as the lists show them.
class RecordingShell : public VEXOApplicationShell {
public:
    QStringList shown;
    QStringList notices;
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
    void openOrvoProgressHUDView(const QString& text, int seconds) override
    {
        notices.append(QStringLiteral("%1/%2").arg(text).arg(seconds));
    }
    bool isTucao() const override { return false; }
    void setIsTucao(bool) override { }
    bool isWeiboLogin() const override { return false; }
    void setIsWeiboLogin(bool) override { }
    QStringList& weiboLoginArr() override { return weibo; }
    int comicShareType() const override { return 0; }
    void setComicShareType(int) override { }
};

#ifdef INKFOX_HAVE_DEVSITE
// "type:page" of every records request the site received, in order.
QStringList asked(const devsite::DevSite& site)
{
    QStringList out;
    for (const devsite::RequestRecord& r : site.requestLog()) {
        if (r.path == kLogPath)
            out << r.query.value(QStringLiteral("type")) + QLatin1Char(':') + r.query.value(QStringLiteral("page"));
    }
    return out;
}
#endif

// A finger pressed at `from` (the view's coordinates), moved through the
// points and lifted after a rest; the test has failed when it cannot reach
// `from`.
void drag(platform::ScrollView* view, const QPoint& from, const QList<QPoint>& through)
{
    if (!person::press(view, from))
        return;
    for (const QPoint& p : through)
        person::moveTo(view, p);
    QTest::qWait(130); // let go without speed
    person::release(view, through.last());
}

void pullDown(platform::TableView* table)
{
    table->setContentOffset(QPointF(0, 0));
    drag(table, QPoint(200, 50), { { 200, 150 }, { 200, 250 }, { 200, 350 } });
}

void pullUp(platform::TableView* table)
{
    const qreal end = qMax<qreal>(0, table->contentSize().height() - table->height());
    table->setContentOffset(QPointF(0, end));
    const int bottom = table->height() - 20;
    drag(table, QPoint(200, bottom), { { 200, bottom - 100 }, { 200, bottom - 200 }, { 200, bottom - 300 } });
}

QStringList rowTexts(platform::TableView* table, int row)
{
    table->scrollToRowAtIndexPath(platform::IndexPath(0, row), platform::TableView::ScrollPosition::Top, false);
    auto* cell = qobject_cast<VEXOTicketLogCell*>(table->cellForRowAtIndexPath(platform::IndexPath(0, row)));
    if (!cell)
        return {};
    return { cell->dateLabel()->text(), cell->nameLabel()->text(), cell->countLabel()->text() };
}

} // namespace

class TestTicketRecords : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
#ifdef INKFOX_HAVE_DEVSITE
    std::unique_ptr<testsupport::StandInSite> m_site;
#endif
    std::unique_ptr<PanelOwner> m_owner;
    RecordingShell m_shell;

    VEXOThrowOrGetTicketViewController* screen() const
    {
        if (!m_owner->panel)
            return nullptr;
        return qobject_cast<VEXOThrowOrGetTicketViewController*>(m_owner->panel->nav()->topViewController());
    }

#ifdef INKFOX_HAVE_DEVSITE
    // A signed-in user of the given demo role, or one whose key the site
    // does not know.
    void signIn(const QString& role, bool validKey = true)
    {
        const devsite::DemoAccount account = m_site->account(role);
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        VEXOUser& user = global.user();
        user.setKey(validKey ? m_site->loginKey(role) : QStringLiteral("EXPIRED-KEY"));
        user.setNickName(account.nickname);
        user.setUserName(account.username);
        user.setUserId(account.userId);
        user.setVipUser(QStringLiteral("1"));
        user.setLevel(2);
        user.setTicket(m_site->tickets(account.userId));
        user.setSiteName(account.site);
        user.setUserType(2);
        global.saveUser();
    }
#endif

    // The panel as the dock's user button opens it, the centre's tickets
    // row tapped, and the received list's first answer shown.
    VEXOThrowOrGetTicketViewController* openRecords(bool waitForFirstPage = true)
    {
        m_owner->openPanel();
        auto* centre = qobject_cast<VEXOUserDetailViewController*>(m_owner->panel->nav()->topViewController());
        if (!centre || !QTest::qWaitForWindowExposed(centre))
            return nullptr;
        platform::TableView* rows = centre->userDetailTableView();
        if (!QTest::qWaitFor([&] { return rows->cellForRowAtIndexPath({ 0, 0 }) != nullptr; }, testsupport::waitMs(5000)))
            return nullptr;
        if (!person::tapAt(rows->cellForRowAtIndexPath({ 0, 0 })->contentView(), QPoint(50, 20)))
            return nullptr;
        if (!QTest::qWaitFor([&] { return screen() && screen()->getTicketLogView(); }, testsupport::waitMs(5000)))
            return nullptr;
        VEXOThrowOrGetTicketViewController* s = screen();
        if (waitForFirstPage && !waitLoad(s->getTicketLogView()))
            return nullptr;
        return s;
    }

    static bool waitLoad(VEXOTicketLogView* list, int timeout = 10000)
    {
        QSignalSpy finished(list, &VEXOTicketLogView::loadFinished);
        return finished.wait(timeout);
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        // The site's delays below grow with this build's slowness, and so
        // does the time the client waits for an answer before it gives up.
        platform::HttpClient::setTransferTimeout(testsupport::waitMs(platform::HttpClient::kDefaultTransferTimeoutMs));
        VEXOApplicationShell::setShared(&m_shell);
#ifdef INKFOX_HAVE_DEVSITE
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
#endif
        m_owner = std::make_unique<PanelOwner>();
        m_owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    }

    void cleanupTestCase()
    {
        platform::HttpClient::setTransferTimeout(0);
        VEXOApplicationShell::setShared(nullptr);
    }

    void init()
    {
#ifndef INKFOX_HAVE_DEVSITE
        QSKIP("needs the stand-in site");
#else
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
        m_site->clearFaults();
        m_site->clearRequestLog();
        signIn(QStringLiteral("member"));
        m_shell.shown.clear();
        m_shell.notices.clear();
        m_shell.closed = 0;
        m_shell.busy = false;
#endif
    }

    void cleanup()
    {
        dismissAlerts();
        delete m_owner->panel.data();
        QCoreApplication::processEvents();
    }

#ifdef INKFOX_HAVE_DEVSITE
    // The centre's tickets row leads here; the screen opens on the received
    // tab and its list asks the site for the signed-in user's first page;
    // "返回" leads back to the centre.
    void reachedFromTheUserCentre()
    {
        VEXOThrowOrGetTicketViewController* s = openRecords();
        QVERIFY(s);
        QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::TicketRecords);
        QCOMPARE(s->topUser()->titleLabel()->text(), QStringLiteral("月票记录"));
        QVERIFY(s->topUser()->titleLabel()->isVisible());
        QCOMPARE(s->topUser()->backButton()->title(), QStringLiteral("返回"));
        QVERIFY(!s->topUser()->cancelButton()->isVisible());
        QCOMPARE(s->getTicketBtn()->title(), QStringLiteral("获得月票记录"));
        QCOMPARE(s->throwTicketBtn()->title(), QStringLiteral("投月票记录"));
        QCOMPARE(s->getTicketBtn()->titleColor(), kSelected);
        QCOMPARE(s->throwTicketBtn()->titleColor(), QColor(Qt::black));
        QCOMPARE(s->greenLineImage()->x(), 0);
        QCOMPARE(s->userTicketScrollView()->contentOffset(), QPointF(0, 0));
        QCOMPARE(s->userTicketScrollView()->geometry(), QRect(0, 100, 539, 522));

        // One request: the received records, page 1, with the user's key.
        QCOMPARE(asked(*m_site), QStringList { "2:1" });
        const devsite::RequestRecord r = lastRequestTo(*m_site, kLogPath);
        QVERIFY(r.keyPresent);
        QCOMPARE(r.userId, m_site->account(QStringLiteral("member")).userId);
        QCOMPARE(m_shell.shown, QStringList { "获得月票记录请求中" });
        QVERIFY(!m_shell.busy);

        // Its rows: 30 of the member's 35, newest first, in three columns.
        VEXOGetTicketLogView* list = s->getTicketLogView();
        QCOMPARE(list->ticket_Array().size(), 30);
        platform::TableView* table = list->ticket_TableView();
        QCOMPARE(table->numberOfRowsInSection(0), 30);
        QVERIFY(table->isScrollEnabled());
        QVERIFY(list->pullDownRefreshView());
        QVERIFY(list->pullUpRefreshView());
        const VEXOGetTicketDTO first = list->ticket_Array().first();
        QVERIFY(first.time() >= list->ticket_Array().at(1).time());
        QCOMPARE(rowTexts(table, 0),
            (QStringList { first.time().toLocalTime().toString("yyyy.MM.dd HH:mm:ss"), first.comicName(),
                QString::number(first.ticketNum()) }));
        QVERIFY(!first.comicName().isEmpty());
        QCOMPARE(table->rectForRowAtIndexPath(platform::IndexPath(0, 1)).height(), 45.0);
        // The cast list has asked nothing and has no table yet.
        QVERIFY(!s->throwTicketLogView()->ticket_TableView());

        PERSON_TAP(s->topUser()->backButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        QCOMPARE(m_owner->closes, 0);
    }

    // Counts of the account and of the records that are huge or negative:
    // the centre's rows and the records' count column read 0 for a negative
    // count and a huge one as it is (every count the records hold fits),
    // whole on their lines.
    void serverCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("huge") << std::numeric_limits<int>::max() << "2147483647";
        QTest::newRow("negative") << -7 << "0";
    }
    void serverCounts()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        signIn(QStringLiteral("member"));
        // As the account answer left them.
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        user.setTicket(count);
        user.setLevel(count);
        user.setUserCoin(count);
        m_site->setFault(kLogPath, devsite::FaultRule::numbers(QStringLiteral("change_ticket"), count));

        m_owner->openPanel();
        auto* centre = qobject_cast<VEXOUserDetailViewController*>(m_owner->panel->nav()->topViewController());
        QVERIFY(centre);
        QCOMPARE(centre->cellDataArray(), QStringList({ text, text, text }));
        platform::TableView* rows = centre->userDetailTableView();
        QTRY_VERIFY(rows->cellForRowAtIndexPath({ 0, 2 }));
        for (int row = 0; row < 3; ++row) {
            QStringList shown;
            for (platform::Label* label : rows->cellForRowAtIndexPath({ 0, row })->findChildren<platform::Label*>()) {
                if (label->text() == text)
                    shown = label->visibleLines();
            }
            QCOMPARE(shown, QStringList { text });
        }

        VEXOThrowOrGetTicketViewController* s = openRecords();
        QVERIFY(s);
        platform::TableView* table = s->getTicketLogView()->ticket_TableView();
        QCOMPARE(rowTexts(table, 0).value(2), text);
        auto* cell = qobject_cast<VEXOTicketLogCell*>(table->cellForRowAtIndexPath(platform::IndexPath(0, 0)));
        QCOMPARE(cell->countLabel()->visibleLines(), QStringList { text });
    }

    // A tab tap scrolls to its page, recolours the titles, moves the line
    // and loads its list once; a swipe that rests on a page selects its tab.
    void tabs()
    {
        VEXOThrowOrGetTicketViewController* s = openRecords();
        QVERIFY(s);
        PERSON_TAP(s->throwTicketBtn());
        QCOMPARE(s->userTicketScrollView()->contentOffset(), QPointF(539, 0));
        QCOMPARE(s->throwTicketBtn()->titleColor(), kSelected);
        QCOMPARE(s->getTicketBtn()->titleColor(), QColor(Qt::black));
        QTRY_COMPARE(s->greenLineImage()->x(), s->throwTicketBtn()->x());
        QVERIFY(waitLoad(s->throwTicketLogView()));
        QCOMPARE(asked(*m_site), (QStringList { "2:1", "1:1" }));
        VEXOThrowTicketLogView* cast = s->throwTicketLogView();
        QCOMPARE(cast->ticket_Array().size(), 6);
        QVERIFY(!cast->pullUpRefreshView());
        const VEXOThrowTicketDTO record = cast->ticket_Array().first();
        QVERIFY(!record.comic_id().isEmpty());
        QCOMPARE(rowTexts(cast->ticket_TableView(), 0),
            (QStringList { record.create_time().toLocalTime().toString("yyyy.MM.dd HH:mm:ss"), record.comicname(),
                QString::number(record.ori_value()) }));

        // Tapped again: the same steps, no load.
        PERSON_TAP(s->throwTicketBtn());
        QCOMPARE(s->throwTicketBtn()->titleColor(), kSelected);
        PERSON_TAP(s->getTicketBtn());
        QCOMPARE(s->userTicketScrollView()->contentOffset(), QPointF(0, 0));
        QCOMPARE(s->getTicketBtn()->titleColor(), kSelected);
        QCOMPARE(s->throwTicketBtn()->titleColor(), QColor(Qt::black));
        QTRY_COMPARE(s->greenLineImage()->x(), 0);

        // A swipe to the left rests on page 2, one to the right on page 1.
        platform::ScrollView* pages = s->userTicketScrollView();
        drag(pages, QPoint(450, 300), { { 400, 300 }, { 250, 300 }, { 100, 300 } });
        QTRY_COMPARE(pages->contentOffset(), QPointF(539, 0));
        QTRY_COMPARE(s->throwTicketBtn()->titleColor(), kSelected);
        drag(pages, QPoint(100, 300), { { 150, 300 }, { 300, 300 }, { 450, 300 } });
        QTRY_COMPARE(pages->contentOffset(), QPointF(0, 0));
        QTRY_COMPARE(s->getTicketBtn()->titleColor(), kSelected);
        QTRY_COMPARE(s->greenLineImage()->x(), 0);
        QCOMPARE(asked(*m_site), (QStringList { "2:1", "1:1" }));
        QCOMPARE(cast->ticket_Array().size(), 6);
        QCOMPARE(s->getTicketLogView()->ticket_Array().size(), 30);
    }

    // Pull-ups append the next pages after the first 30; a page without
    // records says so for a second and keeps the rows; a pull-down shows
    // page 1 alone, after which a pull-up asks for page 2 again.
    void pagingAtThirty()
    {
        VEXOThrowOrGetTicketViewController* s = openRecords();
        QVERIFY(s);
        VEXOGetTicketLogView* list = s->getTicketLogView();
        platform::TableView* table = list->ticket_TableView();
        const QList<VEXOGetTicketDTO> firstPage = list->ticket_Array();

        pullUp(table);
        QVERIFY(list->isPullUpRefresh());
        QVERIFY(waitLoad(list));
        QCOMPARE(asked(*m_site), (QStringList { "2:1", "2:2" }));
        QCOMPARE(m_shell.shown.last(), QStringLiteral("获得月票记录第2页"));
        QCOMPARE(list->ticket_Array().size(), 35);
        QVERIFY(list->ticket_Array().mid(0, 30) == firstPage);
        QCOMPARE(list->requestDataInt(), 2);
        QVERIFY(!list->isPullUpRefresh());
        QCOMPARE(list->pullUpRefreshView()->state(), LumRefreshNormal);
        QVERIFY(m_shell.notices.isEmpty());
        // The footer follows the last row.
        QCOMPARE(table->edgeViewFrame(list->pullUpRefreshView()).top(), table->contentSize().height());

        pullUp(table);
        QVERIFY(waitLoad(list));
        QCOMPARE(asked(*m_site).last(), QStringLiteral("2:3"));
        QCOMPARE(m_shell.notices, QStringList { "无更多获得月票记录/1" });
        QCOMPARE(list->ticket_Array().size(), 35);
        QCOMPARE(table->numberOfRowsInSection(0), 35);
        pullUp(table);
        QVERIFY(waitLoad(list));
        QCOMPARE(asked(*m_site).last(), QStringLiteral("2:4"));

        pullDown(table);
        QVERIFY(list->isPullDownRefresh());
        QVERIFY(waitLoad(list));
        QCOMPARE(asked(*m_site).last(), QStringLiteral("2:1"));
        QVERIFY(list->ticket_Array() == firstPage);
        QCOMPARE(list->pullDownRefreshView()->state(), LumRefreshNormal);
        QVERIFY(!list->isPullDownRefresh());
        pullUp(table);
        QVERIFY(waitLoad(list));
        QCOMPARE(asked(*m_site).last(), QStringLiteral("2:2"));
        QCOMPARE(list->ticket_Array().size(), 35);
        QVERIFY(!m_shell.busy);
    }

    // A page that does not come ends the loading state, keeps the rows and
    // the page counter, and the next pull asks for the same page again.
    void failureThenRetry_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("pullUpFirst");
        QTest::addColumn<bool>("alert");
        QTest::newRow("next page, connection reset") << int(devsite::Fault::Reset) << true << false;
        QTest::newRow("next page, not a JSON reply") << int(devsite::Fault::NotJson) << true << true;
        QTest::newRow("pull-down, connection reset") << int(devsite::Fault::Reset) << false << false;
        // An answer that is no record list is the server's failure, said as
        // such: never an empty record list.
        QTest::newRow("pull-down, not a JSON reply") << int(devsite::Fault::NotJson) << false << true;
        QTest::newRow("pull-down, error status") << int(devsite::Fault::Http500) << false << true;
        QTest::newRow("pull-down, wrong shape") << int(devsite::Fault::WrongShape) << false << true;
    }
    void failureThenRetry()
    {
        QFETCH(int, fault);
        QFETCH(bool, pullUpFirst);
        QFETCH(bool, alert);
        VEXOThrowOrGetTicketViewController* s = openRecords();
        QVERIFY(s);
        VEXOGetTicketLogView* list = s->getTicketLogView();
        platform::TableView* table = list->ticket_TableView();
        // Every try fails until the retry (the HTTP client itself sends a
        // request again once when a kept-alive connection drops).
        devsite::FaultRule rule;
        rule.mode = devsite::Fault(fault);
        m_site->setFault(kLogPath, rule);

        if (pullUpFirst)
            pullUp(table);
        else
            pullDown(table);
        QVERIFY(waitLoad(list));
        LumRefreshTableHeaderView* strip = pullUpFirst ? list->pullUpRefreshView() : list->pullDownRefreshView();
        QCOMPARE(strip->state(), LumRefreshNormal);
        QVERIFY(!list->isPullUpRefresh() && !list->isPullDownRefresh());
        QVERIFY(!list->isLoading());
        QVERIFY(!m_shell.busy);
        QCOMPARE(list->requestDataInt(), 1);
        if (alert) {
            QTRY_COMPARE(platform::AlertView::visibleAlerts().size(), 1);
            QCOMPARE(platform::AlertView::visibleAlerts().first()->title(), QStringLiteral("温馨提醒"));
            QCOMPARE(platform::AlertView::visibleAlerts().first()->message(),
                QStringLiteral("请求服务器失败，网络信号不是太好哟~"));
            dismissAlerts();
        } else {
            QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
        }
        QCOMPARE(list->ticket_Array().size(), 30);

        // The retry asks for the same page.
        m_site->clearFaults();
        const int before = int(asked(*m_site).size());
        if (pullUpFirst)
            pullUp(table);
        else
            pullDown(table);
        QVERIFY(waitLoad(list));
        const QString page = pullUpFirst ? QStringLiteral("2:2") : QStringLiteral("2:1");
        QStringList pages = asked(*m_site).mid(1);
        pages.removeDuplicates();
        QCOMPARE(pages, QStringList { page });
        QCOMPARE(asked(*m_site).size(), before + 1);
        QCOMPARE(list->ticket_Array().size(), pullUpFirst ? 35 : 30);
        QCOMPARE(strip->state(), LumRefreshNormal);
    }

    // The very first page fails: the list still shows its table with the
    // empty-state row, and selecting its tab again asks once more.
    void firstPageFailsThenTabAsksAgain()
    {
        devsite::FaultRule rule;
        rule.mode = devsite::Fault::Reset;
        m_site->setFault(kLogPath, rule);
        VEXOThrowOrGetTicketViewController* s = openRecords();
        QVERIFY(s);
        VEXOGetTicketLogView* list = s->getTicketLogView();
        QVERIFY(list->ticket_TableView() && list->pullDownRefreshView());
        QCOMPARE(list->ticket_TableView()->numberOfRowsInSection(0), 1);
        QVERIFY(!m_shell.busy);
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty());

        m_site->clearFaults();
        const int before = int(asked(*m_site).size());
        PERSON_TAP(s->getTicketBtn());
        QVERIFY(waitLoad(list));
        QCOMPARE(asked(*m_site).size(), before + 1);
        QCOMPARE(asked(*m_site).last(), QStringLiteral("2:1"));
        QCOMPARE(list->ticket_Array().size(), 30);
        // Loaded now: a further selection asks nothing.
        PERSON_TAP(s->getTicketBtn());
        QTest::qWait(50);
        QCOMPARE(asked(*m_site).size(), before + 1);
    }

    // While a page is on its way (or a pull waits to ask), no other load of
    // the same list starts: not a pull in either direction, not a tab.
    void oneLoadAtATime()
    {
        VEXOThrowOrGetTicketViewController* s = openRecords();
        QVERIFY(s);
        VEXOGetTicketLogView* list = s->getTicketLogView();
        platform::TableView* table = list->ticket_TableView();
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        // Long enough for the moves below, however slow the build.
        slow.delayMs = testsupport::waitMs(1500);
        slow.count = 1;
        m_site->setFault(kLogPath, slow);

        QSignalSpy finished(list, &VEXOTicketLogView::loadFinished);
        pullUp(table);
        QVERIFY(list->isLoading());
        // Waiting its half second: a pull-down and the tab ask nothing.
        pullDown(table);
        QCOMPARE(list->pullDownRefreshView()->state(), LumRefreshNormal);
        list->beginRequestGetTicketData();
        QTRY_COMPARE_WITH_TIMEOUT(asked(*m_site).size(), 2, 5000);
        // On its way: neither do a pull-up, a pull-down, a next page or
        // the tab.
        pullUp(table);
        pullDown(table);
        list->beginNextRequestGetTicketData();
        PERSON_TAP(s->getTicketBtn());
        QVERIFY(finished.isEmpty());
        QCOMPARE(asked(*m_site).size(), 2);
        QVERIFY(finished.wait(testsupport::waitMs(10000)));
        QTest::qWait(700); // nothing was left waiting to ask
        QCOMPARE(asked(*m_site), (QStringList { "2:1", "2:2" }));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(list->ticket_Array().size(), 35);
        QCOMPARE(list->pullDownRefreshView()->state(), LumRefreshNormal);
        QCOMPARE(list->pullUpRefreshView()->state(), LumRefreshNormal);

        // Afterwards the pulls work again.
        pullDown(table);
        QVERIFY(waitLoad(list));
        QCOMPARE(asked(*m_site).last(), QStringLiteral("2:1"));
        QCOMPARE(list->ticket_Array().size(), 30);
    }

    // The screen leaves while a page is on its way: the busy indicator goes
    // with it and the late answer reaches nothing.
    void leavingWhileLoading()
    {
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = testsupport::waitMs(600);
        slow.count = 1;
        m_site->setFault(kLogPath, slow);
        QPointer<VEXOThrowOrGetTicketViewController> s = openRecords(false);
        QVERIFY(s);
        QTRY_VERIFY(m_shell.busy);
        PERSON_TAP(s->topUser()->backButton());
        QTRY_VERIFY(!s);
        QVERIFY(!m_shell.busy);
        QTest::qWait(testsupport::waitMs(900));
        QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        QVERIFY(!m_shell.busy);
    }

    // A list without records shows one row of two grey lines that fills
    // the list and does not scroll; a server failure of the first page
    // shows its message and the same row.
    void emptyState_data()
    {
        QTest::addColumn<bool>("cast");
        QTest::addColumn<bool>("validKey");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("alert");
        const QStringList received { " 月票空空如也!", "赶快成为VIP获得月票吧！" };
        const QStringList cast { "您当前是普通会员!", "不能使用月票功能，马上成为VIP吧！ " };
        QTest::newRow("received, none") << false << true << received << QString();
        QTest::newRow("cast, none") << true << true << cast << QString();
        QTest::newRow("received, key refused") << false << false << received << QStringLiteral("请先登录");
    }
    void emptyState()
    {
        QFETCH(bool, cast);
        QFETCH(bool, validKey);
        QFETCH(QStringList, lines);
        QFETCH(QString, alert);
        signIn(QStringLiteral("reader"), validKey);
        VEXOThrowOrGetTicketViewController* s = openRecords();
        QVERIFY(s);
        VEXOTicketLogView* list = s->getTicketLogView();
        if (cast) {
            PERSON_TAP(s->throwTicketBtn());
            list = s->throwTicketLogView();
            QVERIFY(waitLoad(list));
        }
        if (alert.isEmpty()) {
            QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
        } else {
            QTRY_COMPARE(alertMessages(), QStringList { alert });
            QCOMPARE(platform::AlertView::visibleAlerts().first()->title(), QStringLiteral("温馨提醒"));
        }
        QCOMPARE(list->recordCount(), 0);
        platform::TableView* table = list->ticket_TableView();
        QCOMPARE(table->numberOfRowsInSection(0), 1);
        QCOMPARE(table->rectForRowAtIndexPath(platform::IndexPath(0, 0)).height(), qreal(table->height()));
        QVERIFY(!table->isScrollEnabled());
        auto* row = qobject_cast<VEXOTicketLogEmptyCell*>(table->cellForRowAtIndexPath(platform::IndexPath(0, 0)));
        QVERIFY(row);
        QCOMPARE((QStringList { row->firstLabel()->text(), row->secondLabel()->text() }), lines);
        QCOMPARE(row->firstLabel()->geometry(), QRect(10, 232, 519, 20));
        QCOMPARE(row->secondLabel()->geometry(), QRect(10, 252, 519, 20));
        QCOMPARE(row->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
        QVERIFY(!list->pullUpRefreshView());
        QVERIFY(m_shell.notices.isEmpty());
    }
#endif

    // How a record is read: texts that are not texts read empty, counts
    // given as numeric text read as numbers, a missing time is the start
    // of 1970; "data" that is not a list holds no record.
    void reading_data()
    {
        QTest::addColumn<bool>("cast");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("row");
        const QString epoch = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc())
                                  .toLocalTime()
                                  .toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
        const QString t = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc())
                              .toLocalTime()
                              .toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
        QTest::newRow("received, whole")
            << false << QByteArray(R"({"code":1,"data":[{"type_name":"活动奖励","create_time":1700000000,"change_ticket":3}]})")
            << QStringList { t, "活动奖励", "3" };
        QTest::newRow("received, odd types")
            << false << QByteArray(R"({"code":"1","data":[{"type_name":12,"change_ticket":"4"}]})")
            << QStringList { epoch, "", "4" };
        QTest::newRow("cast, whole")
            << true << QByteArray(R"({"code":1,"data":[{"comic_id":"101","name":"狐","create_time":"1700000000","ori_value":2}]})")
            << QStringList { t, "狐", "2" };
        QTest::newRow("cast, odd types")
            << true << QByteArray(R"({"code":1,"data":[{"comic_id":101,"name":null,"ori_value":"7"}]})")
            << QStringList { epoch, "", "7" };
        QTest::newRow("data not a list") << true << QByteArray(R"({"code":1,"data":{"name":"x"}})") << QStringList();
    }
    void reading()
    {
        QFETCH(bool, cast);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, row);
        const QJsonObject object = QJsonDocument::fromJson(reply).object();
        QStringList got;
        if (cast) {
            const auto records = VEXOThrowTicketLogView::parsedata(object);
            QVERIFY(records);
            for (const VEXOThrowTicketDTO& r : *records)
                got << VEXOTicketLogCell::dateText(r.create_time()) << r.comicname() << QString::number(r.ori_value());
            if (!records->isEmpty())
                QCOMPARE(records->first().comic_id(), reply.contains("\"101\"") ? QStringLiteral("101") : QString());
        } else {
            const auto records = VEXOGetTicketLogView::parsedata(object);
            QVERIFY(records);
            for (const VEXOGetTicketDTO& r : *records)
                got << VEXOTicketLogCell::dateText(r.time()) << r.comicName() << QString::number(r.ticketNum());
        }
        QCOMPARE(got, row);
        QVERIFY(!VEXOGetTicketLogView::parsedata(std::nullopt));
        QVERIFY(!VEXOThrowTicketLogView::parsedata(std::nullopt));
    }
};

QTEST_MAIN(TestTicketRecords)
#include "tst_ticketrecords.moc"
