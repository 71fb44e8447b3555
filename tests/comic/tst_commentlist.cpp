// The comment list of a comic page against the stand-in site: opened by the
// page's comment button, pages appended by pull-up and replaced by
// pull-down, a failed page asked again, a reload that drops the next page on
// its way, the stop at the last page and the closes; the rows' texts, marks
// and heights; rows of hostile text; the reply reading. A person's taps and
// drags go through the window.

#include "ComicPageFixture.h"
#include "support/TestWaits.h"
#include "support/Person.h"
#include "support/TransferDeadline.h"

#include "comic/VEXOCommentText.h"
#include "comic/VEXOCommentaryCell.h"
#include "comic/VEXOCommentaryReplyDetailView.h"
#include "comic/VEXOCommentaryView.h"
#include "common/VEXONetWorkNoLinking.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimeZone>

#include <optional>

using namespace comictest;

namespace {

constexpr int kListTag = 4000000;
constexpr int kMaskTag = 5000008;
constexpr int kMaskButtonTag = 5000009;
constexpr int kThreadTag = 40000000;
const QString kListPath = QStringLiteral("ios/pad/comment_list.php");
const QString kServerFailure = QStringLiteral("请求服务器失败，网络信号不是太好哟~");

// The notice on `view` that says `text`, while it shows.
platform::ProgressHUD* noticeSaying(QWidget* view, const QString& text)
{
    for (platform::ProgressHUD* hud : view->findChildren<platform::ProgressHUD*>(Qt::FindDirectChildrenOnly)) {
        if (hud->labelText() == text && hud->isVisible())
            return hud;
    }
    return nullptr;
}

// The failure line shown on the list, if any.
VEXONetWorkNoLinking* failureLine(QWidget* view)
{
    for (VEXONetWorkNoLinking* line : view->findChildren<VEXONetWorkNoLinking*>()) {
        if (line->isVisible())
            return line;
    }
    return nullptr;
}

QStringList pagesAsked(const devsite::DevSite& site)
{
    QStringList pages;
    for (const devsite::RequestRecord& r : site.requestLog()) {
        if (r.path == kListPath)
            pages << r.query.value(QStringLiteral("page"));
    }
    return pages;
}

void drag(platform::TableView* table, int fromY, const QList<int>& throughY)
{
    if (!person::press(table, QPoint(200, fromY)))
        return;
    for (int y : throughY)
        person::moveTo(table, QPoint(200, y));
    QTest::qWait(130); // let go without speed
    person::release(table, QPoint(200, throughY.last()));
}

void pullDown(platform::TableView* table)
{
    table->setContentOffset(QPointF(0, 0));
    drag(table, 50, { 150, 250, 350 });
}

void pullUp(platform::TableView* table)
{
    const qreal end = qMax<qreal>(0, table->contentSize().height() - table->height());
    table->setContentOffset(QPointF(0, end));
    const int bottom = table->height() - 20;
    drag(table, bottom, { bottom - 100, bottom - 200, bottom - 300 });
}

QJsonObject commentJson(const QJsonValue& nickname, const QJsonValue& level, const QJsonArray& replies)
{
    return QJsonObject {
        { QStringLiteral("comment_id"), QStringLiteral("7") },
        { QStringLiteral("face"), QStringLiteral("http://127.0.0.1:1/f.png") },
        { QStringLiteral("content_filter"), QStringLiteral("好看") },
        { QStringLiteral("nickname"), nickname },
        { QStringLiteral("create_time"), 1000 },
        { QStringLiteral("reply"), replies },
        { QStringLiteral("total_reply"), QStringLiteral("3") },
        { QStringLiteral("floor"), 2 },
        { QStringLiteral("group_user"), 1 },
        { QStringLiteral("level"), level },
        { QStringLiteral("sex"), QStringLiteral("1") },
    };
}

VEXOCommentReplyInfoDTO reply(const QString& nickname, const QString& text, int group)
{
    VEXOCommentReplyInfoDTO r;
    r.setReplyNickname(nickname);
    r.setReplyContent(text);
    r.setReplyGroup_user(group);
    r.setReplyLevel(2);
    r.setReplyCreate_time(QDateTime::currentDateTimeUtc().addSecs(-120));
    return r;
}

VEXOCommentDetailInfoDTO comment(int group, const QList<VEXOCommentReplyInfoDTO>& replies, const QString& text)
{
    VEXOCommentDetailInfoDTO c;
    c.setCommentNickname(QStringLiteral("读者甲"));
    c.setCommentContent_filter(text);
    c.setCommentGroup_user(group);
    c.setCommentLevel(3);
    c.setCommentTotal_reply(int(replies.size()));
    c.setCommentReply(replies);
    c.setCommentCreate_time(QDateTime::currentDateTimeUtc().addSecs(-5 * 60 - 30));
    return c;
}

template <typename T>
T* child(QWidget* in, int tag)
{
    return qobject_cast<T*>(platform::viewWithTag(in, tag));
}

} // namespace

class TestCommentList : public QObject {
    Q_OBJECT
    Fixture m_f;
    QPointer<VEXOComicHomePageView> m_page;

    QWidget* rootView() { return &m_f.root.window; }
    VEXOCommentaryView* list() { return qobject_cast<VEXOCommentaryView*>(platform::viewWithTag(rootView(), kListTag)); }
    // The reply thread on screen, if any.
    VEXOCommentaryReplyDetailView* shownThread()
    {
        return qobject_cast<VEXOCommentaryReplyDetailView*>(platform::viewWithTag(rootView(), kThreadTag));
    }

    // The first row whose comment has replies; -1 when none has.
    static int firstRowWithReplies(VEXOCommentaryView* view)
    {
        for (int i = 0; i < view->commentList().size(); ++i) {
            if (view->commentList().at(i).commentTotal_reply() > 0)
                return i;
        }
        return -1;
    }

