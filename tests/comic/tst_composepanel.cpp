// The compose panel against the stand-in site: the 130 limit as the reader
// types, pastes and deletes; a comment written from the comment list and a
// reply written from a row and from the reply thread, each showing after the
// reload they cause; a guest sent to sign in; texts that cannot go.

#include "ComicPageFixture.h"
#include "support/Person.h"
#include "support/TestWaits.h"

#include "comic/VEXOComposeTextView.h"
#include "comic/VEXOCommentaryCell.h"
#include "comic/VEXOCommentaryReplyDetailView.h"
#include "comic/VEXOCommentaryView.h"
#include "comic/VEXORootCommentOrShareView.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTextCursor>

using namespace comictest;

namespace {

// Tags by which the tests find views in the window's tree: the list, the compose panel opened from
// the list or a row, and the compose panel opened from the reply thread.
constexpr int kListTag = 4000000;
constexpr int kComposeTag = 1000008;
constexpr int kThreadComposeTag = 955564;
// Matched exactly against RequestRecord::path in the site's request log, so both the counting
// helper and the last-request helper see only posts of a comment or of a reply.
const QString kAddPath = QStringLiteral("ios/pad/comment_add.php");
const QString kReplyPath = QStringLiteral("ios/pad/comment_reply.php");

// Counts every logged request whose path equals `path`. Tests clear the log just before the step
// they check, so a result of 0 or 1 tells whether that step sent nothing or sent exactly one post.
int requestsTo(const devsite::DevSite& site, const QString& path)
{
    int n = 0;
    for (const devsite::RequestRecord& r : site.requestLog())
        n += r.path == path ? 1 : 0;
    return n;
}

// Each match overwrites `found`, so the result is the latest matching request in log order, or an
// empty optional when none matched.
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

// One Fixture is started for the whole case and the reader is signed in before each test. Cleanup
// deletes every tagged view a test may have left, so the next test's tag lookups find only its own
// views.
class TestComposePanel : public QObject {
    Q_OBJECT
    Fixture m_f;
    // Held as a QPointer so that the delete in cleanup does nothing when the page is already gone,
    // since it then reads null.
    QPointer<VEXOComicHomePageView> m_page;

    QWidget* rootView() { return &m_f.root.window; }
    // qobject_cast gives null when the tag is absent or names a view of another type, and the
    // tests turn that into a QVERIFY failure.
    VEXOCommentaryView* list() { return qobject_cast<VEXOCommentaryView*>(platform::viewWithTag(rootView(), kListTag)); }
    VEXORootCommentOrShareView* panel(int tag = kComposeTag)
    {
        return qobject_cast<VEXORootCommentOrShareView*>(platform::viewWithTag(rootView(), tag));
    }

    // The comment list of the first comic, its first page shown.
    VEXOCommentaryView* openList()
    {
        // Any failed step returns nullptr, so each caller fails on QVERIFY(view) rather than
        // dereferencing null.
        m_page = m_f.openPage(m_f.site->comicIds().at(0));
        if (!m_page)
            return nullptr;
        if (!person::tap(m_page->pinglunButton()))
            return nullptr;
        // Looked at, not listened to: the page may end before the tap returns.
        VEXOCommentaryView* view = list();
        // A set commentInfo marks the first page as loaded. The write button stays disabled until
        // then (see writingWaitsForTheThread), so every posting test needs this wait.
        if (!view || !QTest::qWaitFor([view] { return view->commentInfo().has_value(); }, testsupport::waitMs(10000)))
            return nullptr;
        return view;
    }

    // Writes `text` in the panel and taps "发表"; true when the list (or
    // thread) answered with `done`.
    template <typename Sender, typename Signal>
    bool send(VEXORootCommentOrShareView* compose, const QString& text, Sender* waiter, Signal done)
    {
        // The text goes in before the spy exists, but the spy exists before the tap, so a `done`
        // emitted by the reload after the post is caught. The send action is the title bar's
        // cancelButton.
        commit(compose->textView(), text);
        QSignalSpy spy(waiter, done);
        if (!person::tap(compose->titleBar()->cancelButton()))
            return false;
        // Returns false if `done` does not come within 10 s, for example when the post is refused
        // and no reload follows.
        return spy.wait(10000);
    }

    // Text as an input method commits it (how Chinese is typed).
    static void commit(QWidget* view, const QString& text)
    {
        // A commit-only event inserts the whole string at once. The textLimit rows show that this
        // can run past 130 at 128 (128+3 = 131), while a single key at 130 is refused.
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(view, &event);
    }

