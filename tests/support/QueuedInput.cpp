#include "QueuedInput.h"

#include "Person.h"
#include "StandInWindowSystem.h"

#include "platform/WindowClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <algorithm>

// The entry points through which a platform plugin queues input for the
// app, exported by QtGui (QTest reaches the synchronous one the same way).
// They are not in the public headers; these declarations match the exported
// functions.
class QWindowSystemInterface {
public:
    struct AsynchronousDelivery;
    template <typename Delivery>
    static bool handleMouseEvent(QWindow* window, ulong timestamp, const QPointF& local, const QPointF& global,
        Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods,
        Qt::MouseEventSource source);
    static int windowSystemEventsQueued();
};

namespace {
// The stamp of the last event this helper queued, and what it left
// QTest::lastMouseTimestamp at (other helpers have sent events since when
// that changed).
qint64 g_lastQueued = 0;
int g_qtestAfterQueued = -1;
// The events deliverAsMade has still to hand over, by their stamps.
QList<qint64> g_waiting;
} // namespace

std::optional<qint64> QueuedInput::earliestWaitingStamp()
{
    if (g_waiting.isEmpty())
        return std::nullopt;
    return *std::min_element(g_waiting.begin(), g_waiting.end());
}

QueuedInput::QueuedInput(QWidget* anyWidgetOfWindow, qint64 fingerStamp)
    : m_windowWidget(anyWidgetOfWindow->window())
    , m_base(fingerStamp)
{
    m_window = m_windowWidget->windowHandle();
}

QueuedInput::QueuedInput(QWidget* anyWidgetOfWindow, Start start)
    : m_windowWidget(anyWidgetOfWindow->window())
{
    m_window = m_windowWidget->windowHandle();
    const bool oursLast = QTest::lastMouseTimestamp == g_qtestAfterQueued;
    // QTest's helpers and the person helper leave the stamp a double-click
    // interval after their last release; ours start anew from our last
    // event. A new gesture starts after that, no double tap with it.
    if (start == SameGesture)
        m_base = oursLast ? g_lastQueued : qint64(QTest::lastMouseTimestamp);
    else
        m_base = oursLast ? g_lastQueued + QTest::mouseDoubleClickInterval : qint64(QTest::lastMouseTimestamp) + 1;
}

void QueuedInput::add(QEvent::Type type, QWidget* target, QPoint localPos, int atMs)
{
    m_events.append({ type, target->mapTo(m_windowWidget, localPos), atMs });
}

bool QueuedInput::press(QWidget* target, QPoint localPos, int atMs, Where where)
{
    const QString problem = person::whyNotReachable(target, localPos);
    if (!problem.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("a finger cannot reach it: ") + problem), where.file_name(),
            int(where.line()));
        return false;
    }
    add(QEvent::MouseButtonPress, target, localPos, atMs);
    return true;
}

void QueuedInput::move(QWidget* target, QPoint localPos, int atMs)
{
    add(QEvent::MouseMove, target, localPos, atMs);
}

void QueuedInput::release(QWidget* target, QPoint localPos, int atMs)
{
    add(QEvent::MouseButtonRelease, target, localPos, atMs);
}

bool QueuedInput::tap(QWidget* target, QPoint localPos, int atMs, int holdMs, Where where)
{
    if (!press(target, localPos, atMs, where))
        return false;
    release(target, localPos, atMs + holdMs);
    return true;
}

void QueuedInput::handOver(const Event& e, bool& down)
{
    const qint64 stamp = m_base + e.atMs;
    if (e.type == QEvent::MouseButtonPress)
        down = true;
    else if (e.type == QEvent::MouseButtonRelease)
        down = false;
    // A window system of the test's own knows of the press from now on.
    if (e.type == QEvent::MouseButtonPress)
        platform::WindowClock::handOverPress(stamp);
    const qreal ratio = m_window->devicePixelRatio();
    const QPointF local = QPointF(e.windowPos) * ratio;
    const QPointF global = QPointF(m_window->mapToGlobal(e.windowPos)) * ratio;
    const Qt::MouseButton button = e.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(m_window,
        ulong(stamp), local, global, down ? Qt::LeftButton : Qt::NoButton, button, e.type, Qt::NoModifier,
        Qt::MouseEventNotSynthesized);
}

void QueuedInput::finish(qint64 lastStamp)
{
    m_events.clear();
    // The person helper's next gesture comes after these, as after its own.
    g_lastQueued = lastStamp;
    QTest::lastMouseTimestamp = int(lastStamp) + QTest::mouseDoubleClickInterval;
    g_qtestAfterQueued = QTest::lastMouseTimestamp;
    QElapsedTimer clock;
    clock.start();
    while (QWindowSystemInterface::windowSystemEventsQueued() > 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void QueuedInput::deliverAfterStall(int stallMs)
{
    // The app is held up while the finger acts and after.
    QThread::msleep(ulong(qMax(0, stallMs)));
    if (!m_window)
        return;
    bool down = false;
    qint64 last = m_base;
    for (qsizetype i = 0; i < m_events.size(); ++i) {
        const Event& e = m_events.at(i);
        last = qMax(last, m_base + e.atMs);
        if (e.type == QEvent::MouseMove) {
            // Merged into a later move, as the X11 connection does.
            const bool later = std::any_of(m_events.begin() + i + 1, m_events.end(),
                [](const Event& next) { return next.type == QEvent::MouseMove; });
            if (later)
                continue;
        }
        handOver(e, down);
    }
    finish(last);
}

void QueuedInput::deliverAsMade(int lateMs)
{
    if (!m_window)
        return;
    // The finger's clock: a stand-in window system's, or one that reads the
    // base now.
    QElapsedTimer clock;
    clock.start();
    const StandInWindowSystem* windowSystem = StandInWindowSystem::current();
    const auto fingerNow = [&] { return windowSystem ? windowSystem->now() : m_base + clock.elapsed(); };
    for (const Event& e : std::as_const(m_events))
        g_waiting.append(m_base + e.atMs);
    bool down = false;
    qint64 last = m_base;
    for (const Event& e : std::as_const(m_events)) {
        const qint64 due = m_base + e.atMs + qMax(0, lateMs);
        if (fingerNow() < due) {
            QEventLoop wait;
            QTimer::singleShot(int(due - fingerNow()), Qt::PreciseTimer, &wait, &QEventLoop::quit);
            wait.exec();
        }
        last = qMax(last, m_base + e.atMs);
        g_waiting.removeOne(m_base + e.atMs);
        handOver(e, down);
    }
    finish(last);
}