    // Scrolls the row into view and taps it as a finger would; false (and
    // the test failed) when it cannot.
    static bool tapRow(platform::TableView* table, int row)
    {
        const QRectF r = table->rectForRowAtIndexPath(platform::IndexPath(0, row));
        table->setContentOffset(QPointF(0, qMin(r.top(), qMax<qreal>(0, table->contentSize().height() - table->height()))));
        platform::TableViewCell* cell = table->cellForRowAtIndexPath(platform::IndexPath(0, row));
        if (!cell) {
            QTest::qFail("the row has no cell", __FILE__, __LINE__);
            return false;
        }
        return person::tapAt(cell->contentView(), QPoint(300, 8));
    }

    // The page of the comic with three pages of comments (or of another),
    // its list opened by the comment button and its first page shown.
    VEXOCommentaryView* openList(int orientation = 1, QString comicId = QString())
    {
        if (comicId.isEmpty())
            comicId = m_f.site->comicIds().at(0);
        // The device turned: the screen is as wide as the orientation says.
        rootView()->resize(orientation == 1 ? QSize(768, 1024) : QSize(1024, 768));
        m_page = m_f.openPage(comicId, orientation);
        if (!m_page)
            return nullptr;
        m_f.site->clearRequestLog();
        if (!person::tap(m_page->pinglunButton()))
            return nullptr;
        VEXOCommentaryView* view = list();
        if (!view || !QTest::qWaitFor([view] { return firstPageEnded(view); }, testsupport::waitMs(10000)))
            return nullptr;
        return view;
    }

    // Whether the list's first page has ended: its record came, or its
    // failure stands in the rows' place. A list the finger's tap made is
    // looked at, not listened to: its page may end before the tap returns.
    static bool firstPageEnded(VEXOCommentaryView* view)
    {
        return view->commentInfo().has_value() || failureLine(view);
    }

    // Watches the list for the end of the page an act asks for (or of its
    // request, without one). Made before the act: a page that needs no
    // request (past the last one) or fails at once can end while the
    // finger is still lifting.
    class PageEnd {
    public:
        explicit PageEnd(VEXOCommentaryView* view) : m_finished(view, &VEXOCommentaryView::pageFinished) {}
        bool wait() { return !m_finished.isEmpty() || m_finished.wait(testsupport::waitMs(10000)); }

    private:
        QSignalSpy m_finished;
    };

private slots:
    void initTestCase() { QVERIFY(m_f.start()); }
    void cleanupTestCase() { m_f.stop(); }
    void cleanup()
    {
        dismissAlerts();
        delete platform::viewWithTag(rootView(), kThreadTag);
        delete platform::viewWithTag(rootView(), 50000008);
        m_f.site->clearFaults();
        delete list();
        delete platform::viewWithTag(rootView(), kMaskTag);
        delete m_page;
    }

