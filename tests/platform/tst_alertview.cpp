#include "platform/AlertView.h"
#include "platform/ViewTag.h"
#include "support/Person.h"
#include "support/QueuedInput.h"
#include "support/StandInWindowSystem.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <optional>

using platform::AlertView;
using platform::AlertViewDelegate;

namespace {

// A plain (non-QObject) delegate that records what it was told.
struct RecordingDelegate : AlertViewDelegate {
    QList<QPair<AlertView*, int>> calls;
    void alertView(AlertView* alertView, int buttonIndex) override
    {
        calls.append({ alertView, buttonIndex });
    }
};

// A QObject delegate, like a screen that answers its alerts.
class ScreenDelegate : public QWidget, public AlertViewDelegate {
public:
    int calls = 0;
    void alertView(AlertView*, int) override { ++calls; }
};

QPushButton* buttonTitled(AlertView* alert, const QString& title)
{
    const auto buttons = alert->findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        if (b->text() == title)
            return b;
    }
    return nullptr;
}

// How the press before an alert comes.
enum Before { ItsPress, Queued, SlowTap };

} // namespace

class TestAlertView : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1024, 768);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
        qDeleteAll(AlertView::visibleAlerts());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Tapping each button reports the index the tablet toolkit would give.
    void tappedButtonTellsItsIndex_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<int>("index");
        const QStringList two { "确定", "购买" };
        QTest::newRow("cancel is 0") << "取消" << two << QStringList { "取消", "确定", "购买" } << "取消" << 0;
        QTest::newRow("first other after cancel") << "取消" << two << QStringList { "取消", "确定", "购买" } << "确定" << 1;
        QTest::newRow("last other after cancel") << "取消" << two << QStringList { "取消", "确定", "购买" } << "购买" << 2;
        QTest::newRow("no cancel: first other is 0") << "" << two << two << "确定" << 0;
        QTest::newRow("no cancel: second other") << "" << two << two << "购买" << 1;
        QTest::newRow("cancel only") << "知道了" << QStringList() << QStringList { "知道了" } << "知道了" << 0;
        QTest::newRow("one other, side by side with cancel") << "取消" << QStringList { "登录" }
                                                              << QStringList { "取消", "登录" } << "登录" << 1;
    }

    void tappedButtonTellsItsIndex()
    {
        QFETCH(QString, cancel);
        QFETCH(QStringList, others);
        QFETCH(QStringList, titles);
        QFETCH(QString, tapped);
        QFETCH(int, index);

        RecordingDelegate delegate;
        auto* alert = new AlertView("温馨提醒", "message", &delegate, cancel, others);
        alert->setTag(10002);
        QCOMPARE(alert->buttonTitles(), titles);
        QCOMPARE(alert->cancelButtonIndex(), cancel.isEmpty() ? -1 : 0);
        QSignalSpy clicked(alert, &AlertView::clicked);
        alert->show();

        QPushButton* button = buttonTitled(alert, tapped);
        QVERIFY(button);
        QVERIFY(button->isVisible());
        PERSON_TAP(button);

        QCOMPARE(delegate.calls.size(), 1);
        QCOMPARE(delegate.calls.at(0).first, alert);
        QCOMPARE(delegate.calls.at(0).second, index);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), index);
    }

    void foundWhileShownAndGoneAfterAnswer()
    {
        RecordingDelegate delegate;
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        auto* alert = new AlertView("提示", "网络死掉了", &delegate, "取消", { "重试" });
        alert->setTag(10001);
        QVERIFY(AlertView::visibleAlerts().isEmpty()); // not shown yet
        alert->show();

        const QList<AlertView*> shown = AlertView::visibleAlerts();
        QCOMPARE(shown.size(), 1);
        AlertView* found = shown.first();
        QCOMPARE(found->tag(), 10001);
        QCOMPARE(platform::viewWithTag(m_window.get(), 10001), found);
        QCOMPARE(found->title(), QStringLiteral("提示"));
        QCOMPARE(found->message(), QString::fromUtf8("网络死掉了"));

        QPointer<AlertView> guard(found);
        found->clickButton(1);
        QCOMPARE(delegate.calls.size(), 1);
        QCOMPARE(delegate.calls.at(0).second, 1);
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        QTRY_VERIFY(guard.isNull()); // deleted once control is back in the loop

        // Answering twice, or an index that does not exist, tells nothing.
        auto* second = new AlertView("提示", "", &delegate, "", { "好" });
        second->show();
        second->clickButton(5);
        second->clickButton(-1);
        QCOMPARE(delegate.calls.size(), 1);
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        second->clickButton(0);
        second->clickButton(0);
        QCOMPARE(delegate.calls.size(), 2);
    }

    void clearedOrDestroyedDelegateIsNotCalled()
    {
        RecordingDelegate plain;
        auto* alert = new AlertView("t", "m", &plain, "取消", {});
        alert->show();
        alert->setDelegate(nullptr);
        QPointer<AlertView> guard(alert);
        alert->clickButton(0);
        QVERIFY(plain.calls.isEmpty());
        QTRY_VERIFY(guard.isNull()); // still closes

        auto screen = std::make_unique<ScreenDelegate>();
        auto* second = new AlertView("t", "m", screen.get(), "取消", { "确定" });
        second->show();
        QCOMPARE(second->delegate(), static_cast<AlertViewDelegate*>(screen.get()));
        screen.reset();
        QCOMPARE(second->delegate(), nullptr);
        QSignalSpy clicked(second, &AlertView::clicked);
        second->clickButton(1); // must not call into the destroyed screen
        QCOMPARE(clicked.size(), 1);
    }

    // A delegate that deletes the alert while being told is safe.
    void delegateMayDeleteTheAlert()
    {
        struct Deleting : AlertViewDelegate {
            void alertView(AlertView* alert, int) override { delete alert; }
        } deleting;
        auto* alert = new AlertView("t", "m", &deleting, "取消", {});
        alert->show();
        alert->clickButton(0);
        QVERIFY(AlertView::visibleAlerts().isEmpty());
    }

    // An open alert shades its window and takes every touch and key: a
    // button under it cannot be reached, a click on the window where it lies
    // does nothing, and typing goes nowhere, even into a field given the
    // keys meanwhile. Answered, the window is as before: the button works and
    // the field that had the keys has them again.
    void takesEveryTouchAndKeyUntilAnswered()
    {
        auto* behind = new QPushButton(QStringLiteral("我的月票"), m_window.get());
        behind->setGeometry(20, 20, 200, 40);
        auto* field = new QLineEdit(m_window.get());
        field->setGeometry(20, 700, 200, 30);
        behind->show();
        field->show();
        field->setFocus();
        QSignalSpy pressed(behind, &QPushButton::clicked);
        const QPoint corner(400, 30);
        const QColor before = m_window->grab().toImage().pixelColor(corner);

        RecordingDelegate delegate;
        auto* alert = new AlertView("温馨提醒", "您真的要注销么", &delegate, "", { "确定", "取消" });
        alert->show();
        QVERIFY(m_window->grab().toImage().pixelColor(corner).lightness() < before.lightness() - 40);
        QVERIFY(!person::whyNotReachable(behind).isEmpty());
        // A finger on the button's place lands on whatever lies on top there.
        const QPoint onButton = behind->mapTo(m_window.get(), QPoint(100, 20));
        QWidget* onTop = m_window->childAt(onButton);
        QVERIFY(onTop && onTop != behind);
        const QPoint onTopPos = onTop->mapFrom(m_window.get(), onButton);
        QVERIFY(person::tapAt(onTop, onTopPos));
        QVERIFY(person::doubleTapAt(onTop, onTopPos));
        person::type(m_window.get(), QStringLiteral("abc"));
        field->setFocus();
        person::type(m_window.get(), QStringLiteral("def"));
        person::key(m_window.get(), Qt::Key_Tab);
        person::key(m_window.get(), Qt::Key_Return);
        QCOMPARE(pressed.size(), 0);
        QCOMPARE(field->text(), QString());
        QVERIFY(delegate.calls.isEmpty());
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView*> { alert });

        PERSON_TAP(alert->button(1));
        QCOMPARE(delegate.calls.size(), 1);
        QCOMPARE(delegate.calls.at(0).second, 1);
        QCOMPARE(m_window->grab().toImage().pixelColor(corner), before);
        person::type(m_window.get(), QStringLiteral("ok"));
        QCOMPARE(field->text(), QStringLiteral("ok"));
        PERSON_TAP(behind);
        QCOMPARE(pressed.size(), 1);
    }

    // No press answers an alert no one saw. A press that began before the
    // alert came on screen (the press whose handling brings it, as a
    // start-up's deferred work does; or one that waited while the app was
    // held up) goes where the finger was aimed, and the alert stays until a
    // press made after it answers it, however long the app took over the
    // tap that brought it.
    void aPressFromBeforeTheAlertIsNotItsAnswer_data()
    {
        QTest::addColumn<int>("before");
        QTest::newRow("its press brings the alert") << int(ItsPress);
        QTest::newRow("waited while the app was held up") << int(Queued);
        QTest::newRow("its tap brings the alert after a long time") << int(SlowTap);
    }
    void aPressFromBeforeTheAlertIsNotItsAnswer()
    {
        QFETCH(int, before);
        auto* behind = new QPushButton(QStringLiteral("书架"), m_window.get());
        behind->setGeometry(m_window->rect());
        behind->show();
        QSignalSpy clicked(behind, &QPushButton::clicked);
        RecordingDelegate delegate;
        QPointer<AlertView> alert;
        const auto showAlert = [&] {
            alert = new AlertView("温馨提醒", "你喜欢这个应用吗？", &delegate, "", { "喜欢", "不喜欢" });
            alert->show();
        };
        // Where the alert's second button comes.
        showAlert();
        const QPoint aimed = alert->button(1)->mapTo(m_window.get(), alert->button(1)->rect().center());
        delete alert;
        QTRY_COMPARE(person::whyNotReachable(behind, aimed), QString());

        if (before == Queued) {
            // A tap handled promptly first: the app knows the finger's clock.
            PERSON_TAP_AT(behind, QPoint(5, 5));
            QCOMPARE(clicked.count(), 1);
            clicked.clear();
            // The finger taps at once; the app, held up, shows the alert
            // (a timer fell due) before it gets to the tap.
            QTest::qWait(2 * QTest::mouseDoubleClickInterval + 100);
            QTimer::singleShot(1, m_window.get(), showAlert);
            QueuedInput input(m_window.get());
            QVERIFY(input.tap(behind, aimed, 0));
            input.deliverAfterStall(200);
        } else if (before == SlowTap) {
            // The tap's handling keeps the app busy a good while (longer
            // than a tap and the pause between two taps) before the alert
            // comes; the finger's clock runs on meanwhile.
            const QMetaObject::Connection slow = connect(behind, &QPushButton::clicked, this, [&] {
                QThread::msleep(3 * QTest::mouseDoubleClickInterval);
                showAlert();
            });
            PERSON_TAP_AT(behind, aimed);
            disconnect(slow);
        } else {
            // The window's own filter brings the alert when a press reaches
            // it, before the view under the finger gets the press.
            struct OnPress : QObject {
                std::function<void()> work;
                bool eventFilter(QObject*, QEvent* event) override
                {
                    if (event->type() == QEvent::MouseButtonPress && work)
                        std::exchange(work, nullptr)();
                    return false;
                }
            } onPress;
            onPress.work = showAlert;
            m_window->windowHandle()->installEventFilter(&onPress);
            PERSON_TAP_AT(behind, aimed);
            m_window->windowHandle()->removeEventFilter(&onPress);
        }
        QVERIFY(alert);
        QVERIFY(delegate.calls.isEmpty());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView*> { alert.data() });
        // Now the alert covers the view, and a tap made after it answers it.
        QVERIFY(!person::whyNotReachable(behind, aimed).isEmpty());
        PERSON_TAP(alert->button(1));
        QCOMPARE(delegate.calls.size(), 1);
        QCOMPARE(delegate.calls.at(0).second, 1);
        QCOMPARE(clicked.count(), 1);
    }

    // Where the window system's clock can be asked, a press made before the
    // alert was on screen is not its answer, however late the app reads it
    // and whatever the app learnt of that clock before: here the press is
    // the first the app hears of the window system's clock. An alert is on
    // screen once it has come in, a quarter second after its first frame.
    // The press goes where it was aimed; a press made after answers the
    // alert.
    void aPressMadeBeforeItWasDrawnIsNotItsAnswer_data()
    {
        QTest::addColumn<int>("readMs");  // -1: read at once, before the alert may have been drawn
        QTest::addColumn<int>("lateMs");  // how long the press was on its way (read after the clock's answer: 0)
        QTest::addColumn<int>("afterFirstFrameMs"); // -1: made before the alert was shown
        QTest::newRow("read at once") << -1 << 0 << -1;
        QTest::newRow("read after the alert was drawn") << 300 << 0 << -1;
        QTest::newRow("on its way while the alert was drawn") << 0 << 300 << -1;
        QTest::newRow("made as the alert came in") << 300 << 0 << 100;
    }
    void aPressMadeBeforeItWasDrawnIsNotItsAnswer()
    {
        QFETCH(int, readMs);
        QFETCH(int, lateMs);
        QFETCH(int, afterFirstFrameMs);
        auto* behind = new QPushButton(QStringLiteral("书架"), m_window.get());
        behind->setGeometry(m_window->rect());
        behind->show();
        QSignalSpy clicked(behind, &QPushButton::clicked);
        RecordingDelegate delegate;
        QPointer<AlertView> alert;
        const auto showAlert = [&] {
            alert = new AlertView("温馨提醒", "你喜欢这个应用吗？", &delegate, "", { "喜欢", "不喜欢" });
            alert->show();
        };
        // Where the alert's first button comes.
        showAlert();
        const QPoint aimed = alert->button(0)->mapTo(m_window.get(), alert->button(0)->rect().center());
        delete alert;
        QTRY_COMPARE(person::whyNotReachable(behind, aimed), QString());

        // A window system whose clock the app has not seen yet.
        StandInWindowSystem windowSystem(qint64(QTest::lastMouseTimestamp) + 10'000'000);
        std::optional<QueuedInput> tap;
        if (afterFirstFrameMs < 0) {
            tap.emplace(m_window.get(), windowSystem.now());
            QVERIFY(tap->tap(behind, aimed, 0, 60));
            showAlert();
        } else {
            // The finger lands where the alert's button has just come.
            showAlert();
            QTRY_VERIFY(windowSystem.lastAnswer() > 0);
            tap.emplace(m_window.get(), windowSystem.lastAnswer() + afterFirstFrameMs);
            QVERIFY(tap->tap(alert->button(0), alert->button(0)->rect().center(), 0, 60));
        }
        if (lateMs > 0) {
            tap->deliverAsMade(lateMs);
        } else {
            if (readMs > 0)
                QTest::qWait(readMs); // drawn and the clock's answer back meanwhile
            tap->deliverAfterStall(0);
        }
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(windowSystem.questions(), 1);
        QVERIFY(alert);
        QVERIFY(delegate.calls.isEmpty());
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView*> { alert.data() });
        QVERIFY(!person::whyNotReachable(behind, aimed).isEmpty());

        // A person who has read the alert.
        QTest::qWait(300);
        QueuedInput answer(m_window.get(), windowSystem.now());
        QVERIFY(answer.tap(alert->button(1), alert->button(1)->rect().center(), 0, 60));
        answer.deliverAfterStall(0);
        QCOMPARE(delegate.calls.size(), 1);
        QCOMPARE(delegate.calls.at(0).second, 1);
        QCOMPARE(clicked.count(), 1);
    }

    // Alerts open at once are answered newest first: the older one lies
    // under the shade until the newer one is answered; the shade follows the
    // window when it turns, and goes with the last alert, also with one
    // deleted unanswered.
    void newestAlertIsAnsweredFirst()
    {
        // The screen in the window, large enough for both orientations.
        auto* screen = new QWidget(m_window.get());
        screen->setGeometry(0, 0, 1024, 1024);
        screen->show();
        const QPoint lowCorner(5, 1000);
        RecordingDelegate delegate;
        auto* older = new AlertView("提示", "older", &delegate, "取消", {});
        older->show();
        auto* newer = new AlertView("提示", "newer", &delegate, "取消", {});
        newer->show();
        QCOMPARE(AlertView::visibleAlerts(), (QList<AlertView*> { older, newer }));
        QVERIFY(!person::whyNotReachable(older->button(0)).isEmpty());
        m_window->resize(768, 1024);
        QVERIFY(!person::whyNotReachable(older->button(0)).isEmpty());
        QVERIFY(person::whyNotReachable(screen, lowCorner).contains(QStringLiteral("Shade")));

        PERSON_TAP(newer->button(0));
        QCOMPARE(delegate.calls.size(), 1);
        QCOMPARE(delegate.calls.at(0).first, newer);
        QCOMPARE(person::whyNotReachable(older->button(0)), QString());
        QVERIFY(!person::whyNotReachable(screen, lowCorner).isEmpty());

        delete older;
        QTRY_COMPARE(person::whyNotReachable(screen, lowCorner), QString());
    }

    void centredOverTheActiveWindow()
    {
        auto* alert = new AlertView("温馨提醒", "message", nullptr, "取消", { "确定" });
        alert->show();
        QCOMPARE(alert->window(), m_window.get());
        QVERIFY(!alert->isWindow());
        QCOMPARE(alert->geometry().center(), m_window->rect().center());

        // Stays centred when the window turns.
        m_window->resize(768, 1024);
        QCOMPARE(alert->geometry().center(), m_window->rect().center());
    }

    void ownToolWindowWithoutAnyWindow()
    {
        m_window.reset();
        RecordingDelegate delegate;
        auto* alert = new AlertView("提示", "没有窗口", &delegate, "取消", { "确定" });
        alert->show();
        QVERIFY(alert->isWindow());
        QCOMPARE(alert->windowType(), Qt::Tool);
        QVERIFY(alert->isVisible());
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView*> { alert });

        // Closing the window answers with the cancel button.
        alert->close();
        QCOMPARE(delegate.calls.size(), 1);
        QCOMPARE(delegate.calls.at(0).second, 0);
        QVERIFY(AlertView::visibleAlerts().isEmpty());
    }

    void textsArePlainAndChineseRenders()
    {
        const QString title = "<b>提示</b>";
        const QString message = QString::fromUtf8("请求服务器失败，网络信号不是太好哟~ <i>x</i>");
        auto* alert = new AlertView(title, message, nullptr, "取消", { "A & B" });
        alert->show();

        const auto labels = alert->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 2);
        for (QLabel* label : labels) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(label->text() == title || label->text() == message);

            // Every glyph of the Chinese text resolves to a real glyph, not
            // the missing-glyph box (index 0).
            QTextLayout layout(label->text(), label->font());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const auto runs = layout.glyphRuns();
            QVERIFY(!runs.isEmpty());
            for (const QGlyphRun& run : runs) {
                for (quint32 glyph : run.glyphIndexes())
                    QVERIFY2(glyph != 0, qPrintable(run.rawFont().familyName()));
            }
        }

        // '&' is shown, not taken as a keyboard mnemonic.
        QCOMPARE(alert->buttonTitles().at(1), QStringLiteral("A & B"));
        QVERIFY(alert->button(1)->shortcut().isEmpty());
    }

private:
    std::unique_ptr<QWidget> m_window;
};

QTEST_MAIN(TestAlertView)
#include "tst_alertview.moc"
