// The rating and ticket panel against the stand-in site: the score read at
// opening and its stars, "发送" sending the lit stars (the score's or the
// reader's own), a rating added; tickets read, cast with and without a
// message (the message reaches the site decoded), refused for a reader
// without tickets; a transfer failure told; a guest sent to sign in.

#include "ComicPageFixture.h"
#include "support/Person.h"

#include "comic/VEXOYuePiaoOrGradeView.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"

#include <QPlainTextEdit>

using namespace comictest;

namespace {

constexpr int kPanelTag = 1000014;
const QString kGradePath = QStringLiteral("ios/pad/grade.php");
const QString kTicketPath = QStringLiteral("ios/pad/ticket.php");

std::optional<devsite::RequestRecord> lastRequestTo(const devsite::DevSite& site, const QString& path)
{
    std::optional<devsite::RequestRecord> found;
    for (const devsite::RequestRecord& r : site.requestLog()) {
        if (r.path == path)
            found = r;
    }
    return found;
}

} // namespace

class TestGradePanel : public QObject {
    Q_OBJECT
    Fixture m_f;
    QPointer<VEXOComicHomePageView> m_page;

    VEXOYuePiaoOrGradeView* panel()
    {
        return qobject_cast<VEXOYuePiaoOrGradeView*>(platform::viewWithTag(&m_f.root.window, kPanelTag));
    }

    // The page of a comic, its rating (or ticket) button tapped, the opening
    // answer shown.
    VEXOYuePiaoOrGradeView* open(bool grade, int comicIndex = 0)
    {
        if (!m_page)
            m_page = m_f.openPage(m_f.site->comicIds().at(comicIndex));
        if (!m_page)
            return nullptr;
        if (!person::tap(grade ? m_page->gradeButton() : m_page->yuepiaoButton()))
            return nullptr;
        VEXOYuePiaoOrGradeView* view = panel();
        if (!view)
            return nullptr;
        QSignalSpy answered(view, &VEXOYuePiaoOrGradeView::answered);
        if (!answered.wait(10000))
            return nullptr;
        return view;
    }

    // Taps the panel's right button and waits for the answer.
    bool submit(VEXOYuePiaoOrGradeView* view)
    {
        QSignalSpy answered(view, &VEXOYuePiaoOrGradeView::answered);
        if (!person::tap(view->titleBar()->cancelButton()))
            return false;
        return answered.wait(10000);
    }

private slots:
    void initTestCase() { QVERIFY(m_f.start()); }
    void cleanupTestCase() { m_f.stop(); }
    void cleanup()
    {
        dismissAlerts();
        m_f.site->clearFaults();
        delete panel();
        delete m_page;
        m_f.root.switched.clear();
        m_f.root.refurbish = false;
    }

    void starsForScore_data()
    {
        QTest::addColumn<QString>("score");
        QTest::addColumn<int>("stars");
        QTest::newRow("8.5") << QStringLiteral("8.5") << 4;
        QTest::newRow("2") << QStringLiteral("2") << 1;
        QTest::newRow("3") << QStringLiteral("3") << 2;
        QTest::newRow("5") << QStringLiteral("5") << 3;
        QTest::newRow("6.9") << QStringLiteral("6.9") << 3;
        QTest::newRow("7") << QStringLiteral("7") << 4;
        QTest::newRow("9") << QStringLiteral("9") << 5;
        QTest::newRow("10") << QStringLiteral("10") << 5;
        QTest::newRow("empty") << QString() << 1;
    }
    void starsForScore()
    {
        QFETCH(QString, score);
        QFETCH(int, stars);
        QCOMPARE(VEXOYuePiaoOrGradeView::starsForScore(score), stars);
    }

