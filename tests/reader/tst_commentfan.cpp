// Placing, moving and resizing a new page comment in the reading screen,
// done as a person does: the page-comment menu's write button, the text
// typed, a placing press that carries the comment's box, then the edit
// fan's move and resize handles held and dragged. The comment follows the
// finger, grows and shrinks the way the finger goes, and never lies under
// a button it can be told by.

#include "ReaderFixture.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "reader/TucaoView.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOReadTucaoEditing.h"
#include "reader/VEXOTuCaoEditManager.h"
#include "reader/VEXOTuCaoInputView.h"
#include "reader/VEXOTuCaoMenuView.h"
#include "reader/VEXOTucaoEditMenuView.h"
#include "state/VEXOUserConfig.h"
#include "support/Person.h"

#include <QLineEdit>
#include <QLineF>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

class TestCommentFan : public QObject {
    Q_OBJECT

    testsupport::ReaderFixture m_fx;
    QString m_comicId;
    QString m_chapterId;

    VEXOReadTucaoEditing* editing() const { return m_fx.screen()->findChild<VEXOReadTucaoEditing*>(); }

    // Opens the chapter at its first page and waits for the image and the
    // page's comments.
    void open()
    {
        m_fx.open(m_comicId, m_chapterId);
        QVERIFY2(m_fx.waitForReader(true), "the first page and its comments do not show");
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
        const devsite::ComicRef comic = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
        m_comicId = comic.comicId;
        m_chapterId = comic.chapters.first().chapterId;
    }

    void init()
    {
        VEXOUserConfig::shareUserConfigInstance().setIsDisplayTuCao(true);
        m_fx.signIn(QStringLiteral("reader"));
        m_fx.clearSite();
    }

    void cleanup() { m_fx.closeReader(); }

    // Placing a new comment: from the press on, its box shows under the
    // finger in place of the hint and follows it; on the release the editor
    // opens with the box exactly where it was last seen.
    void newCommentBoxFollowsTheFinger()
    {
        open();
        QVERIFY(m_fx.tapWriteButton());
        QPointer<VEXOTuCaoInputView> input = editing()->inputView();
        QVERIFY(input);
        PERSON_TAP(input->textField());
        person::type(input, QStringLiteral("放这里"));
        PERSON_TAP(input->confirmButton());
        QVERIFY(input->isLocation() && input->placingHint()->isVisible());
        QVERIFY(!input->placingBox() || !input->placingBox()->isVisible());

        const QPoint from = input->placingHint()->geometry().center();
        QVERIFY(person::press(input, from));
        QVERIFY(input->placingBox() && input->placingBox()->isVisible());
        QVERIFY(!input->placingHint()->isVisible());
        QCOMPARE(input->placingBox()->geometry().topLeft(), from);
        const QPoint to(120, 260);
        for (int step = 1; step <= 8; ++step)
            person::moveTo(input, from + (to - from) * step / 8);
        QCOMPARE(input->placingBox()->geometry().topLeft(), to);
        // The input covers the screen: its points are the screen's.
        QCOMPARE(input->geometry(), m_fx.screen()->rect());
        const QRect seen = input->placingBox()->geometry();
        person::release(input, to);
        QTRY_VERIFY(!input);
        VEXOTucaoEditMenuView* menu = m_fx.openEditFan();
        QVERIFY(menu);
        QCOMPARE(menu->screenRect().toRect(), seen);
    }

