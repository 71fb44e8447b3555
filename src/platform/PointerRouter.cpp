#include "platform/PointerRouter.h"
#include "platform/ThreadHandOff.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>

namespace platform {

PointerHandler::~PointerHandler()
{
    detachPointerHandler();
}

void PointerHandler::attachPointerHandler(QWidget* view)
{
    if (auto* router = PointerRouter::instance())
        router->add(view, this);
}

void PointerHandler::detachPointerHandler()
{
    if (auto* router = PointerRouter::instance())
        router->remove(this);
}

bool PointerHandler::claimPointer()
{
    auto* router = PointerRouter::instance();
    return router && router->claim(this);
}

bool PointerHandler::ownsPointer() const
{
    auto* router = PointerRouter::instance();
    return router && router->isOwner(this);
}

PointerRouter* PointerRouter::instance()
{
    static QPointer<PointerRouter> router;
    if (!router && qApp) {
        router = new PointerRouter(qApp);
        qApp->installEventFilter(router);
    }
    return router;
}

PointerRouter::PointerRouter(QObject* parent)
    : QObject(parent)
{
}

void PointerRouter::add(QWidget* view, PointerHandler* handler)
{
    if (!view || !handler)
        return;
    remove(handler);
    m_entries.append({ view, handler });
}

void PointerRouter::remove(PointerHandler* handler)
{
    m_entries.removeIf([handler](const Entry& e) { return e.handler == handler; });
    m_following.removeAll(handler);
    if (m_owner == handler)
        m_owner = nullptr;
}

QList<PointerHandler*> PointerRouter::handlersFor(QWidget* target) const
{
    QList<PointerHandler*> result;
    for (QWidget* w = target; w; w = w->parentWidget()) {
        for (const Entry& e : m_entries) {
            if (e.view == w)
                result.append(e.handler);
        }
        if (w->isWindow())
            break;
    }
    return result;
}

PointerEvent PointerRouter::makeEvent(QWidget* target, const QMouseEvent* mouse, int clickCount) const
{
    PointerEvent e;
    e.target = target;
    e.globalPos = mouse->globalPosition();
    e.msecs = qint64(mouse->timestamp());
    e.modifiers = mouse->modifiers();
    e.clickCount = clickCount;
    return e;
}

bool PointerRouter::isRegistered(const PointerHandler* handler) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
        [handler](const Entry& e) { return e.handler == handler; });
}

bool PointerRouter::claim(PointerHandler* handler)
{
    if (!m_active || !m_following.contains(handler))
        return false;
    if (m_owner == handler)
        return true;
    const QList<PointerHandler*> others = m_following;
    m_owner = handler;
    m_following = { handler };
    for (PointerHandler* other : others) {
        if (other != handler && isRegistered(other))
            other->pointerCancelled();
    }
    cancelTarget();
    return true;
}

void PointerRouter::cancelTarget()
{
    if (m_targetCut)
        return;
    m_targetCut = true;
    if (!m_target)
        return;
    // A release far outside the widget: buttons and other press-tracking
    // widgets end their press without acting on it.
    const QPointF far(-100000.0, -100000.0);
    QMouseEvent cancel(QEvent::MouseButtonRelease, far, m_target->mapToGlobal(far),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_target, &cancel);
}

void PointerRouter::endPress()
{
    m_active = false;
    m_owner = nullptr;
    m_following.clear();
    m_target = nullptr;
    m_targetLost = false;
}