    // The opening answer shows the comic's score, its stars with their word
    // and the raters. "发送" sends the stars that are lit: the score's when
    // the reader touched none, the tapped ones otherwise; the panel closes
    // and a new one counts the reader among the raters.
    void ratingIsReadAndSent_data()
    {
        QTest::addColumn<int>("comicIndex");
        QTest::addColumn<int>("tapped"); // 0: the stars left as the score lit them
        QTest::newRow("stars untouched") << 1 << 0;
        QTest::newRow("two stars tapped") << 2 << 2;
    }
    void ratingIsReadAndSent()
    {
        QFETCH(int, comicIndex);
        QFETCH(int, tapped);
        m_f.signIn(QStringLiteral("reader"));
        VEXOYuePiaoOrGradeView* view = open(true, comicIndex);
        QVERIFY(view);
        QCOMPARE(view->geometry(), QRect(84, 362, 600, 300));
        QCOMPARE(m_page->comicYuePiaoOrGradeType(), 1);
        const std::optional<devsite::RequestRecord> get = lastRequestTo(*m_f.site, kGradePath);
        QVERIFY(get);
        QCOMPARE(get->query.value(QStringLiteral("act")), QStringLiteral("get"));
        QCOMPARE(get->query.value(QStringLiteral("grade")), QStringLiteral("0"));
        const QString score = view->scoreLabel()->text();
        QVERIFY(!score.isEmpty());
        const int stars = VEXOYuePiaoOrGradeView::starsForScore(score);
        QCOMPARE(view->starRating()->rating(), stars);
        const QStringList words { QStringLiteral("不知所云"), QStringLiteral("随便看看"), QStringLiteral("值得一看"),
            QStringLiteral("不容错过"), QStringLiteral("佳作必看") };
        QCOMPARE(view->starRating()->textLabel()->text(), words.at(stars - 1));
        const QString raters = view->ratersLabel()->text();
        QVERIFY(raters.startsWith(QStringLiteral("当前评分人数 : ")) && raters.endsWith(QStringLiteral("人")));
        const int count = raters.mid(9).chopped(1).toInt();

        if (tapped > 0) {
            QVERIFY(person::tap(view->starRating()->starButton(tapped)));
            QCOMPARE(view->starRating()->textLabel()->text(), words.at(tapped - 1));
        }
        const int sent = tapped > 0 ? tapped : stars;
        m_f.site->clearRequestLog();
        QPointer<VEXOYuePiaoOrGradeView> guarded(view);
        QVERIFY(submit(view));
        const std::optional<devsite::RequestRecord> add = lastRequestTo(*m_f.site, kGradePath);
        QVERIFY2(add, "发送 sent nothing");
        QCOMPARE(add->query.value(QStringLiteral("act")), QStringLiteral("add"));
        QCOMPARE(add->query.value(QStringLiteral("grade")), QString::number(sent));
        QCOMPARE(add->query.value(QStringLiteral("comic_id")), m_page->comicId());
        QTRY_VERIFY(!guarded);
        QVERIFY(!m_f.shell.busy);

        view = open(true, comicIndex);
        QVERIFY(view);
        QCOMPARE(view->ratersLabel()->text(), QStringLiteral("当前评分人数 : %1人").arg(count + 1));
    }

    // When the opening answer failed no star is lit: "发送" still asks the
    // site, whose refusal tells the reader to choose; the panel stays.
    void ratingWithoutStarsIsAnswered()
    {
        m_f.signIn(QStringLiteral("reader"));
        devsite::FaultRule broken;
        broken.mode = devsite::Fault::Http500;
        m_f.site->setFault(kGradePath, broken);
        VEXOYuePiaoOrGradeView* view = open(true, 3);
        QVERIFY(view);
        m_f.site->clearFaults();
        dismissAlerts();
        QCOMPARE(view->starRating()->rating(), 0);
        m_f.site->clearRequestLog();
        QVERIFY(submit(view));
        const std::optional<devsite::RequestRecord> add = lastRequestTo(*m_f.site, kGradePath);
        QVERIFY2(add, "发送 sent nothing");
        QCOMPARE(add->query.value(QStringLiteral("grade")), QStringLiteral("0"));
        QTRY_VERIFY(topAlert());
        QCOMPARE(topAlert()->message(), QStringLiteral("请选择评分"));
        QCOMPARE(topAlert()->title(), QStringLiteral("温馨提醒"));
        QVERIFY(panel() == view && !view->isClosing());
    }

