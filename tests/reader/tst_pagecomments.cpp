// Writing, moving and deleting page comments in the reading screen against
// the stand-in site over real HTTP, done as a person does: a tap on the
// page, the page-comment menu's write button, the text typed, a placing
// tap, the edit fan's buttons; a long press on an own bubble. What each
// request carries, that a double press sends once, that the page's list in
// the loader window follows (a turn within the window keeps the change), and
// that refusals and failed transfers leave nothing lost or shown wrongly.

#include "ReaderFixture.h"
#include "common/VEXOCountText.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "platform/ThreadHandOff.h"
#include "platform/ViewTag.h"
#include "reader/TucaoView.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOPageDownloadManager.h"
#include "reader/VEXOPageLoaderWindow.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOReadTucaoEditing.h"
#include "reader/VEXOTuCaoInputView.h"
#include "reader/VEXOTuCaoMenuView.h"
#include "reader/VEXOTucaoEditMenuView.h"
#include "service/VEXODeleteTucaoService.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOUserConfig.h"
#include "support/Person.h"
#include "support/ServiceRecorder.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(VEXOScreenRect)
Q_DECLARE_METATYPE(VEXOImageRect)

using testsupport::fanOpen;

namespace {

// Every notice (progress overlay) shown, with the view it was shown on, in
// the order they came out. A notice leaves by itself after a second or
// less: read as it comes out, what it said does not depend on how soon the
// test looks (a loaded machine may look only after it has gone).
class NoticeLog : public QObject {
public:
    NoticeLog() { qApp->installEventFilter(this); }
    ~NoticeLog() override { qApp->removeEventFilter(this); }

    void clear() { m_shown.clear(); }
    // What the newest notice shown on `view` said; empty when none was.
    QString newestOn(QWidget* view) const
    {
        for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it) {
            if (it->first == view)
                return it->second;
        }
        return QString();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // On the application: it sees the calls workers queue too.
        if (platform::deliveredEventType(event) == QEvent::ShowToParent) {
            if (auto* hud = qobject_cast<platform::ProgressHUD*>(watched))
                m_shown.append({ hud->parentWidget(), hud->labelText() });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<std::pair<QPointer<QWidget>, QString>> m_shown;
};

NoticeLog* g_notices = nullptr;

// What the newest notice on `view` said, whether or not it is still on show.
QString noticeOn(QWidget* view)
{
    return g_notices ? g_notices->newestOn(view) : QString();
}

// A tap on an item of the edit fan; false (and the test failed) when a
// finger cannot reach it.
bool tapItem(VEXOTucaoEditMenuView* menu, int index)
{
    return person::tap(menu->item(index));
}

} // namespace

class TestPageComments : public QObject {
    Q_OBJECT

    testsupport::ReaderFixture m_fx;
    std::unique_ptr<NoticeLog> m_notices;
    QString m_comicId;
    QString m_chapterId;

    VEXOReadTucaoEditing* editing() const { return m_fx.screen()->findChild<VEXOReadTucaoEditing*>(); }

    // Opens the chapter at its first page and waits for the image and the
    // page's comments.
    void open()
    {
        // A new screen may take the address of the one just gone.
        m_notices->clear();
        m_fx.open(m_comicId, m_chapterId);
        QVERIFY2(m_fx.waitForReader(true), "the first page and its comments do not show");
    }

    // The first page's id in the chapter.
    QString firstPageId() const { return m_fx.site().chapter(m_chapterId)->pages.first().pageId; }

    // A comment of the signed-in reader put on the site before the reader
    // opens; its id.
    QString addOnSite(const VEXOImageRect& rect) { return m_fx.addCommentOnSite(firstPageId(), rect); }

    void deleteOnSite(const QString& tucaoId)
    {
        VEXODeleteTucaoService remove;
        remove.setTucaoId(tucaoId);
        remove.setComicId(m_comicId);
        testsupport::ServiceRecorder recorder;
        remove.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        QCOMPARE(remove.code(), 1);
    }

