#include "Person.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
    const QString& text, bool autorep, ushort count);

namespace person {
namespace {

QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget->objectName());
    const QRect g = widget->geometry();
    text += QStringLiteral(" at %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    if (const QWidget* parent = widget->parentWidget())
        text += QStringLiteral(" in %1").arg(QString::fromLatin1(parent->metaObject()->className()));
    return text;
}

QString problemAt(QWidget* target, QPoint localPos)
{
    if (!target)
        return QStringLiteral("the target does not exist");
    QWidget* window = target->window();
    if (!window->isVisible() || !window->windowHandle())
        return QStringLiteral("the window of %1 is not shown").arg(describe(target));
    if (target != window && !target->isVisibleTo(window))
        return QStringLiteral("%1 is hidden").arg(describe(target));
    if (target->width() <= 0 || target->height() <= 0)
        return QStringLiteral("%1 has no size").arg(describe(target));
    if (!target->rect().contains(localPos))
        return QStringLiteral("the point %1,%2 lies outside %3").arg(localPos.x()).arg(localPos.y()).arg(describe(target));
    const QPoint windowPos = target->mapTo(window, localPos);
    if (!window->rect().contains(windowPos))
        return QStringLiteral("%1 lies outside the window at %2,%3").arg(describe(target)).arg(windowPos.x()).arg(windowPos.y());
    QWidget* hit = window->childAt(windowPos);
    if (!hit)
        hit = window;
    if (hit != target && !target->isAncestorOf(hit))
        return QStringLiteral("%1 is covered at %2,%3 by %4")
            .arg(describe(target)).arg(windowPos.x()).arg(windowPos.y()).arg(describe(hit));
    return {};
}

bool reach(QWidget* target, QPoint localPos, const Where& where)
{
    const QString problem = problemAt(target, localPos);
    if (problem.isEmpty())
        return true;
    QTest::qFail(qPrintable(QStringLiteral("a finger cannot reach it: ") + problem), where.file_name(),
        int(where.line()));
    return false;
}

QWindow* windowOf(QWidget* widget)
{
    return widget->window()->windowHandle();
}

QPoint onWindow(QWidget* target, QPoint localPos)
{
    return target->mapTo(target->window(), localPos);
}

QPoint centreOf(const QWidget* target)
{
    return QPoint(target->width() / 2, target->height() / 2);
}

// The finger's clock. Every pointer event the helper sends carries the
// time the finger did it, as the window system stamps a real finger's
// events, and the app judges a gesture by those stamps: a drag's steps lie
// `stepMs` apart and a long press lifts `holdMs` after it pressed however
// late a busy machine handles them. Events sent one by one lie at least as
// far apart as real time passed between them (a test that waits between a
// press and a release shows a rest). A press that begins a new gesture
// comes well after the last one ended, so that two gestures in a row are
// never one double tap (doubleTapAt makes one). The stamps only grow.
//
// Like a window system's, the clock keeps running while the app handles an
// event: a new gesture is stamped no earlier than the clock reads when the
// finger begins it, the time the app took over the last events included. A
// clock that stopped while the app was busy would fall behind real time on
// a slow machine, and the app, which reads the finger's clock from the
// stamps it has seen (an alert notes it when it comes on screen), would take
// a tap made after an alert appeared for one made before it.
class FingerClock {
public:
    // The stamp for an event that comes `gapMs` after the last one, or,
    // when `gapMs` is negative, as long after it as really passed.
    int next(int gapMs)
    {
        qint64 base = m_last;
        // Mouse events sent by other means since ours go first: ours follow.
        if (QTest::lastMouseTimestamp != m_qtestAfterLast)
            base = qMax(base, qint64(QTest::lastMouseTimestamp));
        qint64 gap = gapMs;
        if (gapMs < 0)
            gap = m_sinceLast.isValid() ? m_sinceLast.elapsed() : 0;
        return int(base + qMax<qint64>(1, gap));
    }
    // The stamp for a press that begins a new gesture.
    int nextGesture()
    {
        const qint64 stamp = qMax<qint64>(next(-1), m_last + QTest::mouseDoubleClickInterval);
        return int(qMax(stamp, now() + 1));
    }
    // Sends one event stamped `stamp` (from next()).
    void send(QTest::MouseAction action, QWindow* window, QPoint at, int stamp)
    {
        // The clock reads at least this stamp now and runs on from it.
        if (!m_real.isValid()) {
            m_real.start();
            m_lead = stamp;
        }
        m_lead = qMax(m_lead, stamp - m_real.elapsed());
        QTest::lastMouseTimestamp = stamp - 1;
        switch (action) {
        case QTest::MousePress:
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at, 1);
            break;
        case QTest::MouseRelease:
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at, 1);
            break;
        default:
            QTest::mouseMove(window, at, 1);
            break;
        }
        m_last = stamp;
        m_qtestAfterLast = QTest::lastMouseTimestamp;
        // Real time counts from when the app has had the event: how long it
        // took to handle it is the machine's time, not the finger's.
        m_sinceLast.start();
    }

private:
    // What the finger's clock reads now: real time since the first event,
    // run on from the stamp that lay furthest ahead of it.
    qint64 now() const
    {
        return m_real.isValid() ? m_real.elapsed() + m_lead : 0;
    }

    qint64 m_last = 0;
    int m_qtestAfterLast = 0;
    QElapsedTimer m_sinceLast;
    QElapsedTimer m_real;
    qint64 m_lead = 0;
};

FingerClock& finger()
{
    static FingerClock clock;
    return clock;
}

// An event `gapMs` after the finger's last one (negative: as real time
// passed; a press then begins a new gesture).
void act(QTest::MouseAction action, QWindow* window, QPoint at, int gapMs = -1)
{
    FingerClock& clock = finger();
    const bool newGesture = action == QTest::MousePress && gapMs < 0;
    clock.send(action, window, at, newGesture ? clock.nextGesture() : clock.next(gapMs));
}