    // A member's balance shows; two tickets with a message go out as
    // "cast", 2 and the message's Base64; the site lowers the balance,
    // raises the comic's count and keeps the message decoded. Without a
    // message no ticket text is sent.
    void ticketsAreCast_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("count");
        QTest::newRow("two with a message") << QStringLiteral("加油！画得真好 ^_^ & 期待下一话") << 2;
        QTest::newRow("one without") << QString() << 1;
    }
    void ticketsAreCast()
    {
        QFETCH(QString, message);
        QFETCH(int, count);
        m_f.signIn(QStringLiteral("member"));
        const QString userId = m_f.site->account(QStringLiteral("member")).userId;
        const int before = m_f.site->tickets(userId);
        QVERIFY(before >= count);
        VEXOYuePiaoOrGradeView* view = open(false, 2);
        QVERIFY(view);
        QCOMPARE(m_page->comicYuePiaoOrGradeType(), 0);
        QCOMPARE(view->balanceLabel()->text(), QStringLiteral("%1张").arg(before));
        QCOMPARE(view->yuePiaoNum(), 1);
        const int comicBefore = m_f.site->comicTickets(m_page->comicId());
        const qsizetype messagesBefore = m_f.site->ticketMessages(userId).size();

        QVERIFY(person::tap(view->ticketButton(count)));
        QCOMPARE(view->yuePiaoNum(), count);
        view->messageBox()->setPlainText(message);
        QPointer<VEXOYuePiaoOrGradeView> guarded(view);
        QVERIFY(submit(view));
        const std::optional<devsite::RequestRecord> cast = lastRequestTo(*m_f.site, kTicketPath);
        QVERIFY(cast);
        QCOMPARE(cast->form.value(QStringLiteral("act")), QStringLiteral("cast"));
        QCOMPARE(cast->form.value(QStringLiteral("ticket_num")), QString::number(count));
        QCOMPARE(cast->form.contains(QStringLiteral("ticket_content")), !message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(cast->form.value(QStringLiteral("ticket_content")), QString::fromLatin1(message.toUtf8().toBase64()));
        QTRY_VERIFY(!guarded);
        QCOMPARE(m_f.site->tickets(userId), before - count);
        QCOMPARE(m_f.site->comicTickets(m_page->comicId()), comicBefore + count);
        const QStringList messages = m_f.site->ticketMessages(userId);
        QCOMPARE(messages.size(), messagesBefore + 1);
        QCOMPARE(messages.last(), message);
    }

    // Only members have tickets: the site's refusal shows and the panel
    // stays; the VIP button opens the user panel over it.
    void readerWithoutTicketsIsRefused()
    {
        m_f.signIn(QStringLiteral("reader"));
        const QString userId = m_f.site->account(QStringLiteral("reader")).userId;
        QCOMPARE(m_f.site->tickets(userId), 0);
        VEXOYuePiaoOrGradeView* view = open(false);
        QVERIFY(view);
        QCOMPARE(view->balanceLabel()->text(), QStringLiteral("0张"));
        QVERIFY(submit(view));
        QVERIFY(topAlert());
        QCOMPARE(topAlert()->message(), QStringLiteral("只有VIP用户才拥有月票哦"));
        QCOMPARE(topAlert()->title(), QStringLiteral("温馨提醒"));
        QVERIFY(panel() == view && !view->isClosing());
        dismissAlerts();
        QVERIFY(view->vipButton()->isVisible());
        QVERIFY(person::tap(view->vipButton()));
        QCOMPARE(m_f.root.switched, QList<int> { 109 });
        QVERIFY(m_f.root.refurbish);
        QVERIFY(panel() == view);
    }

    // A transfer that fails tells the reader and keeps the panel.
    void failedTransferIsTold()
    {
        m_f.signIn(QStringLiteral("reader"));
        VEXOYuePiaoOrGradeView* view = open(true);
        QVERIFY(view);
        QVERIFY(person::tap(view->starRating()->starButton(5)));
        devsite::FaultRule reset;
        reset.mode = devsite::Fault::Reset;
        m_f.site->setFault(kGradePath, reset);
        QVERIFY(submit(view));
        QVERIFY(topAlert());
        QCOMPARE(topAlert()->message(), QStringLiteral("请求服务器失败，网络信号不是太好哟~"));
        QVERIFY(panel() == view && !view->isClosing());
        QVERIFY(!m_f.shell.busy);
    }

    // Signed out, both buttons open the user panel and no panel.
    void guestIsSentToSignIn_data()
    {
        QTest::addColumn<bool>("grade");
        QTest::newRow("rating") << true;
        QTest::newRow("tickets") << false;
    }
    void guestIsSentToSignIn()
    {
        QFETCH(bool, grade);
        m_f.signIn(QStringLiteral("reader"));
        m_page = m_f.openPage(m_f.site->comicIds().at(0));
        QVERIFY(m_page);
        m_f.signOut();
        QVERIFY(person::tap(grade ? m_page->gradeButton() : m_page->yuepiaoButton()));
        QCOMPARE(m_f.root.switched, QList<int> { 109 });
        QVERIFY(!panel());
        QCOMPARE(m_f.user().userViewJumpType(), 1);
    }

    // The ticket panel stands higher than the rating panel in landscape.
    void landscapeFrames_data()
    {
        QTest::addColumn<bool>("grade");
        QTest::addColumn<QRect>("frame");
        QTest::newRow("rating") << true << QRect(212, 234, 600, 300);
        QTest::newRow("tickets") << false << QRect(212, 54, 600, 300);
    }
    void landscapeFrames()
    {
        QFETCH(bool, grade);
        QFETCH(QRect, frame);
        m_f.signIn(QStringLiteral("member"));
        m_f.root.window.resize(1024, 768);
        m_page = m_f.openPage(m_f.site->comicIds().at(0), 3);
        QVERIFY(m_page);
        VEXOYuePiaoOrGradeView* view = open(grade);
        m_f.root.window.resize(768, 1024);
        QVERIFY(view);
        QCOMPARE(view->geometry(), frame);
    }
};

QTEST_MAIN(TestGradePanel)
#include "tst_gradepanel.moc"