    static void setText(VEXOComposeTextView* view, const QString& text, int cursor)
    {
        // setPlainText leaves the cursor where it leaves it, so it is moved explicitly. Every data
        // row keeps `cursor` within 0..length, as setPosition needs.
        view->setPlainText(text);
        QTextCursor c = view->textCursor();
        c.setPosition(cursor);
        view->setTextCursor(c);
    }

private slots:
    // Started once for all tests; if the fixture cannot start, the whole case fails here.
    void initTestCase() { QVERIFY(m_f.start()); }
    void cleanupTestCase() { m_f.stop(); }
    // Signed in before every test; guestIsSentToSignIn signs out itself only after its list has
    // loaded.
    void init() { m_f.signIn(QStringLiteral("reader")); }
    void cleanup()
    {
        // An alert or a delay rule left by one test would otherwise be found by topAlert() or slow
        // the requests of the next test.
        dismissAlerts();
        m_f.site->clearFaults();
        // viewWithTag returns null for tags no longer present, and deleting null does nothing, so
        // each tag can be tried blindly.
        for (int tag : { kComposeTag, kThreadComposeTag, 40000000, 50000008, kListTag, 5000008 })
            delete platform::viewWithTag(rootView(), tag);
        delete m_page;
        // Cleared so that guestIsSentToSignIn compares the root's switches made during its own run
        // only.
        m_f.root.switched.clear();
    }

    // ---- The 130 limit ----

    void textLimit_data()
    {
        // A row starts with `length` copies of 'a' and the cursor at `cursor`, applies `action`
        // once, and expects the new length and the counter "remaining/130", where remaining = 130
        // - length.
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("lengthAfter");
        QTest::addColumn<QString>("counter");
        QTest::newRow("new panel") << 0 << 0 << QString() << 0 << QStringLiteral("130/130");
        // Across these rows, input is refused only when the text already holds 130 and the cursor
        // is at its end. Anywhere else it goes in and the counter goes negative: pasting 10 at 125
        // gives 135 and -5/130.
        QTest::newRow("typing at 129 fills it") << 129 << 129 << QStringLiteral("type") << 130 << QStringLiteral("0/130");
        QTest::newRow("typing at 130 is refused") << 130 << 130 << QStringLiteral("type") << 130 << QStringLiteral("0/130");
        QTest::newRow("an input method text at 130 is refused") << 130 << 130 << QStringLiteral("commit") << 130 << QStringLiteral("0/130");
        QTest::newRow("an input method text at 128 runs over") << 128 << 128 << QStringLiteral("commit") << 131 << QStringLiteral("-1/130");
        QTest::newRow("a new line at 130 is refused") << 130 << 130 << QStringLiteral("return") << 130 << QStringLiteral("0/130");
        QTest::newRow("typing inside a full text runs over") << 130 << 10 << QStringLiteral("type") << 131 << QStringLiteral("-1/130");
        QTest::newRow("paste before 130 runs over") << 125 << 125 << QStringLiteral("paste") << 135 << QStringLiteral("-5/130");
        QTest::newRow("paste at 130 is refused") << 130 << 130 << QStringLiteral("paste") << 130 << QStringLiteral("0/130");
        // Both deletions shrink an over-long text by one, 135 to 134, giving 130 - 134 = -4. At
        // exactly 130, backspace gives 129 and 1/130.
        QTest::newRow("backspace at the end of an over-long text") << 135 << 135 << QStringLiteral("backspace") << 134 << QStringLiteral("-4/130");
        QTest::newRow("delete past 130") << 135 << 131 << QStringLiteral("delete") << 134 << QStringLiteral("-4/130");
        QTest::newRow("backspace at 130") << 130 << 130 << QStringLiteral("backspace") << 129 << QStringLiteral("1/130");
    }
    void textLimit()
    {
        QFETCH(int, length);
        QFETCH(int, cursor);
        QFETCH(QString, action);
        QFETCH(int, lengthAfter);
        QFETCH(QString, counter);
        // The panel is built on its own, with the same geometry the list gives it (see the posting
        // test), so no site or list is involved.
        QWidget screen;
        screen.resize(768, 1024);
        VEXORootCommentOrShareView compose(QRect(84, 362, 600, 300), VEXORootCommentOrShareView::Comment, &screen);
        screen.show();
        VEXOComposeTextView* text = compose.textView();
        setText(text, QString(length, QLatin1Char('a')), cursor);
        if (action == QLatin1String("type")) {
            QTest::keyClick(text, Qt::Key_B);
        } else if (action == QLatin1String("commit")) {
            commit(text, QStringLiteral("好看的"));
        } else if (action == QLatin1String("return")) {
            QTest::keyClick(text, Qt::Key_Return);
        } else if (action == QLatin1String("paste")) {
            // Ten characters on the clipboard, so a paste that goes in adds exactly 10.
            QApplication::clipboard()->setText(QStringLiteral("0123456789"));
            QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        } else if (action == QLatin1String("backspace")) {
            QTest::keyClick(text, Qt::Key_Backspace);
        } else if (action == QLatin1String("delete")) {
            QTest::keyClick(text, Qt::Key_Delete);
        }
        QCOMPARE(text->toPlainText().size(), lengthAfter);
        QCOMPARE(compose.contentLabel()->text(), counter);
        // canSendText agrees with the limit: true up to 130, false from 131 on.
        QCOMPARE(compose.canSendText(), lengthAfter <= 130);
    }