    void timeAgo_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(0) << QStringLiteral("0秒前");
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("59秒前");
        QTest::newRow("60 s") << qint64(60) << QStringLiteral("1分钟前");
        QTest::newRow("3599 s") << qint64(3599) << QStringLiteral("59分钟前");
        QTest::newRow("3600 s") << qint64(3600) << QStringLiteral("1小时前");
        QTest::newRow("86399 s") << qint64(86399) << QStringLiteral("23小时前");
        QTest::newRow("86400 s") << qint64(86400) << QStringLiteral("1天前");
        QTest::newRow("604799 s") << qint64(604799) << QStringLiteral("6天前");
        QTest::newRow("604800 s") << qint64(604800) << QStringLiteral("1周前");
        QTest::newRow("2591999 s") << qint64(2591999) << QStringLiteral("4周前");
        QTest::newRow("2592000 s") << qint64(2592000) << QStringLiteral("1月前");
        QTest::newRow("31535999 s") << qint64(31535999) << QStringLiteral("12月前");
        QTest::newRow("31536000 s") << qint64(31536000) << QStringLiteral("1年前");
        QTest::newRow("94607999 s") << qint64(94607999) << QStringLiteral("2年前");
        QTest::newRow("94608000 s") << qint64(94608000) << QStringLiteral("long ago");
        QTest::newRow("one second ahead") << qint64(-1) << QStringLiteral("刚刚");
        QTest::newRow("years ahead") << qint64(-94608000) << QStringLiteral("刚刚");
    }
    void timeAgo()
    {
        QFETCH(qint64, age);
        QFETCH(QString, text);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        const QDateTime created = now.addSecs(-age);
        if (text == QStringLiteral("long ago"))
            text = QStringLiteral("很久以前 ") + created.toLocalTime().toString(QStringLiteral("yyyy/MM/dd"));
        QCOMPARE(VEXOCommentText::timeAgo(created, now), text);
    }

    void levelMark_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("image");
        QTest::newRow("no group") << 0 << 3 << QString();
        QTest::newRow("member level 3") << 1 << 3 << QStringLiteral("vip3.png");
        QTest::newRow("member level 0") << 1 << 0 << QStringLiteral("vip6.png");
        QTest::newRow("member level 7") << 1 << 7 << QStringLiteral("vip6.png");
        QTest::newRow("other group level 5") << 2 << 5 << QStringLiteral("grayvip5.png");
        QTest::newRow("other group level 9") << 3 << 9 << QStringLiteral("grayvip6.png");
    }
    void levelMark()
    {
        QFETCH(int, group);
        QFETCH(int, level);
        QFETCH(QString, image);
        QCOMPARE(VEXOCommentText::levelMarkImage(group, level), image);
    }

    // Loose reply types read as the list expects them.
    void replyReading()
    {
        const QJsonArray replies { commentJson(QJsonValue(), QJsonObject { { QStringLiteral("level"), 4 } }, {}),
            commentJson(QStringLiteral("乙"), 5, {}) };
        const QJsonObject reply {
            { QStringLiteral("thread_id"), QStringLiteral("t9") },
            { QStringLiteral("object_id"), 12 },
            { QStringLiteral("total_comment"), QStringLiteral("31") },
            { QStringLiteral("pages"), QJsonObject { { QStringLiteral("total_page"), 4 } } },
            { QStringLiteral("data"),
                QJsonArray { commentJson(QString(), QJsonObject { { QStringLiteral("level"), 2 } }, replies),
                    commentJson(7, QStringLiteral("x"), {}) } },
        };
        const std::optional<VEXOCommentInfoDTO> page = VEXOCommentaryView::parseData(reply);
        QVERIFY(page);
        QCOMPARE(page->commentThread_id(), QStringLiteral("t9"));
        QCOMPARE(page->commentObject_id(), QString());
        QCOMPARE(page->commentTotal(), 31);
        QCOMPARE(page->commentTotal_page(), 4);
        QCOMPARE(page->commentData().size(), 2);
        const VEXOCommentDetailInfoDTO first = page->commentData().at(0);
        QCOMPARE(first.commentNickname(), QStringLiteral("游客"));
        QCOMPARE(first.commentLevel(), 2);
        QCOMPARE(first.commentTotal_reply(), 3);
        QCOMPARE(first.commentCreate_time().toSecsSinceEpoch(), qint64(1000));
        QCOMPARE(first.commentReply().size(), 2);
        QCOMPARE(first.commentReply().at(0).replyNickname(), QStringLiteral("游客"));
        QCOMPARE(first.commentReply().at(0).replyLevel(), 4);
        QCOMPARE(first.commentReply().at(1).replyNickname(), QStringLiteral("乙"));
        QCOMPARE(first.commentReply().at(1).replyLevel(), 0); // "level" not an object
        QCOMPARE(page->commentData().at(1).commentNickname(), QStringLiteral("游客")); // a number
        QCOMPARE(page->commentData().at(1).commentLevel(), 0);

        // No object: nothing; "data" not an array: a page without comments.
        QVERIFY(!VEXOCommentaryView::parseData(std::nullopt));
        const std::optional<VEXOCommentInfoDTO> bare = VEXOCommentaryView::parseData(
            QJsonObject { { QStringLiteral("data"), QStringLiteral("none") }, { QStringLiteral("pages"), 3 } });
        QVERIFY(bare);
        QVERIFY(bare->commentData().isEmpty());
        QCOMPARE(bare->commentTotal_page(), 0);
    }

    // The row shows what its height counts: no block without replies, one
    // reply without divider, two with it; the time follows the mark.
    void rowLayout_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("replyCount");
        QTest::newRow("no mark, no replies") << 0 << 0;
        QTest::newRow("member, one reply") << 1 << 1;
        QTest::newRow("other group, two replies") << 2 << 2;
        QTest::newRow("member, three replies") << 1 << 3;
    }
    void rowLayout()
    {
        QFETCH(int, group);
        QFETCH(int, replyCount);
        QList<VEXOCommentReplyInfoDTO> replies;
        for (int i = 0; i < replyCount; ++i)
            replies << reply(QStringLiteral("回复者%1").arg(i), QString(60 * (i + 1), QChar(0x597D)), i % 2);
        const VEXOCommentDetailInfoDTO c = comment(group, replies, QString(120, QChar(0x8BC4)));
        VEXOCommentaryCell cell;
        const int height = VEXOCommentaryCell::rowHeight(c);
        cell.resize(662, height);
        cell.setComment(c, 726, 662);

        auto* nickname = child<platform::Label>(&cell, 3336);
        auto* mark = child<platform::ImageView>(&cell, 3335);
        auto* time = child<platform::Label>(&cell, 3337);
        auto* text = child<platform::Label>(&cell, 3338);
        auto* count = child<platform::Label>(&cell, 3339);
        auto* block = child<platform::ImageView>(&cell, 3341);
        QVERIFY(nickname && mark && time && text && count && block);
        QCOMPARE(nickname->geometry().topLeft(), QPoint(89, 20));
        QCOMPARE(mark->isHidden(), group == 0);
        if (group == 0)
            QCOMPARE(time->x(), nickname->geometry().right() + 1 + 10);
        else
            QCOMPARE(time->x(), mark->geometry().right() + 1 + (group == 1 ? 20 : 15));
        // Made five and a half minutes ago: the text stays the same however
        // slowly a loaded machine runs the test.
        QCOMPARE(time->text(), QStringLiteral("5分钟前"));
        QCOMPARE(count->text(), QStringLiteral("回复（%1）").arg(replyCount));
        QCOMPARE(child<QWidget>(&cell, 3340)->geometry(), QRect(611, 20, 50, 25));
        // Every text fits its label: nothing is cut.
        for (platform::Label* l : { nickname, text, count })
            QCOMPARE(l->visibleLines().join(QString()), l->text());

        QCOMPARE(block->isHidden(), replyCount == 0);
        // The row ends 30 points below what it shows last (20 under a short
        // comment, whose reply count sits below the face).
        const QWidget* lowest = replyCount == 0 ? static_cast<QWidget*>(count) : block;
        QCOMPARE(height - (lowest->geometry().bottom() + 1), nickname->height() + text->height() + 30 > 74 ? 30 : 20);
        if (replyCount > 0) {
            auto* firstText = child<platform::Label>(block, 3345);
            QCOMPARE(firstText->visibleLines().join(QString()), firstText->text());
            const bool two = replyCount >= 2;
            QCOMPARE(child<QWidget>(block, 3351)->isHidden(), !two);
            QCOMPARE(child<QWidget>(block, 3350)->isHidden(), !two);
            const QWidget* last = two ? child<QWidget>(block, 3350) : firstText;
            // The block ends 20 points below the last reply it shows.
            QCOMPARE(block->height() - (last->geometry().bottom() + 1), 20);
            if (two)
                QCOMPARE(child<platform::Label>(block, 3347)->text(), QStringLiteral("回复者1"));
        }
        QCOMPARE(child<QWidget>(&cell, 3346)->geometry(), QRect(0, height - 1, 662, 1));
    }

    // The comment button lays the mask and the list over the root view; the
    // list asks for page 1 of the comic's thread and shows its rows.
    void opensFromTheCommentButton_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("portrait") << 1;
        QTest::newRow("landscape") << 3;
    }
    void opensFromTheCommentButton()
    {
        QFETCH(int, orientation);
        VEXOCommentaryView* view = openList(orientation);
        QVERIFY(view);
        const bool portrait = orientation == 1;
        QTRY_COMPARE(view->geometry(),
            portrait ? QRect(42, 0, 726, 1024) : QRect(298, 0, m_page->width() + 65, 768));
        QCOMPARE(view->geometry().right() + 1, portrait ? 768 : 1024);
        QWidget* mask = platform::viewWithTag(rootView(), kMaskTag);
        QVERIFY(mask);
        QCOMPARE(mask->geometry(), QRect(0, 0, portrait ? 768 : 1024, portrait ? 1024 : 768));

        const QList<devsite::RequestRecord> log = m_f.site->requestLog();
        QCOMPARE(pagesAsked(*m_f.site), QStringList { QStringLiteral("1") });
        const devsite::ComicRef comic = *m_f.site->comic(m_f.site->comicIds().at(0));
        for (const devsite::RequestRecord& r : log) {
            if (r.path == kListPath) {
                QCOMPARE(r.query.value(QStringLiteral("thread_id")), comic.threadId);
                QCOMPARE(r.query.value(QStringLiteral("object_id")), comic.comicId);
            }
        }
        QCOMPARE(view->commentList().size(), 10);
        QCOMPARE(view->commentInfo()->commentTotal_page(), 3);
        QCOMPARE(view->tableView()->numberOfRowsInSection(0), 10);
        QVERIFY(view->pullUpRefreshView());
        QCOMPARE(child<QWidget>(view, 4050304)->isVisible(), true);
    }

    // Pull-ups append pages 2 and 3, stop at the last page, and a pull-down
    // shows page 1 alone, after which the next pull-up asks for page 2.
    void pagesByPulls()
    {
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view->tableView()));
        const QString firstId = view->commentList().first().comment_id();

        PageEnd second(view);
        pullUp(view->tableView());
        QVERIFY(view->isPullUpRefresh());
        QVERIFY(second.wait());
        QCOMPARE(view->commentList().size(), 20);
        QCOMPARE(view->requestDataInt(), 2);
        PageEnd third(view);
        pullUp(view->tableView());
        QVERIFY(third.wait());
        QCOMPARE(view->commentList().size(), 24);
        QCOMPARE(view->requestDataInt(), 3);
        QCOMPARE(view->commentList().first().comment_id(), firstId);
        QVERIFY(!view->isPullUpRefresh());

        // Past the last page: nothing asked, the loading state ends.
        PageEnd none(view);
        pullUp(view->tableView());
        QVERIFY(none.wait());
        QCOMPARE(pagesAsked(*m_f.site), (QStringList { "1", "2", "3" }));
        QCOMPARE(view->commentList().size(), 24);
        QVERIFY(!view->isPullUpRefresh());
        QCOMPARE(view->pullUpRefreshView()->state(), LumRefreshNormal);

        PageEnd first(view);
        pullDown(view->tableView());
        QVERIFY(view->isPullDownRefresh());
        QVERIFY(first.wait());
        QCOMPARE(view->commentList().size(), 10);
        QCOMPARE(view->requestDataInt(), 1);
        QVERIFY(!view->isPullDownRefresh());
        QCOMPARE(view->pullDownRefreshView()->state(), LumRefreshNormal);
        PageEnd secondAgain(view);
        view->requestNextPageData();
        QVERIFY(secondAgain.wait());
        QCOMPARE(pagesAsked(*m_f.site).last(), QStringLiteral("2"));
        QCOMPARE(view->commentList().size(), 20);
    }

    // A page that fails to arrive is asked again by the next pull-up; the
    // failure ends the loading state and keeps the rows.
    void failedPageIsAskedAgain_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("server error") << int(devsite::Fault::Http500);
        QTest::newRow("not json") << int(devsite::Fault::NotJson);
        // Comments that come as no list: the server's failure, not an
        // empty page that moves the counter on.
        QTest::newRow("wrong shape") << int(devsite::Fault::WrongShape);
        QTest::newRow("cut-off json") << int(devsite::Fault::Truncated);
    }
    void failedPageIsAskedAgain()
    {
        QFETCH(int, fault);
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view->tableView()));
        devsite::FaultRule rule;
        rule.mode = devsite::Fault(fault);
        rule.count = 1;
        m_f.site->setFault(kListPath, rule);
        PageEnd failed(view);
        pullUp(view->tableView());
        QVERIFY(failed.wait());
        QCOMPARE(view->commentList().size(), 10);
        QCOMPARE(view->requestDataInt(), 1);
        QVERIFY(!view->isPullUpRefresh());
        QCOMPARE(view->pullUpRefreshView()->state(), LumRefreshNormal);
        // Said in words over the rows, which stay where a finger reaches
        // them; no retry line covers them.
        QVERIFY(noticeSaying(view, kServerFailure));
        QVERIFY(!failureLine(view));

        PageEnd again(view);
        pullUp(view->tableView());
        QVERIFY(again.wait());
        QCOMPARE(pagesAsked(*m_f.site), (QStringList { "1", "2", "2" }));
        QCOMPARE(view->commentList().size(), 20);
        QCOMPARE(view->requestDataInt(), 2);
    }

    // A first page that cannot be had, however the site fails, is never a
    // blank panel under the write bar: the failure line stands where the
    // rows would be, and a tap on it asks again.
    void failedFirstPageSaysSo_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("amount");
        QTest::newRow("server error") << 1 << int(devsite::Fault::Http500) << 1;
        QTest::newRow("server error, landscape") << 3 << int(devsite::Fault::Http500) << 1;
        QTest::newRow("html page") << 1 << int(devsite::Fault::NotJson) << 1;
        QTest::newRow("connection reset") << 1 << int(devsite::Fault::Reset) << 1;
        QTest::newRow("cut-off json") << 1 << int(devsite::Fault::Truncated) << 1;
        QTest::newRow("wrong shape") << 1 << int(devsite::Fault::WrongShape) << 1;
        QTest::newRow("array root") << 1 << int(devsite::Fault::ArrayRoot) << 1;
        QTest::newRow("body past the cap") << 1 << int(devsite::Fault::LargeBody) << 6;
        QTest::newRow("drip past the deadline") << 3 << int(devsite::Fault::Drip) << 40;
    }
    void failedFirstPageSaysSo()
    {
        QFETCH(int, orientation);
        QFETCH(int, fault);
        QFETCH(int, amount);
        // A drip ends within a second here instead of a minute.
        std::optional<testsupport::DeadlineOverride> deadline;
        if (devsite::Fault(fault) == devsite::Fault::Drip)
            deadline.emplace(800);
        VEXONetWorkNoLinking::setNetworkProbe([] { return true; });
        const auto restoreProbe = qScopeGuard([] { VEXONetWorkNoLinking::setNetworkProbe({}); });
        devsite::FaultRule rule;
        rule.mode = devsite::Fault(fault);
        rule.amount = amount;
        m_f.site->setFault(kListPath, rule);

        VEXOCommentaryView* view = openList(orientation);
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view->tableView()));
        QVERIFY(view->commentList().isEmpty());
        QPointer<VEXONetWorkNoLinking> failure = failureLine(view);
        QVERIFY(failure);
        QCOMPARE(failure->contextLabel()->text(), kServerFailure);
        QCOMPARE(person::whyNotReachable(failure), QString());
        // It takes the rows' place, under the bar with its write button.
        QCOMPARE(failure->geometry(), view->tableView()->geometry());
        QCOMPARE(person::whyNotReachable(view->writeButton()), QString());
        // Nothing else on top of it once the wait has gone.
        QTRY_VERIFY(!platform::ProgressHUD::HUDForView(view));

        m_f.site->clearFaults();
        deadline.reset();
        PageEnd reload(view);
        PERSON_TAP(failure);
        QVERIFY(reload.wait());
        QCOMPARE(view->commentList().size(), 10);
        QTRY_VERIFY(!failure);
        QVERIFY(!failureLine(view));
        QCOMPARE(pagesAsked(*m_f.site).last(), QStringLiteral("1"));
    }

    // A reload while the next page is on its way, scheduled or sent, leaves
    // page 1 alone on the list.
    void reloadDropsTheNextPage()
    {
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        // Scheduled: the delayed call goes with the reload.
        PageEnd scheduled(view);
        view->requestNextPageData();
        view->beginRequestData();
        QVERIFY(scheduled.wait());
        QCOMPARE(view->commentList().size(), 10);

        // Sent and slow: its answer is dropped.
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 400;
        slow.count = 1;
        m_f.site->setFault(kListPath, slow);
        view->requestNextPageData();
        QTRY_VERIFY_WITH_TIMEOUT(pagesAsked(*m_f.site).contains(QStringLiteral("2")), 5000);
        PageEnd sent(view);
        view->beginRequestData();
        QVERIFY(sent.wait());
        QCOMPARE(view->commentList().size(), 10);
        QCOMPARE(view->requestDataInt(), 1);
        // The slow page is answered by the site within the wait; the list
        // hears nothing of it.
        QSignalSpy late(view, &VEXOCommentaryView::pageFinished);
        QVERIFY(!late.wait(testsupport::waitMs(800)));
        QCOMPARE(view->commentList().size(), 10);
    }

    // A slow site: the list and a reply thread each say they are loading
    // (a spinner with its text, on top) from the moment they ask until
    // their answer, instead of an empty panel.
    void slowAnswersSayTheyAreLoading()
    {
        auto whyNotLoading = [](QWidget* panel, const QString& text) -> QString {
            platform::ProgressHUD* mark = platform::ProgressHUD::HUDForView(panel);
            if (!mark || mark->mode() != platform::ProgressHUD::Mode::Indeterminate)
                return QStringLiteral("no spinner on the panel");
            if (mark->labelText() != text)
                return QStringLiteral("the mark says ") + mark->labelText();
            return person::whyNotReachable(mark, mark->boxRect().center());
        };
        const QString comicId = m_f.site->comicIds().at(0);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        m_f.site->setFault(QStringLiteral("ios/pad/comment_list.php"), { devsite::Fault::Delay, 1500, 1 });
        QVERIFY(person::tap(m_page->pinglunButton()));
        VEXOCommentaryView* view = list();
        QVERIFY(view);
        QTRY_COMPARE(whyNotLoading(view, QStringLiteral("正在加载...")), QString());
        QVERIFY(view->commentList().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(firstPageEnded(view), 10000);
        QVERIFY(!platform::ProgressHUD::HUDForView(view));
        QVERIFY(!view->commentList().isEmpty());

        const int with = firstRowWithReplies(view);
        QVERIFY(with >= 0);
        QVERIFY(QTest::qWaitForWindowExposed(view->tableView()));
        m_f.site->setFault(QStringLiteral("v3/app/ios/pad/comment/replylist"), { devsite::Fault::Delay, 1500, 1 });
        QVERIFY(tapRow(view->tableView(), with));
        QPointer<VEXOCommentaryReplyDetailView> thread = shownThread();
        QVERIFY(thread);
        QSignalSpy done(thread.data(), &VEXOCommentaryReplyDetailView::repliesFinished);
        QTRY_COMPARE(whyNotLoading(thread, QStringLiteral("加载中...")), QString());
        QVERIFY(done.wait(testsupport::waitMs(10000)));
        QVERIFY(!platform::ProgressHUD::HUDForView(thread));
        QVERIFY(!thread->showReplyList().isEmpty());
    }

    // A tap on a row with replies opens its thread over a dark mask with the
    // server's replies under the comment; a row without replies opens
    // nothing; a mask tap and a swipe together close the thread once.
    void replyThread()
    {
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view->tableView()));
        platform::TableView* table = view->tableView();
        int with = -1;
        int without = -1;
        for (int i = 0; i < view->commentList().size(); ++i) {
            if (view->commentList().at(i).commentTotal_reply() > 0 && with < 0)
                with = i;
            if (view->commentList().at(i).commentTotal_reply() == 0 && without < 0)
                without = i;
        }
        QVERIFY(with >= 0);
        if (without >= 0) {
            QVERIFY(tapRow(table, without));
            QVERIFY(!shownThread());
        }
        m_f.site->clearRequestLog();
        QVERIFY(tapRow(table, with));
        QPointer<VEXOCommentaryReplyDetailView> thread = shownThread();
        QVERIFY(thread);
        QSignalSpy done(thread.data(), &VEXOCommentaryReplyDetailView::repliesFinished);
        QVERIFY(done.wait(testsupport::waitMs(10000)));
        const VEXOCommentDetailInfoDTO comment = view->commentList().at(with);
        QCOMPARE(thread->commentDetail().comment_id(), comment.comment_id());
        QCOMPARE(thread->showReplyList().size(), qMin(comment.commentTotal_reply(), 30));
        QCOMPARE(thread->geometry(), QRect(107, 0, 661, 1024));
        QVERIFY(thread->showReplyTableView()->tableHeaderView());
        bool asked = false;
        for (const devsite::RequestRecord& r : m_f.site->requestLog()) {
            if (r.path == QStringLiteral("v3/app/ios/pad/comment/replylist")) {
                asked = true;
                QCOMPARE(r.query.value(QStringLiteral("comment_id")), comment.comment_id());
                QCOMPARE(r.query.value(QStringLiteral("thread_id")), view->commentInfo()->commentThread_id());
            }
        }
        QVERIFY(asked);
        QPointer<QWidget> mask = platform::viewWithTag(rootView(), 50000008);
        QVERIFY(mask);
        thread->animateCloseView();
        // The finger comes down on the mask while the thread slides out.
        QVERIFY(person::press(child<QPushButton>(mask, 50000009), QPoint(20, 20)));
        QTRY_VERIFY(!thread);
        QTRY_VERIFY(!mask);
        person::release(rootView(), QPoint(20, 20));
        QCOMPARE(list(), view);
        QCOMPARE(view->commentList().size(), 10);
    }

    // Rows whose text is very long, has many line breaks, carries markup or
    // control characters: each shows its own text as plain text from its
    // first line, cut by its frame (its last line ends with "..."), the
    // breaks as one empty line, and the rows after them stay on the list.
    void hostileRows()
    {
        const QString comicId = m_f.site->comicIds().at(1);
        const QString writer = m_f.site->account(QStringLiteral("reader")).userId;
        const QString before = QStringLiteral("在它们之前的评论");
        QVERIFY(!m_f.site->postComment(comicId, writer, before).isEmpty());
        const QString longText = QStringLiteral("这是一条非常长的评论，").repeated(6000) + QStringLiteral("结尾");
        const QString manyBreaks = QStringLiteral("第一行") + QStringLiteral("\n").repeated(4000) + QStringLiteral("最后一行");
        const QString markup = QStringLiteral("<b>粗体</b><img src='http://127.0.0.1:1/x.png'><a href='x'>链接</a>"
                                              "<table><tr><td>格</td></tr></table>&lt;&amp;<br><h1>大标题</h1>");
        const QString control = QStringLiteral("开头") + QChar(0) + QStringLiteral("中间\x01\x07\x1b[31m红\r\n第二行\t制表")
            + QChar(0x202E) + QStringLiteral("反向") + QChar(0x2028) + QStringLiteral("行") + QChar(0xFEFF)
            + QStringLiteral("尾");
        const QString controlShown = QStringLiteral("开头中间[31m红\n第二行 制表反向\n行尾");
        // Newest first on the list.
        const QList<QPair<QString, QString>> hostile { { control, controlShown }, { markup, markup },
            { manyBreaks, QStringLiteral("第一行\n\n最后一行") }, { longText, longText } };
        for (auto it = hostile.crbegin(); it != hostile.crend(); ++it)
            QVERIFY(!m_f.site->postComment(comicId, writer, it->first).isEmpty());

        VEXOCommentaryView* view = openList(1, comicId);
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view->tableView()));
        platform::TableView* table = view->tableView();
        QCOMPARE(table->numberOfRowsInSection(0), int(view->commentList().size()));
        QVERIFY(view->commentList().size() >= 5);
        for (int row = 0; row < int(hostile.size()); ++row) {
            const QString shown = hostile.at(row).second;
            table->scrollToRowAtIndexPath(platform::IndexPath(0, row), platform::TableView::ScrollPosition::Top, false);
            auto* cell = qobject_cast<VEXOCommentaryCell*>(table->cellForRowAtIndexPath(platform::IndexPath(0, row)));
            QVERIFY(cell);
            auto* text = child<platform::Label>(cell, 3338);
            QCOMPARE(text->textFormat(), Qt::PlainText);
            QCOMPARE(text->text(), shown);
            // Its lines lie within its frame and begin where the text begins.
            const QStringList lines = text->visibleLines();
            QVERIFY(!lines.isEmpty());
            const int lineHeight = QFontMetrics(text->font()).height();
            QVERIFY2(lines.size() * (lineHeight - 2) <= text->height(), qPrintable(QString::number(lines.size())));
            QVERIFY2(shown.startsWith(lines.first()), qPrintable(lines.first()));
            const auto letters = [](QString t) {
                t.remove(QRegularExpression(QStringLiteral("\\s")));
                return t.size();
            };
            const bool cut = letters(lines.join(QString())) < letters(shown);
            if (cut)
                QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.last()));
            QCOMPARE(cut, row == 3);
            // The row holds its text and the reply count under it.
            QVERIFY(text->geometry().bottom() < child<QWidget>(cell, 3339)->y());
            QVERIFY(child<QWidget>(cell, 3339)->geometry().bottom() < cell->height());
            // A person sees the first line: the strip under the nickname is
            // not blank.
            const QImage strip = text->grab(QRect(0, 0, text->width(), qMin(text->height(), lineHeight))).toImage();
            bool inked = false;
            for (int y = 0; y < strip.height() && !inked; ++y) {
                for (int x = 0; x < strip.width() && !inked; ++x)
                    inked = qGray(strip.pixel(x, y)) < 200 && qAlpha(strip.pixel(x, y)) > 0;
            }
            QVERIFY2(inked, qPrintable(QStringLiteral("row %1 shows nothing at its top").arg(row)));
        }
        // The rows after them stay: the comment before them is there, shown.
        const int last = int(view->commentList().size()) - 1;
        int beforeRow = -1;
        for (int row = 0; row <= last; ++row) {
            if (view->commentList().at(row).commentContent_filter() == before)
                beforeRow = row;
        }
        QCOMPARE(beforeRow, int(hostile.size()));
        for (int row = beforeRow; row <= last; ++row) {
            table->scrollToRowAtIndexPath(platform::IndexPath(0, row), platform::TableView::ScrollPosition::Top, false);
            auto* cell = qobject_cast<VEXOCommentaryCell*>(table->cellForRowAtIndexPath(platform::IndexPath(0, row)));
            QVERIFY(cell && cell->isVisible());
            QCOMPARE(child<platform::Label>(cell, 3338)->text(), view->commentList().at(row).commentContent_filter());
        }
    }

    // A comment and replies made of line breaks, with text or without: the
    // blank lines at their ends go and a run of them becomes one empty line,
    // in the row, its inline replies and the reply thread, so that no bubble
    // grows into thousands of points of nothing.
    void blankLinesCollapse()
    {
        const QString comicId = m_f.site->comicIds().at(2);
        const QString writer = m_f.site->account(QStringLiteral("reader")).userId;
        const QString breaks = QStringLiteral("\n").repeated(2000);
        const QString commentId = m_f.site->postComment(comicId, writer,
            breaks + QStringLiteral("第一段") + breaks + QStringLiteral(" \r\n\t\n") + QStringLiteral("第二段") + breaks);
        QVERIFY(!commentId.isEmpty());
        QVERIFY(!m_f.site->postComment(comicId, writer, breaks + QStringLiteral("回复一") + breaks, commentId).isEmpty());
        QVERIFY(!m_f.site->postComment(comicId, writer, QStringLiteral("\r\n").repeated(2000), commentId).isEmpty());

        VEXOCommentaryView* view = openList(1, comicId);
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view->tableView()));
        platform::TableView* table = view->tableView();
        QCOMPARE(view->commentList().first().comment_id(), commentId);
        auto* cell = qobject_cast<VEXOCommentaryCell*>(table->cellForRowAtIndexPath(platform::IndexPath(0, 0)));
        QVERIFY(cell);
        QCOMPARE(child<platform::Label>(cell, 3338)->text(), QStringLiteral("第一段\n\n第二段"));
        QCOMPARE(QSet<QString>({ child<platform::Label>(cell, 3345)->text(), child<platform::Label>(cell, 3350)->text() }),
            QSet<QString>({ QStringLiteral("回复一"), QString() }));
        // Three short lines, two short replies: a row of an ordinary size.
        const int lineHeight = QFontMetrics(child<platform::Label>(cell, 3338)->font()).height();
        QVERIFY2(child<QWidget>(cell, 3338)->height() <= 4 * lineHeight, qPrintable(QString::number(child<QWidget>(cell, 3338)->height())));
        QVERIFY2(child<QWidget>(cell, 3341)->height() < 200, qPrintable(QString::number(child<QWidget>(cell, 3341)->height())));
        const qreal rowHeight = table->rectForRowAtIndexPath(platform::IndexPath(0, 0)).height();
        QVERIFY2(rowHeight < 400, qPrintable(QString::number(rowHeight)));

        PERSON_TAP_AT(cell->contentView(), QPoint(300, 8));
        QPointer<VEXOCommentaryReplyDetailView> thread = shownThread();
        QVERIFY(thread);
        QSignalSpy done(thread.data(), &VEXOCommentaryReplyDetailView::repliesFinished);
        QVERIFY(done.wait(testsupport::waitMs(10000)));
        platform::TableView* replies = thread->showReplyTableView();
        QWidget* header = replies->tableHeaderView();
        QVERIFY(header);
        QVERIFY2(header->height() < 200, qPrintable(QString::number(header->height())));
        QStringList headerTexts;
        for (auto* label : header->findChildren<platform::Label*>())
            headerTexts << label->text();
        QVERIFY2(headerTexts.contains(QStringLiteral("第一段\n\n第二段")), qPrintable(headerTexts.join(u'|')));
        QCOMPARE(replies->numberOfRowsInSection(0), 2);
        QSet<QString> shown;
        for (int row = 0; row < 2; ++row) {
            const qreal height = replies->rectForRowAtIndexPath(platform::IndexPath(0, row)).height();
            QVERIFY2(height < 200, qPrintable(QString::number(height)));
            platform::TableViewCell* replyCell = replies->cellForRowAtIndexPath(platform::IndexPath(0, row));
            QVERIFY(replyCell);
            shown << child<platform::Label>(replyCell, 44446)->text();
        }
        QCOMPARE(shown, QSet<QString>({ QStringLiteral("回复一"), QString() }));
    }

    // Reply counts of the stand-in that are huge or negative: 0 for a
    // negative count, the largest its one 100-point line holds for a huge
    // one (also one beyond every number type), shown whole.
    void serverReplyCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<QString>("text");
        QTest::newRow("huge") << std::numeric_limits<int>::max() << QString() << QStringLiteral("回复（99999）");
        QTest::newRow("negative") << -7 << QString() << QStringLiteral("回复（0）");
        QTest::newRow("beyond every number") << 0 << QStringLiteral("1e999") << QStringLiteral("回复（99999）");
        QTest::newRow("hundreds of digits") << 0 << QString(400, QLatin1Char('9')) << QStringLiteral("回复（99999）");
        QTest::newRow("far below every number") << 0 << QStringLiteral("-1e999") << QStringLiteral("回复（0）");
    }
    void serverReplyCounts()
    {
        QFETCH(int, count);
        QFETCH(QString, countText);
        QFETCH(QString, text);
        m_f.site->setFault(kListPath, countText.isEmpty()
                ? devsite::FaultRule::numbers(QStringLiteral("total_reply"), count)
                : devsite::FaultRule::texts(QStringLiteral("total_reply"), countText));
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view->tableView()));
        auto* cell = qobject_cast<VEXOCommentaryCell*>(view->tableView()->cellForRowAtIndexPath(platform::IndexPath(0, 0)));
        QVERIFY(cell);
        auto* label = child<platform::Label>(cell, 3339);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->visibleLines(), QStringList { text });
        QVERIFY(label->geometry().right() < cell->width());
    }

    // Creation times of the stand-in that lie ahead, by a little or beyond
    // every date: the rows and their inline replies say "刚刚", never a
    // date to come or 1970.
    void serverTimesAhead_data()
    {
        QTest::addColumn<QString>("time");
        QTest::newRow("an hour ahead") << QString::number(QDateTime::currentSecsSinceEpoch() + 3600);
        QTest::newRow("in 2038") << QString::number(std::numeric_limits<int>::max());
        QTest::newRow("past every date") << QStringLiteral("99999999999999999999");
        QTest::newRow("beyond every number") << QStringLiteral("1e999");
    }
    void serverTimesAhead()
    {
        QFETCH(QString, time);
        m_f.site->setFault(kListPath, devsite::FaultRule::texts(QStringLiteral("create_time"), time));
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view->tableView()));
        platform::TableView* table = view->tableView();
        int inlineReplies = 0;
        for (int row = 0; row < 3; ++row) {
            table->scrollToRowAtIndexPath(platform::IndexPath(0, row), platform::TableView::ScrollPosition::Top, false);
            auto* cell = qobject_cast<VEXOCommentaryCell*>(table->cellForRowAtIndexPath(platform::IndexPath(0, row)));
            QVERIFY(cell);
            QCOMPARE(child<platform::Label>(cell, 3337)->text(), QStringLiteral("刚刚"));
            if (!view->commentList().at(row).commentReply().isEmpty()) {
                QCOMPARE(child<platform::Label>(cell, 3344)->text(), QStringLiteral("刚刚"));
                ++inlineReplies;
            }
        }
        QVERIFY(inlineReplies > 0);
    }

    // A reply thread whose answer is no reply list (wrongly shaped, an
    // error page) fails like a lost connection: no header over an empty
    // thread as if the comment had no replies.
    void replyThreadBadAnswer_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("wrong shape") << int(devsite::Fault::WrongShape);
        QTest::newRow("error status") << int(devsite::Fault::Http500);
    }
    void replyThreadBadAnswer()
    {
        QFETCH(int, fault);
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view->tableView()));
        const int with = firstRowWithReplies(view);
        QVERIFY(with >= 0);
        m_f.site->setFault(QStringLiteral("v3/app/ios/pad/comment/replylist"), { devsite::Fault(fault) });
        QVERIFY(tapRow(view->tableView(), with));
        QPointer<VEXOCommentaryReplyDetailView> thread = shownThread();
        QVERIFY(thread);
        QSignalSpy done(thread.data(), &VEXOCommentaryReplyDetailView::repliesFinished);
        QVERIFY(done.wait(testsupport::waitMs(10000)));
        QVERIFY(thread->showReplyList().isEmpty());
        QVERIFY(!thread->showReplyTableView()->tableHeaderView());
        m_f.site->clearFaults();
    }

    void headerTime_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("text");
        QTest::newRow("just now") << qint64(0) << QStringLiteral("1小时以前");
        QTest::newRow("59 minutes") << qint64(59 * 60) << QStringLiteral("1小时以前");
        QTest::newRow("an hour") << qint64(3600) << QStringLiteral("2小时以前");
        QTest::newRow("5 hours 59") << qint64(6 * 3600 - 60) << QStringLiteral("6小时以前");
        QTest::newRow("6 hours") << qint64(6 * 3600) << QStringLiteral("很早以前");
        QTest::newRow("ahead") << qint64(-120) << QStringLiteral("很早以前");
    }
    void headerTime()
    {
        QFETCH(qint64, age);
        QFETCH(QString, text);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        QCOMPARE(VEXOCommentaryReplyDetailView::headerTimeText(now.addSecs(-age), now), text);
    }

    // A tap on the mask, a swipe and the close tab slide the list out; mask
    // and list go once, also when a swipe and a mask tap come together.
    void closes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mask tap") << QStringLiteral("mask");
        QTest::newRow("close tab") << QStringLiteral("tab");
        QTest::newRow("swipe and mask tap") << QStringLiteral("both");
    }
    void closes()
    {
        QFETCH(QString, how);
        QPointer<VEXOCommentaryView> view = openList();
        QVERIFY(view);
        QPointer<QWidget> mask = platform::viewWithTag(rootView(), kMaskTag);
        QVERIFY(mask);
        if (how == QStringLiteral("tab")) {
            PERSON_TAP(view->closeTab());
        } else {
            if (how == QStringLiteral("both"))
                view->handleSwipeForm();
            // The mask shows left of the list.
            PERSON_TAP_AT(child<QPushButton>(mask, kMaskButtonTag), QPoint(20, 512));
        }
        QTRY_VERIFY(!view);
        QTRY_VERIFY(!mask);
        QVERIFY(!list());
        // The page opens a new list afterwards.
        PERSON_TAP(m_page->pinglunButton());
        QVERIFY(list());
        QTRY_VERIFY(firstPageEnded(list()));
    }
};

QTEST_MAIN(TestCommentList)
#include "tst_commentlist.moc"