    std::optional<VEXOTucao> inLoaderWindow(const QString& tucaoId) const
    {
        VEXOPageDownloadManager* loader
            = m_fx.screen()->readComicManager()->pageWindow()->loaderForPage(m_fx.screen()->pageId());
        if (!loader)
            return std::nullopt;
        for (const VEXOTucao& t : loader->tucao().value_or(QList<VEXOTucao>())) {
            if (t.tucaoId() == tucaoId)
                return t;
        }
        return std::nullopt;
    }

    // Write button, text typed, confirm, a placing tap at `at`: the edit fan
    // of the new comment, open.
    VEXOTucaoEditMenuView* placeNewComment(const QString& text, const QPoint& at)
    {
        if (!m_fx.tapWriteButton())
            return nullptr;
        QPointer<VEXOTuCaoInputView> input = editing()->inputView();
        if (!input || !person::tap(input->textField()))
            return nullptr;
        person::type(input, text);
        if (!person::tap(input->confirmButton()) || !input->isLocation())
            return nullptr;
        if (!person::tapAt(input, input->mapFrom(m_fx.screen(), at)))
            return nullptr;
        return m_fx.openEditFan();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fx.start(), qPrintable(m_fx.site().errorString()));
        m_fx.recordUserPanels();
        m_notices = std::make_unique<NoticeLog>();
        g_notices = m_notices.get();
        const devsite::ComicRef comic = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
        m_comicId = comic.comicId;
        m_chapterId = comic.chapters.first().chapterId;
    }

    void init()
    {
        // The bubbles play on the page, where a finger can reach them.
        VEXOUserConfig::shareUserConfigInstance().setIsDisplayTuCao(true);
        m_fx.signIn(QStringLiteral("reader"));
        m_fx.clearSite();
    }

    void cleanup() { m_fx.closeReader(); }

    // Write button, text, placing tap, confirm pressed twice: one comment
    // goes out with the page id, the text, the time and the rectangle in
    // image pixels, and stays on the page through a turn within the window.
    void writeAComment()
    {
        open();
        const int before = int(m_fx.shownPage()->tucaoList()->size());
        QVERIFY(m_fx.tapWriteButton());
        QPointer<VEXOTuCaoInputView> input = editing()->inputView();
        QVERIFY(input && input->isVisible());
        // An empty text stays in the input.
        PERSON_TAP(input->confirmButton());
        QCOMPARE(noticeOn(input), QStringLiteral("吐槽不能为空，请输入吐槽内容"));
        QVERIFY(!input->isLocation() && input->panel()->isVisible());
        const QString text = QStringLiteral("前方高能 & 100% +1");
        // The notice takes every touch while it shows.
        QTRY_VERIFY(person::whyNotReachable(input->textField()).isEmpty());
        PERSON_TAP(input->textField());
        person::type(input, text);
        QCOMPARE(input->textField()->text(), text);
        PERSON_TAP(input->confirmButton());
        QVERIFY(input->isLocation() && !input->panel()->isVisible() && input->placingHint()->isVisible());
        PERSON_TAP_AT(input.data(), QPoint(120, 300));
        QTRY_VERIFY(!input);

        VEXOTuCaoEditManager* editor = editing()->tucaoEditManager();
        QVERIFY(editor && !editor->isPublished());
        VEXOTucaoEditMenuView* menu = editor->tucaoEditMenuView();
        QTRY_VERIFY(fanOpen(menu));
        QCOMPARE(menu->screenRect().x, 120);
        QCOMPARE(menu->screenRect().y, 300);
        const std::optional<VEXOImageRect> expected
            = VEXOTucaoGeometry::toImage(menu->screenRect(), m_fx.shownPage()->pageGeometry(m_fx.screen()));
        QVERIFY(expected);
        const qint64 sentAfter = QDateTime::currentSecsSinceEpoch();
        QVERIFY(tapItem(menu, 0));
        QVERIFY(tapItem(menu, 0));
        QTRY_COMPARE(noticeOn(m_fx.screen()), QStringLiteral("吐槽发布成功!"));
        QTRY_VERIFY(!editing()->tucaoEditManager());
        const QList<devsite::RequestRecord> adds = m_fx.requests(QStringLiteral("ios/pad/add_tucao.php"));
        QCOMPARE(adds.size(), 1);
        const QMap<QString, QString>& form = adds.first().form;
        QCOMPARE(form.value(QStringLiteral("image_id")), firstPageId());
        QCOMPARE(form.value(QStringLiteral("content")), text);
        QCOMPARE(form.value(QStringLiteral("x")).toInt(), expected->x);
        QCOMPARE(form.value(QStringLiteral("y")).toInt(), expected->y);
        QCOMPARE(form.value(QStringLiteral("w")).toInt(), expected->width);
        QCOMPARE(form.value(QStringLiteral("h")).toInt(), expected->height);
        QVERIFY(qAbs(form.value(QStringLiteral("create_time")).toLongLong() - sentAfter) <= 2);
        QVERIFY(adds.first().query.isEmpty() || !adds.first().query.contains(QStringLiteral("w")));

        // On the page at once, with the site's id, as the reader's own.
        QCOMPARE(int(m_fx.shownPage()->tucaoList()->size()), before + 1);
        const VEXOTucao added = m_fx.shownPage()->tucaoList()->last();
        QVERIFY(!added.tucaoId().isEmpty());
        QCOMPARE(added.userId(), m_fx.user().userId());
        TucaoView* bubble = m_fx.bubbleOf(added.tucaoId());
        QVERIFY(bubble && bubble->isVisible() && bubble->takesLongPress());
        QVERIFY(inLoaderWindow(added.tucaoId()));

        // A turn to the next page and back hands the page again from the
        // loader window: the comment is still there.
        person::key(m_fx.screen(), Qt::Key_Right);
        QTRY_COMPARE(m_fx.screen()->currentPageIndex(), 1);
        person::key(m_fx.screen(), Qt::Key_Left);
        QTRY_COMPARE(m_fx.screen()->currentPageIndex(), 0);
        QTRY_VERIFY(m_fx.shownPage() && m_fx.shownPage()->tucaoList());
        QVERIFY(m_fx.bubbleOf(added.tucaoId()));
    }

