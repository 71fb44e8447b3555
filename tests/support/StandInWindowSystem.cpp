/*
 * Queues each clock question with the clock's reading, and a 1 ms timer answers them in order once
 * no earlier QueuedInput press still waits to be handed over.
 */
#include "StandInWindowSystem.h"

#include "QueuedInput.h"

namespace {
// The most recently constructed instance; a destructor clears it only if it is still its own.
StandInWindowSystem* g_current = nullptr;
} // namespace

StandInWindowSystem::StandInWindowSystem(qint64 stamp)
{
    setNow(stamp);
    m_answers.setInterval(1);
    QObject::connect(&m_answers, &QTimer::timeout, &m_answers, [this] { answerDue(); });
    g_current = this;
    platform::WindowClock::setStandIn(this);
}

StandInWindowSystem::~StandInWindowSystem()
{
    platform::WindowClock::setStandIn(nullptr);
    if (g_current == this)
        g_current = nullptr;
}

StandInWindowSystem* StandInWindowSystem::current()
{
    return g_current;
}

void StandInWindowSystem::setNow(qint64 stamp)
{
    m_base = stamp;
    m_clock.start();
}

void StandInWindowSystem::ask()
{
    ++m_questions;
    m_waiting.append(now());
    m_answers.start();
}

void StandInWindowSystem::answerDue()
{
    // In order: an answer waits for the presses made before it.
    while (!m_waiting.isEmpty()) {
        const qint64 reading = m_waiting.first();
        const std::optional<qint64> held = QueuedInput::earliestWaitingStamp();
        // With a question read at 500, a press stamped 480 still on its way holds this answer and
        // every later one; a press stamped 520 does not.
        if (held && *held <= reading)
            return;
        m_waiting.removeFirst();
        m_lastAnswer = reading;
        platform::WindowClock::answer(reading);
    }
    m_answers.stop();
}