    // ---- Posting ----

    // A comment written from the list's write button is posted with the
    // list's thread and shows first after the reload the post causes; a
    // reply from a row's reply button shows inline under that comment.
    void commentAndRowReplyShowAfterTheReload()
    {
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        QVERIFY(view->writeButton()->isEnabled());
        QVERIFY(person::tap(view->writeButton()));
        QPointer<VEXORootCommentOrShareView> compose = panel();
        QVERIFY(compose);
        // Opened from the list's write button, the panel is of the Comment kind, shows the full
        // 130 as remaining, and sits at the list's fixed rect.
        QCOMPARE(compose->rootCommentOrShareViewType(), int(VEXORootCommentOrShareView::Comment));
        QCOMPARE(compose->titleBar()->titleLabel()->text(), QStringLiteral("写评论"));
        QCOMPARE(compose->contentLabel()->text(), QStringLiteral("130/130"));
        QCOMPARE(compose->geometry(), QRect(84, 362, 600, 300));

        const QString comment = QStringLiteral("第一次来，画风很喜欢 & 期待更新");
        // pageFinished is the list's reload after the post; send returns false if no reload comes.
        QVERIFY(send(compose.data(), comment, view, &VEXOCommentaryView::pageFinished));
        // QTRY_VERIFY polls until the QPointer reads null, that is, until the panel has been
        // deleted after the post succeeded.
        QTRY_VERIFY(!compose);
        const std::optional<devsite::RequestRecord> posted = lastRequestTo(*m_f.site, kAddPath);
        QVERIFY(posted);
        QCOMPARE(posted->form.value(QStringLiteral("content")), comment);
        // The post carries the thread id from commentInfo, which is why the list must have loaded
        // before writing.
        QCOMPARE(posted->form.value(QStringLiteral("thread_id")), view->commentInfo()->commentThread_id());
        QCOMPARE(view->requestDataInt(), 1);
        // After the reload requestDataInt reads 1 and the new comment heads commentList, with its
        // text as sent, '&' included.
        QCOMPARE(view->commentList().first().commentContent_filter(), comment);
        QVERIFY(!m_f.shell.busy);

        // The reply button of the new comment's row.
        platform::TableView* table = view->tableView();
        // Scrolled to the top so that row 0, holding the new comment, has a cell when it is asked
        // for.
        table->setContentOffset(QPointF(0, 0));
        auto* cell = qobject_cast<VEXOCommentaryCell*>(table->cellForRowAtIndexPath(platform::IndexPath(0, 0)));
        QVERIFY(cell);
        QVERIFY(person::tap(cell->replyButton()));
        compose = panel();
        QVERIFY(compose);
        QCOMPARE(compose->titleBar()->titleLabel()->text(), QStringLiteral("写回复"));
        // A panel opened from a row carries that row's comment, and its id is what the reply post
        // sends as comment_id.
        QCOMPARE(compose->commentDetailInfoDTO()->comment_id(), view->commentList().first().comment_id());
        const QString reply = QStringLiteral("同感！");
        QVERIFY(send(compose.data(), reply, view, &VEXOCommentaryView::pageFinished));
        QTRY_VERIFY(!compose);
        const std::optional<devsite::RequestRecord> replied = lastRequestTo(*m_f.site, kReplyPath);
        QVERIFY(replied);
        QCOMPARE(replied->form.value(QStringLiteral("comment_id")), view->commentList().first().comment_id());
        // The new comment had no replies before, so its total becomes 1 and its only inline reply
        // is the one just sent.
        QCOMPARE(view->commentList().first().commentTotal_reply(), 1);
        QCOMPARE(view->commentList().first().commentReply().first().replyContent(), reply);
    }

