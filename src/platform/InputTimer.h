#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace platform {

// A single-shot timer for a gesture's decision (a long press, a single tap
// held back for a double tap). It runs on the app's time, but a person's
// input is judged by when the finger made it: when the app was held up, the
// timer falls due before the input that waited meanwhile (a release, a
// second tap) has been handled, which would decide the gesture wrongly. So
// the timeout comes once that input has had its turn: on the next pass of
// the event loop when the timer came on time, a moment later when it came
// late (the app was held up and the window system's queue may still be
// filling).
class InputTimer : public QObject {
    Q_OBJECT
public:
    explicit InputTimer(QObject* parent = nullptr);

    void start(int milliseconds);
    void stop();
    // Running, or due and waiting for the input queue.
    bool isActive() const { return m_timer.isActive() || m_catchUp.isActive(); }

signals:
    void timeout();

private:
    void fellDue();

    QTimer m_timer;
    QTimer m_catchUp;
    QElapsedTimer m_started;
    int m_intervalMs = 0;
};

} // namespace platform
