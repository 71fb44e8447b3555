#include "Person.h"

#include <QCoreApplication>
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
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    // The window, not the widget, gets the release: the widget may have
    // gone away while the press was handled.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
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
    if (!reach(target, localPos, where))
        return false;
    QTest::mouseDClick(windowOf(target), Qt::LeftButton, Qt::NoModifier, onWindow(target, localPos));
    return true;
}

bool longPressAt(QWidget* target, QPoint localPos, int holdMs, Where where)
{
    if (!reach(target, localPos, where))
        return false;
    QPointer<QWindow> window = windowOf(target);
    const QPoint at = onWindow(target, localPos);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(holdMs);
    if (window)
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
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
    QTest::mousePress(windowOf(target), Qt::LeftButton, Qt::NoModifier, onWindow(target, localPos));
    return true;
}

void moveTo(QWidget* target, QPoint localPos)
{
    QTest::mouseMove(windowOf(target), onWindow(target, localPos));
}

void release(QWidget* target, QPoint localPos)
{
    QTest::mouseRelease(windowOf(target), Qt::LeftButton, Qt::NoModifier, onWindow(target, localPos));
}

bool swipe(QWidget* frame, QWidget* target, QPoint from, QPoint to, Where where)
{
    if (!press(target, target->mapFrom(frame, from), where))
        return false;
    for (int i = 1; i <= 6; ++i)
        moveTo(frame, from + (to - from) * i / 6);
    QTest::qWait(160);
    release(frame, to);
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
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    steps = qMax(1, steps);
    for (int i = 1; i <= steps && window; ++i) {
        QTest::qWait(stepMs);
        if (!window)
            break;
        const QPoint at = from + (to - from) * i / steps;
        QTest::mouseMove(window, at);
    }
    if (window)
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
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
