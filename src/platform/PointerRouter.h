#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QMouseEvent;

namespace platform {

// One step of a left-button (or single touch) press as the handlers see it.
struct PointerEvent {
    QWidget* target = nullptr; // the widget the press landed on
    QPointF globalPos;
    // When the finger did this, in milliseconds: the input event's own stamp,
    // set by the window system as the finger moved, not when the app got to
    // it (a busy main thread handles a quick stroke late and all at once).
    // Compare stamps only with stamps, through elapsedBetween().
    qint64 msecs = 0;
    Qt::KeyboardModifiers modifiers;
    int clickCount = 1; // 2 for the second press of a double click
};

// The milliseconds from the `earlier` stamp to the `later` one, or -1 when
// the stamps run backwards (events from sources with different clocks): such
// an interval is no quick tap, no double tap and no flick.
inline qint64 elapsedBetween(qint64 earlier, qint64 later)
{
    return later >= earlier ? later - earlier : -1;
}

// Something that follows presses on a view and its descendants the way the
// tablet toolkit's gesture recognisers do: scroll views and the gesture
// helpers. Handlers are asked innermost first.
class PointerHandler {
public:
    enum class Press { Ignore, Follow, FollowAndConsume };

    PointerHandler() = default;
    PointerHandler(const PointerHandler&) = delete;
    PointerHandler& operator=(const PointerHandler&) = delete;
    virtual ~PointerHandler();

    // A press on the view or inside it. Follow to receive the moves and the
    // release; FollowAndConsume also keeps the press from the target widget.
    virtual Press pointerPressed(const PointerEvent& event) = 0;
    // A move of a followed press. Returning true takes the press over: the
    // other handlers are cancelled, the target widget gets a release far
    // outside itself (so buttons do not fire) and every later move and the
    // release go to this handler only.
    virtual bool pointerMoved(const PointerEvent& event) = 0;
    // The release of a followed press. When nobody took the press over, the
    // target widget has already had its release.
    virtual void pointerReleased(const PointerEvent& event) = 0;
    // The press went to another handler (or the handler was dropped).
    virtual void pointerCancelled() = 0;

protected:
    // Registers this handler for presses on `view` and its descendants.
    void attachPointerHandler(QWidget* view);
    void detachPointerHandler();
    // Takes the current press over outside a move (a long press timer).
    // Returns false when this handler does not follow a press now.
    bool claimPointer();
    bool ownsPointer() const;
};

// The application-wide event filter that feeds the handlers. Only the
// handler classes use it.
class PointerRouter : public QObject {
    Q_OBJECT
public:
    static PointerRouter* instance();

    void add(QWidget* view, PointerHandler* handler);
    void remove(PointerHandler* handler);
    bool claim(PointerHandler* handler);
    bool isOwner(const PointerHandler* handler) const { return m_owner == handler && m_active; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PointerRouter(QObject* parent);
    struct Entry {
        QWidget* view;
        PointerHandler* handler;
    };
    QList<PointerHandler*> handlersFor(QWidget* target) const;
    bool isRegistered(const PointerHandler* handler) const;
    void cancelTarget();
    void endPress();
    PointerEvent makeEvent(QWidget* target, const QMouseEvent* mouse, int clickCount) const;

    QList<Entry> m_entries;
    bool m_active = false;
    QPointer<QWidget> m_target;
    QList<PointerHandler*> m_following;
    PointerHandler* m_owner = nullptr;
    bool m_targetCut = false; // the target has had its (real or cancelling) release
    // The press's widget went (hidden, or deleted) while the finger was
    // down: its moves and its release are taken from the window.
    bool m_targetLost = false;
    int m_clickCount = 1;
};

} // namespace platform
