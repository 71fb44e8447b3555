#include "QueuedInput.h"

#include "Person.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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
} // namespace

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

void QueuedInput::deliverAfterStall(int stallMs)
{
    // The app is held up while the finger acts and after.
    QThread::msleep(ulong(qMax(0, stallMs)));
    if (!m_window)
        return;
    const qreal ratio = m_window->devicePixelRatio();
    bool down = false;
    qint64 last = m_base;
    for (qsizetype i = 0; i < m_events.size(); ++i) {
        const Event& e = m_events.at(i);
        const qint64 stamp = m_base + e.atMs;
        last = qMax(last, stamp);
        if (e.type == QEvent::MouseMove) {
            // Merged into a later move, as the X11 connection does.
            const bool later = std::any_of(m_events.begin() + i + 1, m_events.end(),
                [](const Event& next) { return next.type == QEvent::MouseMove; });
            if (later)
                continue;
        }
        if (e.type == QEvent::MouseButtonPress)
            down = true;
        else if (e.type == QEvent::MouseButtonRelease)
            down = false;
        const QPointF local = QPointF(e.windowPos) * ratio;
        const QPointF global = QPointF(m_window->mapToGlobal(e.windowPos)) * ratio;
        const Qt::MouseButton button = e.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(m_window,
            ulong(stamp), local, global, down ? Qt::LeftButton : Qt::NoButton, button, e.type, Qt::NoModifier,
            Qt::MouseEventNotSynthesized);
    }
    m_events.clear();
    // The person helper's next gesture comes after these, as after its own.
    g_lastQueued = last;
    QTest::lastMouseTimestamp = int(last) + QTest::mouseDoubleClickInterval;
    g_qtestAfterQueued = QTest::lastMouseTimestamp;
    QElapsedTimer clock;
    clock.start();
    while (QWindowSystemInterface::windowSystemEventsQueued() > 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