    // The reply thread's reply button writes to its comment; the thread
    // asks for its replies again and shows the new one last.
    void replyFromTheThreadShowsInIt()
    {
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        // Finds the first comment that already has replies; the test fails if the loaded page has
        // none.
        int row = 0;
        while (row < view->commentList().size() && view->commentList().at(row).commentTotal_reply() == 0)
            ++row;
        QVERIFY(row < view->commentList().size());
        platform::TableView* table = view->tableView();
        // Scrolls so that this row's top is at the top of the table, making its cell available.
        table->setContentOffset(QPointF(0, table->rectForRowAtIndexPath(platform::IndexPath(0, row)).top()));
        platform::TableViewCell* cell = table->cellForRowAtIndexPath(platform::IndexPath(0, row));
        QVERIFY(cell);
        // A tap near the top of the row's content opens the reply thread.
        QVERIFY(person::tapAt(cell->contentView(), QPoint(300, 8)));
        auto* thread = qobject_cast<VEXOCommentaryReplyDetailView*>(platform::viewWithTag(rootView(), 40000000));
        QVERIFY(thread);
        // The spy waits for the thread's first load, so `before` counts the replies as they were
        // before posting.
        QSignalSpy first(thread, &VEXOCommentaryReplyDetailView::repliesFinished);
        QVERIFY(first.wait(10000));
        const qsizetype before = thread->showReplyList().size();

        QVERIFY(person::tap(thread->replyButton()));
        QPointer<VEXORootCommentOrShareView> compose = panel(kThreadComposeTag);
        QVERIFY(compose);
        const QString reply = QStringLiteral("楼上说得对");
        // The thread's own panel is found under its separate tag, and send waits for the thread's
        // reload rather than the list's.
        QVERIFY(send(compose.data(), reply, thread, &VEXOCommentaryReplyDetailView::repliesFinished));
        QTRY_VERIFY(!compose);
        // Exactly one reply more, and the new one is the last.
        QCOMPARE(thread->showReplyList().size(), before + 1);
        QCOMPARE(thread->showReplyList().last().replyContent(), reply);
    }

    // Signed out, "发表" opens the user panel on its login page; nothing is
    // sent and the text stays for after the sign-in.
    void guestIsSentToSignIn()
    {
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        // Signed out only after openList, so the list is already loaded and its write button is
        // enabled.
        m_f.signOut();
        QVERIFY(person::tap(view->writeButton()));
        QPointer<VEXORootCommentOrShareView> compose = panel();
        QVERIFY(compose);
        // The log is cleared only now, so the zero count below covers just the text entry and the
        // tap.
        m_f.site->clearRequestLog();
        commit(compose->textView(), QStringLiteral("游客想说"));
        QVERIFY(person::tap(compose->titleBar()->cancelButton()));
        // The tap makes a single root switch and sets both of the user panel's jump values; the
        // panel stays open with its text.
        QCOMPARE(m_f.root.switched, QList<int> { 109 });
        QCOMPARE(m_f.user().userViewJumpType(), 1);
        QCOMPARE(m_f.user().userViewJumpIsTopupType(), 2);
        QVERIFY(compose);
        QVERIFY(!compose->isClosing());
        QCOMPARE(compose->textView()->toPlainText(), QStringLiteral("游客想说"));
        // A short wait lets any request queued by the tap reach the site before its absence is
        // counted.
        QTest::qWait(50);
        QCOMPARE(requestsTo(*m_f.site, kAddPath), 0);
    }

    // An over-long text is not sent; the counter shows it in red.
    void overLongTextStays()
    {
        // 131 copies of one character: one over the limit, so canSendText is false.
        const QString text(131, QChar(0x597D));
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        QVERIFY(person::tap(view->writeButton()));
        QPointer<VEXORootCommentOrShareView> compose = panel();
        QVERIFY(compose);
        compose->textView()->setPlainText(text);
        // The shell's shown list must not grow, so the refused tap shows nothing at all.
        const qsizetype busy = m_f.shell.shown.size();
        m_f.site->clearRequestLog();
        QVERIFY(person::tap(compose->titleBar()->cancelButton()));
        QCOMPARE(m_f.shell.shown.size(), busy);
        QVERIFY(compose && !compose->isClosing());
        QTest::qWait(50);
        QCOMPARE(requestsTo(*m_f.site, kAddPath), 0);
        // 130 - 131 = -1, so the counter reads "-1/130".
        QCOMPARE(compose->contentLabel()->text(), QStringLiteral("%1/130").arg(130 - text.size()));
    }

