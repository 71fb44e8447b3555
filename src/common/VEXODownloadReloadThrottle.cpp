/*
 * Runs the owner's reload at most once per kIntervalMs. request runs it at once, or arms a
 * single-shot timer for the rest of the interval. reloaded lets the owner restart the clock after
 * it reloads by itself.
 */
#include "common/VEXODownloadReloadThrottle.h"

VEXODownloadReloadThrottle::VEXODownloadReloadThrottle(std::function<void()> reload, QObject* parent)
    : QObject(parent)
    , m_reload(std::move(reload))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &VEXODownloadReloadThrottle::run);
}

void VEXODownloadReloadThrottle::request()
{
    // While the timer is armed, this request is gathered into the run already due.
    if (m_timer.isActive())
        return;
    // With no run yet, m_last is invalid and counts as a full interval ago, so the first request
    // runs at once. A request 100 ms after a run arms the timer for 150 ms.
    const qint64 since = m_last.isValid() ? m_last.elapsed() : kIntervalMs;
    if (since >= kIntervalMs)
        run();
    else
        m_timer.start(int(kIntervalMs - since));
}

void VEXODownloadReloadThrottle::reloaded()
{
    m_timer.stop();
    m_last.restart();
}

void VEXODownloadReloadThrottle::run()
{
    m_timer.stop();
    m_last.restart();
    m_reload();
}
