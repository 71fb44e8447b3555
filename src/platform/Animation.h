#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QVariant>

#include <functional>

class QObject;
class QWidget;

namespace platform {

enum class Curve { Linear, EaseIn, EaseOut, EaseInOut };

// Process-wide factor applied to every animation and animated delay. 1 is
// real time; 0 finishes every animation at once (tests use it).
void setAnimationTimeScale(double scale);
double animationTimeScale();
// A duration in seconds scaled by the time scale, in whole milliseconds.
int scaledMilliseconds(double seconds);

// The clock scroll motions run by, in milliseconds: the monotonic clock,
// unless held. Tests hold it to catch a slide at an exact point whatever the
// machine's load, step it while held, and let it run on from there.
double motionClockMs();
void holdMotionClock();
void advanceMotionClock(double milliseconds);
void releaseMotionClock();

// Collects the end values of one animation block, like the body of the
// toolkit's animation call: every property registered here moves from its
// current value to the given one.
class Animator {
public:
    void property(QObject* target, const QByteArray& name, const QVariant& endValue);
    void geometry(QWidget* view, const QRect& endFrame);
    void alpha(QWidget* view, qreal endAlpha);
    // A custom step: called with progress 0..1 (after the curve) on each frame.
    void step(std::function<void(qreal)> onStep);

private:
    friend void animate(QObject*, double, Curve, const std::function<void(Animator&)>&,
        std::function<void(bool)>, double);
    struct Entry {
        QPointer<QObject> target;
        QByteArray name;
        QVariant endValue;
        std::function<void(qreal)> onStep;
    };
    QList<Entry> m_entries;
};

// Runs the changes that `body` registers over `seconds` with `curve`, after
// `delaySeconds`. `completion` is called once on the main thread's event
// loop with true when the block ran to its end and false when a later
// animation of the same property took it over. Everything belongs to
// `context`: when it is destroyed the animation stops and `completion` is
// not called. With a zero (scaled) duration the end values are applied at
// once and `completion` is still queued, never called from inside animate().
void animate(QObject* context, double seconds, Curve curve,
    const std::function<void(Animator&)>& body,
    std::function<void(bool finished)> completion = {}, double delaySeconds = 0);

// View alpha through an opacity effect (1 removes the effect).
void setAlpha(QWidget* view, qreal alpha);
qreal alpha(const QWidget* view);

} // namespace platform