    // A signed-out reader gets the sign-in panel, not the input.
    void signedOutWriteOpensSignIn()
    {
        open();
        m_fx.user().setKey(std::nullopt);
        QVERIFY(m_fx.tapWriteButton());
        QVERIFY(!editing()->inputView());
        QTRY_VERIFY(m_fx.screen()->userRootView());
    }

    // "确定" with no text says so over the panel, long enough to be read;
    // the panel stays where it stood and the field keeps the keyboard, so
    // the reader types on without touching it again.
    void emptyTextIsTold_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }
    void emptyTextIsTold()
    {
        QFETCH(bool, portrait);
        m_fx.turn(portrait);
        const auto turnBack = qScopeGuard([] { testsupport::ReaderFixture::turn(false); });
        open();
        QVERIFY(m_fx.tapWriteButton());
        QPointer<VEXOTuCaoInputView> input = editing()->inputView();
        QVERIFY(input && input->isVisible());
        PERSON_TAP(input->textField());
        QTRY_VERIFY(input->textField()->hasFocus());
        const QRect typing = input->panel()->geometry();

        PERSON_TAP(input->confirmButton());
        platform::ProgressHUD* notice = platform::ProgressHUD::HUDForView(input);
        QVERIFY2(notice, "the empty text is not told");
        QCOMPARE(notice->labelText(), QStringLiteral("吐槽不能为空，请输入吐槽内容"));
        QCOMPARE(person::whyNotReachable(notice, notice->boxRect().center()), QString());
        // Half a second was gone before the words could be read.
        QVERIFY2(notice->pendingHideMilliseconds() > 500,
            qPrintable(QStringLiteral("gone in %1 ms").arg(notice->pendingHideMilliseconds())));
        QVERIFY(!input->isLocation());
        QCOMPARE(input->panel()->geometry(), typing);
        QVERIFY(input->textField()->hasFocus());

        const QString text = QStringLiteral("接着写");
        person::type(input, text);
        QCOMPARE(input->textField()->text(), text);
    }

    // Cancelling a new comment sends nothing; its delete only drops it.
    void droppingANewComment_data()
    {
        QTest::addColumn<int>("item");
        QTest::newRow("cancel") << 2;
        QTest::newRow("delete") << 1;
    }
    void droppingANewComment()
    {
        QFETCH(int, item);
        open();
        VEXOTucaoEditMenuView* menu = placeNewComment(QStringLiteral("算了"), QPoint(300, 600));
        QVERIFY(menu);
        const int before = int(m_fx.shownPage()->tucaoList()->size());
        QVERIFY(tapItem(menu, item));
        QTRY_VERIFY(!editing()->tucaoEditManager());
        QCOMPARE(int(m_fx.shownPage()->tucaoList()->size()), before);
        QVERIFY(m_fx.requests(QStringLiteral("ios/pad/add_tucao.php")).isEmpty());
        QVERIFY(m_fx.requests(QStringLiteral("ios/pad/delete_tucao.php")).isEmpty());
    }

    // A refused new comment comes back to the input with its text, and the
    // notice gives the site's reason.
    void refusedNewCommentKeepsItsText()
    {
        open();
        m_fx.user().setKey(QStringLiteral("not-a-session"));
        VEXOTucaoEditMenuView* menu = placeNewComment(QStringLiteral("写了很久的一段话"), QPoint(200, 200));
        QVERIFY(menu);
        QVERIFY(tapItem(menu, 0));
        QTRY_VERIFY(editing()->inputView());
        QCOMPARE(editing()->inputView()->textField()->text(), QStringLiteral("写了很久的一段话"));
        QCOMPARE(noticeOn(m_fx.screen()), QStringLiteral("请先登录"));
        QTRY_VERIFY(!editing()->tucaoEditManager());
    }

    // Moving an own comment and confirming: the rectangle goes out in image
    // pixels (width and height by those names), and what happens on
    // success, refusal and a failed transfer.
    void moveOwnComment_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("y"); // each its own place: an earlier row's comment stays on the page
        QTest::newRow("saved") << "saved" << 200;
        QTest::newRow("refused: gone from the site") << "refused" << 300;
        QTest::newRow("failed transfer, then confirmed again") << "retry" << 400;
    }
    void moveOwnComment()
    {
        QFETCH(QString, outcome);
        QFETCH(int, y);
        const VEXOImageRect original { 100, y, 60, 20 };
        const QString id = addOnSite(original);
        QVERIFY(!id.isEmpty());
        open();
        TucaoView* bubble = m_fx.bubbleOf(id);
        QVERIFY(bubble);
        const qsizetype place = m_fx.shownPage()->tucaoViewLists().indexOf(bubble);
        VEXOTucaoEditMenuView* menu = m_fx.editBubble(bubble);
        QVERIFY(menu);
        QVERIFY(editing()->tucaoEditManager()->isPublished());
        // The editor starts where the bubble stood.
        const VEXOPageGeometry geometry = m_fx.shownPage()->pageGeometry(m_fx.screen());
        QCOMPARE(menu->screenRect(), *VEXOTucaoGeometry::toScreen(original, geometry));
        QVERIFY(!m_fx.bubbleOf(id)->isVisible());

        // Hold the move button, then drag it 30 right and 40 down.
        // The finger moves over the screen (the menu, which stays), not with
        // the button it carries.
        VEXOTucaoMenuItem* grip = menu->item(3);
        const QPoint from = grip->mapTo(menu, grip->rect().center());
        QVERIFY(person::press(grip, grip->rect().center()));
        QTest::qWait(300);
        for (int step = 1; step <= 5; ++step)
            person::moveTo(menu, from + QPoint(30, 40) * step / 5);
        person::release(menu, from + QPoint(30, 40));
        VEXOScreenRect moved = *VEXOTucaoGeometry::toScreen(original, geometry);
        moved.x += 30;
        moved.y += 40;
        QCOMPARE(menu->screenRect(), moved);
        // Moved, not resized: the size goes out as the page has it.
        VEXOImageRect sent = *VEXOTucaoGeometry::toImage(moved, geometry);
        sent.width = original.width;
        sent.height = original.height;

        if (outcome == QLatin1String("refused"))
            deleteOnSite(id);
        if (outcome == QLatin1String("retry"))
            m_fx.site().setFault(QStringLiteral("ios/pad/edit_tucao.php"), { devsite::Fault::Reset });
        QVERIFY(tapItem(menu, 0));
        QVERIFY(tapItem(menu, 0));
        if (outcome == QLatin1String("retry")) {
            QTRY_COMPARE(noticeOn(m_fx.screen()), QStringLiteral("吐槽更新失败，请检查网络是否通畅"));
            QVERIFY(editing()->tucaoEditManager() && !editing()->tucaoEditManager()->isClosing());
            QVERIFY(!editing()->tucaoEditManager()->isPending());
            m_fx.site().clearFaults();
            // The notice takes every touch while it shows.
            QTRY_VERIFY(person::whyNotReachable(menu->item(0)).isEmpty());
            QVERIFY(tapItem(menu, 0));
        }
        if (outcome == QLatin1String("refused")) {
            QTRY_COMPARE(noticeOn(m_fx.screen()), QStringLiteral("吐槽不存在"));
        } else {
            QTRY_COMPARE(noticeOn(m_fx.screen()), QStringLiteral("吐槽更新成功!"));
        }
        QTRY_VERIFY(!editing()->tucaoEditManager());

        // Sent once per press that was not waiting for an answer (a reset
        // connection may be tried again by the network layer).
        const QList<devsite::RequestRecord> edits = m_fx.requests(QStringLiteral("ios/pad/edit_tucao.php"));
        QVERIFY(edits.size() >= 1);
        if (outcome != QLatin1String("retry"))
            QCOMPARE(edits.size(), 1);
        for (const devsite::RequestRecord& edit : edits) {
            QCOMPARE(edit.query.value(QStringLiteral("tucao_id")), id);
            QCOMPARE(edit.query.value(QStringLiteral("x")).toInt(), sent.x);
            QCOMPARE(edit.query.value(QStringLiteral("y")).toInt(), sent.y);
            QCOMPARE(edit.query.value(QStringLiteral("width")).toInt(), sent.width);
            QCOMPARE(edit.query.value(QStringLiteral("height")).toInt(), sent.height);
        }
        // The bubble is back on the page in its place: moved when saved,
        // where it was when refused.
        TucaoView* back = m_fx.bubbleOf(id);
        QVERIFY(back && back->isVisible());
        QCOMPARE(m_fx.shownPage()->tucaoViewLists().indexOf(back), place);
        const VEXOImageRect shown = back->imageRect();
        if (outcome == QLatin1String("refused")) {
            QCOMPARE(shown, original);
        } else {
            QCOMPARE(shown, sent);
            QCOMPARE(inLoaderWindow(id)->x(), sent.x);
            QCOMPARE(inLoaderWindow(id)->y(), sent.y);
        }
    }

    // Confirming or cancelling the editor of an own comment that was not
    // moved or resized: the comment stays exactly where the page has it,
    // however its pixels fall on the screen, and the edit sends that place.
    void untouchedCommentKeepsItsPlace_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<VEXOImageRect>("original");
        QTest::newRow("confirmed") << true << VEXOImageRect { 182, 529, 61, 23 };
        QTest::newRow("confirmed, odd place") << true << VEXOImageRect { 333, 611, 77, 29 };
        QTest::newRow("cancelled") << false << VEXOImageRect { 187, 477, 63, 21 };
    }
    void untouchedCommentKeepsItsPlace()
    {
        QFETCH(bool, confirm);
        QFETCH(VEXOImageRect, original);
        const QString id = addOnSite(original);
        QVERIFY(!id.isEmpty());
        open();
        TucaoView* bubble = m_fx.bubbleOf(id);
        QVERIFY(bubble);
        QCOMPARE(bubble->imageRect(), original);
        VEXOTucaoEditMenuView* menu = m_fx.editBubble(bubble);
        QVERIFY(menu);
        const VEXOPageGeometry geometry = m_fx.shownPage()->pageGeometry(m_fx.screen());
        QCOMPARE(menu->screenRect(), *VEXOTucaoGeometry::toScreen(original, geometry));

        QVERIFY(tapItem(menu, confirm ? 0 : 2));
        if (confirm)
            QTRY_COMPARE(noticeOn(m_fx.screen()), QStringLiteral("吐槽更新成功!"));
        QTRY_VERIFY(!editing()->tucaoEditManager());

        const QList<devsite::RequestRecord> edits = m_fx.requests(QStringLiteral("ios/pad/edit_tucao.php"));
        QCOMPARE(edits.size(), confirm ? 1 : 0);
        for (const devsite::RequestRecord& edit : edits) {
            QCOMPARE(edit.query.value(QStringLiteral("x")).toInt(), original.x);
            QCOMPARE(edit.query.value(QStringLiteral("y")).toInt(), original.y);
            QCOMPARE(edit.query.value(QStringLiteral("width")).toInt(), original.width);
            QCOMPARE(edit.query.value(QStringLiteral("height")).toInt(), original.height);
        }
        TucaoView* back = m_fx.bubbleOf(id);
        QVERIFY(back && back->isVisible());
        QCOMPARE(back->imageRect(), original);
    }

    // Deleting an own comment: off the page's list at once; a refusal puts
    // it back in its place; a failed transfer keeps the editor, whose
    // cancel puts it back.
    void deleteOwnComment_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("refused: gone from the site") << "refused";
        QTest::newRow("failed transfer, then cancelled") << "failed";
    }
    void deleteOwnComment()
    {
        QFETCH(QString, outcome);
        const QString id = addOnSite({ 40, 80, 90, 30 });
        open();
        TucaoView* bubble = m_fx.bubbleOf(id);
        QVERIFY(bubble);
        const qsizetype place = m_fx.shownPage()->tucaoViewLists().indexOf(bubble);
        VEXOTucaoEditMenuView* menu = m_fx.editBubble(bubble);
        QVERIFY(menu);
        if (outcome == QLatin1String("refused"))
            deleteOnSite(id);
        if (outcome == QLatin1String("failed"))
            m_fx.site().setFault(QStringLiteral("ios/pad/delete_tucao.php"), { devsite::Fault::Reset });
        QVERIFY(tapItem(menu, 1));
        QVERIFY(!m_fx.bubbleOf(id));
        if (outcome == QLatin1String("deleted")) {
            QTRY_COMPARE(noticeOn(m_fx.screen()), QStringLiteral("吐槽删除成功!"));
            QTRY_VERIFY(!editing()->tucaoEditManager());
            QVERIFY(!m_fx.bubbleOf(id));
            QVERIFY(!inLoaderWindow(id));
        } else if (outcome == QLatin1String("refused")) {
            QTRY_COMPARE(noticeOn(m_fx.screen()), QStringLiteral("吐槽不存在"));
            QTRY_VERIFY(!editing()->tucaoEditManager());
            QVERIFY(m_fx.bubbleOf(id) && m_fx.bubbleOf(id)->isVisible());
            QCOMPARE(m_fx.shownPage()->tucaoViewLists().indexOf(m_fx.bubbleOf(id)), place);
        } else {
            QTRY_COMPARE(noticeOn(m_fx.screen()), QStringLiteral("吐槽删除失败，请检查网络是否通畅"));
            QVERIFY(editing()->tucaoEditManager() && !editing()->tucaoEditManager()->isClosing());
            QTRY_VERIFY(person::whyNotReachable(menu->item(2)).isEmpty());
            QVERIFY(tapItem(menu, 2));
            QTRY_VERIFY(!editing()->tucaoEditManager());
            QVERIFY(m_fx.bubbleOf(id) && m_fx.bubbleOf(id)->isVisible());
            QCOMPARE(m_fx.shownPage()->tucaoViewLists().indexOf(m_fx.bubbleOf(id)), place);
        }
        const QList<devsite::RequestRecord> deletes = m_fx.requests(QStringLiteral("ios/pad/delete_tucao.php"));
        if (outcome != QLatin1String("failed"))
            QCOMPARE(deletes.size(), outcome == QLatin1String("refused") ? 2 : 1);
        QCOMPARE(deletes.last().query.value(QStringLiteral("tucao_id")), id);
        QCOMPARE(deletes.last().query.value(QStringLiteral("comic_id")), m_comicId);
    }

    // The count on the comment menu's button follows the page's comments:
    // one less once an own one is deleted, one more once a new one is
    // published, as the site counts them when the chapter opens again.
    void commentCountFollows()
    {
        const QString id = addOnSite({ 40, 80, 90, 30 });
        open();
        platform::Label* count = m_fx.screen()->comicViewManager()->tucaoMenuView()->tucaoNumLabel();
        QVERIFY(m_fx.screen()->pageInfoDTO());
        const int before = m_fx.screen()->pageInfoDTO()->tucaoTotal();
        QVERIFY(before >= 1);
        QCOMPARE(count->text(), VEXOCountText::pageCommentCount(before));

        VEXOTucaoEditMenuView* edit = m_fx.editBubble(m_fx.bubbleOf(id));
        QVERIFY(edit);
        QVERIFY(tapItem(edit, 1));
        QTRY_COMPARE(noticeOn(m_fx.screen()), QStringLiteral("吐槽删除成功!"));
        QTRY_VERIFY(!editing()->tucaoEditManager());
        QCOMPARE(count->text(), VEXOCountText::pageCommentCount(before - 1));
        // The notice has gone from over the page.
        QTRY_VERIFY(person::whyNotReachable(m_fx.shownPage()).isEmpty());

        VEXOTucaoEditMenuView* menu = placeNewComment(QStringLiteral("又一条"), QPoint(300, 600));
        QVERIFY(menu);
        QVERIFY(tapItem(menu, 0));
        QTRY_COMPARE(noticeOn(m_fx.screen()), QStringLiteral("吐槽发布成功!"));
        QTRY_VERIFY(!editing()->tucaoEditManager());
        QCOMPARE(count->text(), VEXOCountText::pageCommentCount(before));
        // A turn within the window keeps it.
        person::key(m_fx.screen(), Qt::Key_Right);
        QTRY_COMPARE(m_fx.screen()->currentPageIndex(), 1);
        person::key(m_fx.screen(), Qt::Key_Left);
        QTRY_COMPARE(m_fx.screen()->currentPageIndex(), 0);
        QCOMPARE(count->text(), VEXOCountText::pageCommentCount(before));

        m_fx.closeReader();
        open();
        QCOMPARE(m_fx.screen()->pageInfoDTO()->tucaoTotal(), before);
    }

    // An edit open while the device turns opens again on the turned screen,
    // at the same place of the page: a new comment is then published where
    // it was placed; an own comment left as it was and cancelled keeps its
    // exact rectangle on the page. A comment whose place the turned screen
    // shows below its edge is scrolled into sight.
    void editFollowsATurn_data()
    {
        QTest::addColumn<bool>("published");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<VEXOImageRect>("own");
        const VEXOImageRect high { 40, 80, 90, 30 };
        QTest::newRow("new comment, landscape to portrait") << false << false << high;
        QTest::newRow("new comment, portrait to landscape") << false << true << high;
        QTest::newRow("own comment, landscape to portrait") << true << false << high;
        QTest::newRow("own comment, portrait to landscape") << true << true << high;
        QTest::newRow("own comment low on the page, portrait to landscape")
            << true << true << VEXOImageRect { 100, 1000, 150, 40 };
    }
    void editFollowsATurn()
    {
        QFETCH(bool, published);
        QFETCH(bool, portrait);
        QFETCH(VEXOImageRect, own);
        m_fx.turn(portrait);
        const auto turnBack = qScopeGuard([] { testsupport::ReaderFixture::turn(false); });
        const QString id = published ? addOnSite(own) : QString();
        open();
        QPointer<VEXOTucaoEditMenuView> menu = published ? m_fx.editBubble(m_fx.bubbleOf(id))
                                                         : placeNewComment(QStringLiteral("转过来也在"), QPoint(150, 200));
        QVERIFY(menu);
        const std::optional<VEXOImageRect> before
            = VEXOTucaoGeometry::toImage(menu->screenRect(), m_fx.shownPage()->pageGeometry(m_fx.screen()));
        QVERIFY(before);

        m_fx.turn(!portrait);
        QTRY_COMPARE(m_fx.screen()->size(), portrait ? QSize(1024, 768) : QSize(768, 1024));
        QTRY_VERIFY(!menu);
        QTRY_VERIFY(editing()->tucaoEditManager());
        VEXOTucaoEditMenuView* turned = m_fx.openEditFan();
        QVERIFY(turned);
        QCOMPARE(editing()->tucaoEditManager()->geometry(), m_fx.screen()->rect());
        QCOMPARE(editing()->tucaoEditManager()->isPublished(), published);
        QVERIFY(m_fx.screen()->rect().contains(turned->tucaoView()->geometry()));
        const std::optional<VEXOImageRect> after
            = VEXOTucaoGeometry::toImage(turned->screenRect(), m_fx.shownPage()->pageGeometry(m_fx.screen()));
        QVERIFY(after);
        // The same place of the page, up to the screen's whole points.
        QVERIFY2(qAbs(after->x - before->x) <= 3 && qAbs(after->y - before->y) <= 3,
            qPrintable(QStringLiteral("%1,%2 became %3,%4").arg(before->x).arg(before->y).arg(after->x).arg(after->y)));

        if (published) {
            QVERIFY(tapItem(turned, 2));
            QTRY_VERIFY(!editing()->tucaoEditManager());
            TucaoView* back = m_fx.bubbleOf(id);
            QVERIFY(back && back->isVisible());
            QCOMPARE(back->imageRect(), own);
            QVERIFY(m_fx.requests(QStringLiteral("ios/pad/edit_tucao.php")).isEmpty());
        } else {
            QVERIFY(tapItem(turned, 0));
            QTRY_COMPARE(noticeOn(m_fx.screen()), QStringLiteral("吐槽发布成功!"));
            const QList<devsite::RequestRecord> adds = m_fx.requests(QStringLiteral("ios/pad/add_tucao.php"));
            QCOMPARE(adds.size(), 1);
            QVERIFY(qAbs(adds.first().form.value(QStringLiteral("x")).toInt() - before->x) <= 3);
            QVERIFY(qAbs(adds.first().form.value(QStringLiteral("y")).toInt() - before->y) <= 3);
        }
    }

    // A bubble of another reader, or of this reader after signing out,
    // opens no editor.
    void onlyOwnCommentsOpenTheEditor()
    {
        const QString id = addOnSite({ 10, 10, 50, 20 });
        m_fx.signIn(QStringLiteral("member"));
        open();
        TucaoView* bubble = m_fx.bubbleOf(id);
        QVERIFY(bubble && !bubble->takesLongPress());
        // A finger held on it reaches the page under it, which opens nothing.
        QTRY_VERIFY(bubble->isVisibleTo(m_fx.shownPage()));
        const QPoint on = m_fx.shownPage()->mapFromGlobal(bubble->mapToGlobal(bubble->rect().center()));
        PERSON_LONG_PRESS(m_fx.shownPage(), on, 900);
        QVERIFY(!editing()->tucaoEditManager());
        // Nor does the editor take it when asked straight.
        editing()->showTucaoEditViewWithTucaoView(bubble);
        QVERIFY(!editing()->tucaoEditManager());
    }
};

QTEST_MAIN(TestPageComments)
#include "tst_pagecomments.moc"