    // An empty or blank comment goes to the site, whose refusal is shown:
    // "发表" never passes without a word. The panel keeps its text.
    void emptyTextIsAnswered_data()
    {
        QTest::addColumn<QString>("text");
        // The empty row commits nothing, so the panel keeps its initial empty text.
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QStringLiteral("   ");
    }
    void emptyTextIsAnswered()
    {
        QFETCH(QString, text);
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        QVERIFY(person::tap(view->writeButton()));
        QPointer<VEXORootCommentOrShareView> compose = panel();
        QVERIFY(compose);
        if (!text.isEmpty())
            commit(compose->textView(), text);
        m_f.site->clearRequestLog();
        QVERIFY(person::tap(compose->titleBar()->cancelButton()));
        QTRY_VERIFY_WITH_TIMEOUT(topAlert(), 10000);
        QCOMPARE(topAlert()->message(), QStringLiteral("评论内容不能为空，且不能超过130字"));
        QCOMPARE(topAlert()->title(), QStringLiteral("温馨提醒"));
        // Exactly one add request: the client lets empty and blank text through, and the refusal
        // seen is the site's own.
        QCOMPARE(requestsTo(*m_f.site, kAddPath), 1);
        QVERIFY(compose && !compose->isClosing());
        QCOMPARE(compose->textView()->toPlainText(), text);
        // The shell is no longer busy once the refusal is shown.
        QVERIFY(!m_f.shell.busy);
    }

    // Before the first page has given the thread id, the write button opens
    // nothing.
    void writingWaitsForTheThread()
    {
        m_page = m_f.openPage(m_f.site->comicIds().at(0));
        QVERIFY(m_page);
        // A 400 ms delay on the list request leaves time to act before the first page, and so the
        // thread id, arrives.
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 400;
        m_f.site->setFault(QStringLiteral("ios/pad/comment_list.php"), slow);
        QVERIFY(person::tap(m_page->pinglunButton()));
        VEXOCommentaryView* view = list();
        QVERIFY(view);
        QVERIFY(!view->writeButton()->isEnabled());
        // Called directly, bypassing the disabled button, and it still opens no panel until
        // commentInfo is set.
        view->inputBtnClick();
        QVERIFY(!panel());
        QTRY_VERIFY_WITH_TIMEOUT(view->commentInfo().has_value(), 10000);
        QVERIFY(view->writeButton()->isEnabled());
        view->inputBtnClick();
        QVERIFY(panel());
    }

    // A server refusal keeps the panel and its text, with the server's
    // message.
    void refusalKeepsThePanel()
    {
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        QVERIFY(person::tap(view->writeButton()));
        QPointer<VEXORootCommentOrShareView> compose = panel();
        QVERIFY(compose);
        // Signing in again while the panel is open, then replacing the key, makes the post reach
        // the site with a key it refuses.
        m_f.signIn(QStringLiteral("reader"));
        // A key the site no longer knows.
        m_f.user().setKey(QStringLiteral("expired"));
        commit(compose->textView(), QStringLiteral("还在吗"));
        QVERIFY(person::tap(compose->titleBar()->cancelButton()));
        QTRY_VERIFY_WITH_TIMEOUT(topAlert(), 10000);
        // The site's message is shown as it comes, under the same title as other refusals.
        QCOMPARE(topAlert()->message(), QStringLiteral("请先登录"));
        QCOMPARE(topAlert()->title(), QStringLiteral("温馨提醒"));
        QVERIFY(compose && !compose->isClosing());
        QCOMPARE(compose->textView()->toPlainText(), QStringLiteral("还在吗"));
        QVERIFY(!m_f.shell.busy);
    }

    // Closing the list takes its compose panel along.
    void closingTheListClosesItsPanel()
    {
        VEXOCommentaryView* view = openList();
        QVERIFY(view);
        QVERIFY(person::tap(view->writeButton()));
        QPointer<VEXORootCommentOrShareView> compose = panel();
        QVERIFY(compose);
        // Guarded before closing, since commentaryBtnClick deletes the list and a raw pointer
        // would dangle.
        QPointer<VEXOCommentaryView> guarded(view);
        view->commentaryBtnClick();
        QTRY_VERIFY(!guarded);
        // The panel goes with its list; both QPointers must read null within QTRY's default
        // timeout.
        QTRY_VERIFY(!compose);
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestComposePanel)
#include "tst_composepanel.moc"