// How long a quick tap holds the press, and how far apart a double tap's
// two taps come.
constexpr int kTapHoldMs = 50;
constexpr int kDoubleTapGapMs = 100;

} // namespace

QString whyNotReachable(QWidget* target, QPoint localPos)
{
    if (target && localPos.isNull())
        localPos = centreOf(target);
    return problemAt(target, localPos);
}

bool tapAt(QWidget* target, QPoint localPos, Where where)
{
    if (!reach(target, localPos, where))
        return false;
    QWindow* window = windowOf(target);
    const QPoint at = onWindow(target, localPos);
    QPointer<QWindow> guard = window;
    act(QTest::MousePress, window, at);
    // The window, not the widget, gets the release: the widget may have
    // gone away while the press was handled.
    if (guard)
        act(QTest::MouseRelease, window, at, kTapHoldMs);
    return true;
}

bool tap(QWidget* target, Where where)
{
    if (!target) {
        QTest::qFail("a finger cannot reach it: the target does not exist", where.file_name(), int(where.line()));
        return false;
    }
    return tapAt(target, centreOf(target), where);
}

bool doubleTapAt(QWidget* target, QPoint localPos, Where where)
{
    return doubleTapAt(target, localPos, localPos, where);
}

bool doubleTapAt(QWidget* target, QPoint firstLocal, QPoint secondLocal, Where where)
{
    if (!reach(target, firstLocal, where) || !reach(target, secondLocal, where))
        return false;
    QPointer<QWindow> window = windowOf(target);
    const QPoint first = onWindow(target, firstLocal);
    const QPoint second = onWindow(target, secondLocal);
    act(QTest::MousePress, window, first);
    if (window)
        act(QTest::MouseRelease, window, first, kTapHoldMs);
    if (window)
        act(QTest::MousePress, window, second, kDoubleTapGapMs);
    if (window)
        act(QTest::MouseRelease, window, second, kTapHoldMs);
    return true;
}

bool longPressAt(QWidget* target, QPoint localPos, int holdMs, Where where)
{
    if (!reach(target, localPos, where))
        return false;
    QPointer<QWindow> window = windowOf(target);
    const QPoint at = onWindow(target, localPos);
    act(QTest::MousePress, window, at);
    // The app's timers (a long press) run on real time: the finger really
    // stays down that long, and its release is stamped that long after the
    // press however late the wait ends.
    QTest::qWait(holdMs);
    if (window)
        act(QTest::MouseRelease, window, at, holdMs);
    return true;
}

bool longPress(QWidget* target, int holdMs, Where where)
{
    if (!target) {
        QTest::qFail("a finger cannot reach it: the target does not exist", where.file_name(), int(where.line()));
        return false;
    }
    return longPressAt(target, centreOf(target), holdMs, where);
}

bool press(QWidget* target, QPoint localPos, Where where)
{
    if (!reach(target, localPos, where))
        return false;
    act(QTest::MousePress, windowOf(target), onWindow(target, localPos));
    return true;
}

void moveTo(QWidget* target, QPoint localPos, int gapMs)
{
    act(QTest::MouseMove, windowOf(target), onWindow(target, localPos), gapMs);
}

void release(QWidget* target, QPoint localPos, int gapMs)
{
    act(QTest::MouseRelease, windowOf(target), onWindow(target, localPos), gapMs);
}

bool swipe(QWidget* frame, QWidget* target, QPoint from, QPoint to, Where where)
{
    if (!press(target, target->mapFrom(frame, from), where))
        return false;
    QPointer<QWindow> window = windowOf(frame);
    const QPoint start = onWindow(frame, from);
    const QPoint end = onWindow(frame, to);
    for (int i = 1; i <= 6 && window; ++i)
        act(QTest::MouseMove, window, start + (end - start) * i / 6, 16);
    constexpr int restMs = 160;
    QTest::qWait(restMs);
    if (window)
        act(QTest::MouseRelease, window, end, restMs);
    return true;
}

bool drag(QWidget* target, QPoint fromLocal, QPoint toLocal, int steps, int stepMs, Where where)
{
    if (!reach(target, fromLocal, where))
        return false;
    // Window coordinates are taken once: the target may move or go while
    // the finger moves (a page slides, a panel closes).
    QPointer<QWindow> window = windowOf(target);
    const QPoint from = onWindow(target, fromLocal);
    const QPoint to = onWindow(target, toLocal);
    act(QTest::MousePress, window, from);
    steps = qMax(1, steps);
    for (int i = 1; i <= steps && window; ++i) {
        QTest::qWait(stepMs);
        if (!window)
            break;
        const QPoint at = from + (to - from) * i / steps;
        act(QTest::MouseMove, window, at, stepMs);
    }
    // The finger lifts as it ends its last step.
    if (window)
        act(QTest::MouseRelease, window, to, 1);
    return true;
}

void key(QWidget* anyWidgetOfWindow, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(windowOf(anyWidgetOfWindow), key, modifiers);
}

void type(QWidget* anyWidgetOfWindow, const QString& text)
{
    QWindow* window = windowOf(anyWidgetOfWindow);
    for (const QChar c : text) {
        // Characters without a key of their own (Chinese text from an input
        // method) arrive as key events that carry only the text.
        const QString one(c);
        qt_handleKeyEvent(window, QEvent::KeyPress, 0, Qt::NoModifier, one, false, 1);
        qt_handleKeyEvent(window, QEvent::KeyRelease, 0, Qt::NoModifier, one, false, 1);
        QCoreApplication::processEvents();
    }
}

} // namespace person
