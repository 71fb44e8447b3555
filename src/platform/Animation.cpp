#include "platform/Animation.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <atomic>
#include <cmath>

namespace platform {

namespace {

std::atomic<double> g_timeScale { 1.0 };

// The motion clock (main thread only): the monotonic clock shifted by the
// time it was held.
struct MotionClock {
    QElapsedTimer real;
    double shift = 0;
    bool held = false;
    double heldAt = 0;
    MotionClock() { real.start(); }
    double realMs() const { return real.nsecsElapsed() / 1.0e6; }
};

MotionClock& motionClock()
{
    static MotionClock clock;
    return clock;
}

QEasingCurve easingFor(Curve curve)
{
    switch (curve) {
    case Curve::Linear: return QEasingCurve::Linear;
    case Curve::EaseIn: return QEasingCurve::InQuad;
    case Curve::EaseOut: return QEasingCurve::OutQuad;
    case Curve::EaseInOut: return QEasingCurve::InOutQuad;
    }
    return QEasingCurve::Linear;
}

// The running animation of each (object, property), so that a newer block
// can take a property over from an older one.
using PropertyKey = QPair<QObject*, QByteArray>;
QHash<PropertyKey, QPointer<QPropertyAnimation>>& runningProperties()
{
    static QHash<PropertyKey, QPointer<QPropertyAnimation>> map;
    return map;
}

QGraphicsOpacityEffect* opacityEffect(QWidget* view, bool create)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (!effect && create) {
        effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(1.0);
        // An opaque effect draws nothing of its own, and Qt cannot draw a
        // widget through an opaque effect when a child of it has an effect
        // too (the child's painter cannot begin on the device the parent's
        // is painting and the child goes missing): the effect takes part
        // only while it fades.
        effect->setEnabled(false);
        QObject::connect(effect, &QGraphicsOpacityEffect::opacityChanged, effect,
            [effect](qreal opacity) { effect->setEnabled(opacity < 1.0); });
        view->setGraphicsEffect(effect);
    }
    return effect;
}

// What one animate() call still owes its caller.
struct Block {
    QPointer<QObject> context;
    bool hadContext = false;
    bool interrupted = false;
    bool delivered = false;
    std::function<void(bool)> completion;
};

// The block each property animation belongs to.
QHash<QAbstractAnimation*, std::shared_ptr<Block>>& blockOf()
{
    static QHash<QAbstractAnimation*, std::shared_ptr<Block>> map;
    return map;
}

void deliver(const std::shared_ptr<Block>& block, bool finished)
{
    if (!block || block->delivered)
        return;
    block->delivered = true;
    if (block->hadContext && !block->context)
        return;
    if (block->completion)
        block->completion(finished);
}

// A later block took `old`'s property. Qt then stops the whole top-level
// group of the older animation by itself; stop it here too when we are the
// ones replacing it, and end its block as interrupted, never from inside
// the newer animate() call.
void handleInterrupted(QPropertyAnimation* old)
{
    QAbstractAnimation* top = old;
    while (top->group())
        top = top->group();
    top->stop();
    const auto block = blockOf().value(old);
    if (!block)
        return;
    block->interrupted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [block] { deliver(block, false); });
}

// A property animation that was replaced before its end, rather than one
// that ran out.
bool cutShort(QPropertyAnimation* pa)
{
    return pa && pa->currentTime() < pa->duration();
}

void queueCompletion(QObject* context, std::function<void(bool)> completion, bool finished)
{
    if (!completion)
        return;
    QPointer<QObject> guard(context);
    QTimer::singleShot(0, context ? context : QCoreApplication::instance(),
        [guard, completion = std::move(completion), finished, hadContext = context != nullptr] {
            if (hadContext && !guard)
                return;
            completion(finished);
        });
}

} // namespace

void setAnimationTimeScale(double scale)
{
    g_timeScale = scale < 0 ? 0 : scale;
}

double animationTimeScale()
{
    return g_timeScale;
}

int scaledMilliseconds(double seconds)
{
    if (seconds <= 0)
        return 0;
    return int(std::lround(seconds * 1000.0 * g_timeScale));
}

double motionClockMs()
{
    const MotionClock& clock = motionClock();
    return clock.held ? clock.heldAt : clock.realMs() + clock.shift;
}

void holdMotionClock()
{
    MotionClock& clock = motionClock();
    if (clock.held)
        return;
    clock.heldAt = motionClockMs();
    clock.held = true;
}

void advanceMotionClock(double milliseconds)
{
    MotionClock& clock = motionClock();
    if (clock.held && milliseconds > 0)
        clock.heldAt += milliseconds;
}

void releaseMotionClock()
{
    MotionClock& clock = motionClock();
    if (!clock.held)
        return;
    clock.held = false;
    clock.shift = clock.heldAt - clock.realMs();
}

void Animator::property(QObject* target, const QByteArray& name, const QVariant& endValue)
{
    if (target)
        m_entries.append({ target, name, endValue, {} });
}

