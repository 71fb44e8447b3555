#pragma once

#include "platform/WindowClock.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>

// A window system of the test's own behind platform::WindowClock, so that
// the app asks its clock as it asks the X server's. The clock reads the
// finger's stamps (those QueuedInput gives) and runs with the app's from
// the moment it is set. A question is answered on a later pass of the event
// loop, and only once every press QueuedInput has made up to the answer's
// time has been handed to the app: as the X server answers behind the
// events it sent before. While it lives it is the app's window system.
class StandInWindowSystem : public platform::WindowClock::StandIn {
public:
    // The clock reads `stamp` now.
    explicit StandInWindowSystem(qint64 stamp);
    ~StandInWindowSystem() override;
    StandInWindowSystem(const StandInWindowSystem&) = delete;
    StandInWindowSystem& operator=(const StandInWindowSystem&) = delete;

    static StandInWindowSystem* current();

    qint64 now() const { return m_base + m_clock.elapsed(); }
    void setNow(qint64 stamp);
    // Questions asked so far, and the reading of the last answer.
    int questions() const { return m_questions; }
    qint64 lastAnswer() const { return m_lastAnswer; }

    void ask() override;

private:
    void answerDue();

    qint64 m_base = 0;
    QElapsedTimer m_clock;
    QList<qint64> m_waiting; // the clock's reading at each open question
    QTimer m_answers;
    int m_questions = 0;
    qint64 m_lastAnswer = 0;
};