    // A new comment's text stays beside its edit fan wherever it is placed:
    // no button (the resize handle among them) lies on it once the fan
    // opens, nor after the resize handle is dragged as far as it goes.
    void newCommentBesideItsFan_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QPoint>("at");
        const QList<QPoint> landscape { { 100, 600 }, { 100, 100 }, { 600, 100 }, { 600, 600 }, { 512, 384 } };
        const QList<QPoint> portrait { { 100, 800 }, { 100, 100 }, { 560, 100 }, { 560, 800 }, { 384, 512 } };
        for (const QPoint& p : landscape)
            QTest::addRow("landscape at %d,%d", p.x(), p.y()) << false << p;
        for (const QPoint& p : portrait)
            QTest::addRow("portrait at %d,%d", p.x(), p.y()) << true << p;
    }
    void newCommentBesideItsFan()
    {
        QFETCH(bool, portrait);
        QFETCH(QPoint, at);
        m_fx.turn(portrait);
        const auto turnBack = qScopeGuard([] { testsupport::ReaderFixture::turn(false); });
        open();
        QCOMPARE(m_fx.screen()->size(), portrait ? QSize(768, 1024) : QSize(1024, 768));
        const QString text = QStringLiteral("这一页的分镜真是太精彩了，主角回头的那一下让人起鸡皮疙瘩");
        VEXOTucaoEditMenuView* menu = placeNewComment(text, at);
        QVERIFY(menu);
        TucaoView* bubble = menu->tucaoView();
        QCOMPARE(bubble->geometry().topLeft(), at);
        QVERIFY(menu->rect().contains(bubble->geometry()));
        const auto besideFan = [&]() -> QString {
            for (int i = 0; i < VEXOTucaoEditMenuView::kItemCount; ++i) {
                const QRect item = menu->item(i)->geometry();
                if (item.intersects(bubble->geometry()))
                    return QStringLiteral("item %1 at %2,%3 lies on the text at %4,%5 %6x%7")
                        .arg(i).arg(item.x()).arg(item.y()).arg(bubble->x()).arg(bubble->y())
                        .arg(bubble->width()).arg(bubble->height());
            }
            return QString();
        };
        QString why = besideFan();
        QVERIFY2(why.isEmpty(), qPrintable(why));

        // The resize handle held and dragged right and down as far as a
        // finger goes: the text never runs under a button (the handle
        // itself, under the finger, aside).
        VEXOTucaoMenuItem* handle = menu->item(4);
        QVERIFY(person::whyNotReachable(handle).isEmpty());
        const QPoint grip = handle->mapTo(menu, handle->rect().center());
        QVERIFY(person::press(handle, handle->rect().center()));
        QTest::qWait(300);
        for (int step = 1; step <= 10; ++step) {
            person::moveTo(menu, grip + QPoint(step * 15, step * 15));
            for (int i = 0; i < VEXOTucaoEditMenuView::kItemCount - 1; ++i) {
                const QRect item = menu->item(i)->geometry();
                QVERIFY2(!item.intersects(bubble->geometry()),
                    qPrintable(QStringLiteral("item %1 at %2,%3 lies on the text at %4,%5 %6x%7")
                                   .arg(i).arg(item.x()).arg(item.y()).arg(bubble->x()).arg(bubble->y())
                                   .arg(bubble->width()).arg(bubble->height())));
            }
        }
        person::release(menu, grip + QPoint(150, 150));
        QVERIFY(menu->rect().contains(bubble->geometry()));
        // The handle back in the fan, beside the text.
        QTRY_VERIFY(QLineF(handle->center(), handle->endPoint).length() < 1);
        why = besideFan();
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // The resize handle, held, stays under the finger, and the comment
    // grows and shrinks the way the finger goes: left narrower (and taller
    // as its text wraps), down taller, up shorter again, right wider again;
    // its top left corner stays. Let go, the handle goes back into the fan.
    void resizeFollowsTheFinger_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QPoint>("at");
        // Each way the fan opens.
        const QList<QPoint> landscape { { 100, 100 }, { 600, 100 }, { 100, 600 }, { 600, 600 } };
        const QList<QPoint> portrait { { 100, 100 }, { 560, 800 } };
        for (const QPoint& p : landscape)
            QTest::addRow("landscape at %d,%d", p.x(), p.y()) << false << p;
        for (const QPoint& p : portrait)
            QTest::addRow("portrait at %d,%d", p.x(), p.y()) << true << p;
    }
    void resizeFollowsTheFinger()
    {
        QFETCH(bool, portrait);
        QFETCH(QPoint, at);
        m_fx.turn(portrait);
        const auto turnBack = qScopeGuard([] { testsupport::ReaderFixture::turn(false); });
        open();
        VEXOTucaoEditMenuView* menu = placeNewComment(QStringLiteral("hello tucao box"), at);
        QVERIFY(menu);
        TucaoView* bubble = menu->tucaoView();
        const QRect start = bubble->geometry();
        VEXOTucaoMenuItem* handle = menu->item(4);
        const QPointF rest = handle->center();
        QVERIFY(person::whyNotReachable(handle).isEmpty());
        QPoint finger = handle->mapTo(menu, handle->rect().center());
        QVERIFY(person::press(handle, handle->rect().center()));
        QTest::qWait(300);
        // The finger goes `way` over the screen in a few steps; the handle
        // stays under it all along, and the text inside the comment.
        const auto go = [&](const QPoint& way) {
            for (int step = 1; step <= 5; ++step) {
                const QPoint at = finger + way * step / 5;
                person::moveTo(menu, at);
                const QPoint under = handle->mapTo(menu, handle->rect().center());
                QVERIFY2((under - at).manhattanLength() <= 2,
                    qPrintable(QStringLiteral("the finger at %1,%2, the handle at %3,%4")
                                   .arg(at.x()).arg(at.y()).arg(under.x()).arg(under.y())));
                QVERIFY2(QRectF(bubble->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(bubble->textRect()),
                    qPrintable(QStringLiteral("the text outgrows its %1x%2 comment").arg(bubble->width()).arg(bubble->height())));
            }
            finger += way;
            QCOMPARE(bubble->geometry().topLeft(), start.topLeft());
        };
#define GO(way) do { go(way); if (QTest::currentTestFailed()) return; } while (false)
        GO(QPoint(-30, 0));
        QCOMPARE(bubble->width(), start.width() - 30);
        QVERIFY(bubble->height() > start.height());
        const int wrapped = bubble->height();
        GO(QPoint(0, 20));
        QCOMPARE(bubble->size(), QSize(start.width() - 30, wrapped + 20));
        GO(QPoint(0, -20));
        QCOMPARE(bubble->size(), QSize(start.width() - 30, wrapped));
        GO(QPoint(30, 0));
        QCOMPARE(bubble->size(), start.size());
#undef GO
        person::release(menu, finger);
        QTRY_VERIFY(QLineF(handle->center(), rest).length() < 1);
        QCOMPARE(menu->screenRect().toRect(), start);
    }

    // A comment moved as far right as it goes lies over no button of a fan:
    // not its own edit fan's, nor the page-comment menu's it was written
    // from (that menu folds its fan while a comment is edited).
    void movedCommentCoversNoButton_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QPoint>("at");
        // At the height of the page-comment menu's write button.
        QTest::newRow("landscape") << false << QPoint(600, 660);
        QTest::newRow("portrait") << true << QPoint(560, 915);
    }
    void movedCommentCoversNoButton()
    {
        QFETCH(bool, portrait);
        QFETCH(QPoint, at);
        m_fx.turn(portrait);
        const auto turnBack = qScopeGuard([] { testsupport::ReaderFixture::turn(false); });
        open();
        VEXOTucaoEditMenuView* menu = placeNewComment(QStringLiteral("挪到最右边去的吐槽 far right"), at);
        QVERIFY(menu);
        TucaoView* bubble = menu->tucaoView();
        VEXOTucaoMenuItem* grip = menu->item(3);
        const QPoint from = grip->mapTo(menu, grip->rect().center());
        QVERIFY(person::press(grip, grip->rect().center()));
        QTest::qWait(300);
        for (int step = 1; step <= 20; ++step)
            person::moveTo(menu, from + QPoint(20 * step, 0));
        person::release(menu, from + QPoint(400, 0));
        // As far right as the screen lets it.
        QVERIFY2(bubble->geometry().right() >= menu->width() - 25,
            qPrintable(QStringLiteral("the comment stops at %1").arg(bubble->geometry().right())));
        const QRect comment(bubble->mapTo(m_fx.screen(), QPoint(0, 0)), bubble->size());
        VEXOTuCaoMenuView* comments = m_fx.screen()->comicViewManager()->tucaoMenuView();
        QList<QWidget*> buttons;
        for (int tag = 700; tag <= 704; ++tag)
            buttons << comments->fanButton(tag);
        for (int i = 0; i < VEXOTucaoEditMenuView::kItemCount; ++i)
            buttons << menu->item(i);
        for (QWidget* button : std::as_const(buttons)) {
            if (!button->isVisibleTo(m_fx.screen()))
                continue;
            const QRect shown = QRect(button->mapTo(m_fx.screen(), QPoint(0, 0)), button->size()) & m_fx.screen()->rect();
            QVERIFY2(!shown.intersects(comment),
                qPrintable(QStringLiteral("the comment at %1,%2 %3x%4 lies over %5 at %6,%7 %8x%9")
                               .arg(comment.x()).arg(comment.y()).arg(comment.width()).arg(comment.height())
                               .arg(QString::fromLatin1(button->metaObject()->className()))
                               .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        }
    }
};

QTEST_MAIN(TestCommentFan)
#include "tst_commentfan.moc"