void Animator::geometry(QWidget* view, const QRect& endFrame)
{
    property(view, "geometry", endFrame);
}

void Animator::alpha(QWidget* view, qreal endAlpha)
{
    if (!view)
        return;
    // The effect is created now so that its opacity can be animated.
    QGraphicsOpacityEffect* effect = opacityEffect(view, true);
    m_entries.append({ effect, "opacity", endAlpha, {} });
}

void Animator::step(std::function<void(qreal)> onStep)
{
    if (onStep)
        m_entries.append({ nullptr, {}, {}, std::move(onStep) });
}

void animate(QObject* context, double seconds, Curve curve,
    const std::function<void(Animator&)>& body,
    std::function<void(bool finished)> completion, double delaySeconds)
{
    Animator animator;
    if (body)
        body(animator);

    const int duration = scaledMilliseconds(seconds);
    const int delay = scaledMilliseconds(delaySeconds);

    if (duration == 0 && delay == 0) {
        for (const auto& e : animator.m_entries) {
            if (e.onStep) {
                e.onStep(1.0);
                continue;
            }
            if (!e.target)
                continue;
            const PropertyKey key(e.target.data(), e.name);
            if (auto old = runningProperties().take(key); old && cutShort(old))
                handleInterrupted(old);
            e.target->setProperty(e.name.constData(), e.endValue);
        }
        queueCompletion(context, std::move(completion), true);
        return;
    }

    // Not a child of the context: a context being destroyed must not run the
    // group's stop handlers while half gone. Its destroyed signal stops it.
    auto* sequence = new QSequentialAnimationGroup(QCoreApplication::instance());
    if (delay > 0)
        sequence->addPause(delay);
    auto* group = new QParallelAnimationGroup;
    sequence->addAnimation(group);
    auto block = std::make_shared<Block>();
    block->context = context;
    block->hadContext = context != nullptr;
    block->completion = std::move(completion);
    // A destroyed context ends its blocks silently.
    if (context) {
        QPointer<QSequentialAnimationGroup> seq(sequence);
        QObject::connect(context, &QObject::destroyed, sequence, [block, seq] {
            block->delivered = true;
            if (seq)
                seq->stop();
        });
    }
    const QEasingCurve easing = easingFor(curve);

    for (const auto& e : animator.m_entries) {
        if (e.onStep) {
            auto* va = new QVariantAnimation(group);
            va->setStartValue(0.0);
            va->setEndValue(1.0);
            va->setDuration(qMax(duration, 1));
            va->setEasingCurve(easing);
            auto onStep = e.onStep;
            QObject::connect(va, &QVariantAnimation::valueChanged, va,
                [onStep](const QVariant& v) { onStep(v.toReal()); });
            continue;
        }
        if (!e.target)
            continue;
        auto* pa = new QPropertyAnimation(e.target.data(), e.name, group);
        pa->setEndValue(e.endValue);
        pa->setDuration(qMax(duration, 1));
        pa->setEasingCurve(easing);
        const PropertyKey key(e.target.data(), e.name);
        blockOf().insert(pa, block);
        QObject::connect(pa, &QObject::destroyed, [pa, key] {
            blockOf().remove(pa);
            if (runningProperties().value(key).isNull())
                runningProperties().remove(key);
        });
        // The start value is read when this animation actually starts (after
        // any delay); only then does it take the property over.
        QObject::connect(pa, &QAbstractAnimation::stateChanged, pa,
            [pa, key](QAbstractAnimation::State now, QAbstractAnimation::State) {
                if (now != QAbstractAnimation::Running)
                    return;
                auto& running = runningProperties();
                QPointer<QPropertyAnimation> old = running.value(key);
                running.insert(key, pa);
                if (old && old != pa && cutShort(old))
                    handleInterrupted(old);
            });
    }

    // Only a normal end counts here: a stop while being destroyed (the
    // context went away) must not call back.
    QObject::connect(sequence, &QAbstractAnimation::finished, sequence,
        [block] { deliver(block, !block->interrupted); });
    sequence->start(QAbstractAnimation::DeleteWhenStopped);
}

void setAlpha(QWidget* view, qreal value)
{
    if (!view)
        return;
    value = qBound<qreal>(0.0, value, 1.0);
    if (value >= 1.0) {
        if (auto* effect = opacityEffect(view, false)) {
            // Keep an effect that an animation is driving; drop it otherwise.
            auto running = runningProperties().value(PropertyKey(effect, "opacity"));
            const bool animated = running && running->state() == QAbstractAnimation::Running;
            if (animated)
                effect->setOpacity(1.0);
            else
                view->setGraphicsEffect(nullptr);
        }
        return;
    }
    opacityEffect(view, true)->setOpacity(value);
}

qreal alpha(const QWidget* view)
{
    if (!view)
        return 0;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

} // namespace platform
