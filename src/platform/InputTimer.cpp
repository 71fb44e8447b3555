#include "platform/InputTimer.h"

namespace platform {

namespace {
// A timer this late found the main thread held up.
constexpr qint64 kLateMs = 30;
// Time for the window system's queue to reach the app after a hold-up.
constexpr int kCatchUpMs = 50;
} // namespace

InputTimer::InputTimer(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_catchUp.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &InputTimer::fellDue);
    connect(&m_catchUp, &QTimer::timeout, this, &InputTimer::timeout);
}

void InputTimer::start(int milliseconds)
{
    m_catchUp.stop();
    m_intervalMs = qMax(0, milliseconds);
    m_started.start();
    m_timer.start(m_intervalMs);
}

void InputTimer::stop()
{
    m_timer.stop();
    m_catchUp.stop();
}

void InputTimer::fellDue()
{
    const qint64 late = m_started.elapsed() - m_intervalMs;
    m_catchUp.start(late > kLateMs ? kCatchUpMs : 0);
}

} // namespace platform