bool PointerRouter::eventFilter(QObject* watched, QEvent* event)
{
    // Runs on the main thread only (Qt calls application filters for
    // main-thread objects only). The events it sees include queued calls
    // that a worker made and posted; the post and the take-off go through
    // the event queue's lock inside Qt (see deliveredEventType). The worker
    // never touches an event after posting it.
    const QEvent::Type type = deliveredEventType(event);
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    // Only the first delivery of a real (or test-made) event: copies that Qt
    // propagates to parents, and events we send ourselves, are not spontaneous.
    if (!event->spontaneous())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    QWidget* widget = nullptr;
    if (watched->isWidgetType()) {
        widget = static_cast<QWidget*>(watched);
        if (m_targetLost && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false; // followed from the window
    } else {
        if (!m_active || (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            || !qobject_cast<QWindow*>(watched))
            return false;
        // The press's widget went (hidden, or deleted) while the finger was
        // down, as a timed notice under the finger closes: Qt then gives the
        // rest of the press to no widget. The handlers that follow the press
        // hear its moves and its release from the window instead, as a
        // finger on the glass goes on whatever vanished under it; the widget
        // that went gets nothing more. (A grab or a popup of Qt's own takes
        // the events to a widget: those stay with it.)
        if (!m_targetLost) {
            if ((m_target && m_target->isVisible()) || QWidget::mouseGrabber() || QApplication::activePopupWidget())
                return false;
            m_targetLost = true;
            cancelTarget();
        }
    }

    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (m_active) {
            if (type == QEvent::MouseButtonDblClick) {
                // The platform counts the press under way as a double
                // click's second: its release says so.
                m_clickCount = 2;
                return m_targetCut;
            }
            // A press without a release before it: drop the old one.
            const QList<PointerHandler*> stale = m_following;
            endPress();
            for (PointerHandler* h : stale) {
                if (isRegistered(h))
                    h->pointerCancelled();
            }
        }
        const QList<PointerHandler*> handlers = handlersFor(widget);
        if (handlers.isEmpty())
            return false;
        m_active = true;
        m_target = widget;
        m_owner = nullptr;
        m_targetCut = false;
        m_clickCount = type == QEvent::MouseButtonDblClick ? 2 : 1;
        const PointerEvent pe = makeEvent(widget, mouse, m_clickCount);
        bool consume = false;
        for (PointerHandler* h : handlers) {
            if (!isRegistered(h))
                continue;
            const PointerHandler::Press answer = h->pointerPressed(pe);
            if (answer == PointerHandler::Press::Ignore)
                continue;
            m_following.append(h);
            if (answer == PointerHandler::Press::FollowAndConsume)
                consume = true;
        }
        if (m_following.isEmpty()) {
            endPress();
            return false;
        }
        if (consume) {
            m_targetCut = true; // the target never sees this press
            mouse->accept();
            return true;
        }
        return false;
    }

    if (!m_active)
        return false;

    // A move or a release taken from the window is left to it as well (the
    // window has no widget to give it to, and other filters see it there).
    if (type == QEvent::MouseMove) {
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        const PointerEvent pe = makeEvent(m_target, mouse, m_clickCount);
        if (m_owner) {
            m_owner->pointerMoved(pe);
            mouse->accept();
            return widget != nullptr;
        }
        const QList<PointerHandler*> following = m_following;
        for (PointerHandler* h : following) {
            if (!m_active || !m_following.contains(h))
                continue;
            if (h->pointerMoved(pe)) {
                claim(h);
                mouse->accept();
                return widget != nullptr;
            }
        }
        if (m_targetCut) {
            mouse->accept();
            return widget != nullptr;
        }
        return false;
    }

    // Release.
    if (mouse->button() != Qt::LeftButton)
        return false;
    const PointerEvent pe = makeEvent(m_target, mouse, m_clickCount);
    if (m_owner) {
        PointerHandler* owner = m_owner;
        endPress();
        owner->pointerReleased(pe);
        mouse->accept();
        return widget != nullptr;
    }
    // The target gets its release first (a button clicks), then the handlers
    // hear of it (a tap recogniser fires, a table selects its row).
    const bool deliver = !m_targetCut && widget;
    const QList<PointerHandler*> following = m_following;
    endPress();
    if (deliver) {
        QMouseEvent copy(mouse->type(), mouse->position(), mouse->scenePosition(),
            mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(),
            mouse->pointingDevice());
        copy.setTimestamp(mouse->timestamp());
        QCoreApplication::sendEvent(widget, &copy);
    }
    for (PointerHandler* h : following) {
        if (isRegistered(h))
            h->pointerReleased(pe);
    }
    mouse->accept();
    return widget != nullptr;
}

} // namespace platform
