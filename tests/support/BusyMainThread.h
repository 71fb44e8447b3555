#pragma once

#include <QThread>
#include <QTimer>

// The main thread of a loaded machine: while it lives, every pass of the
// event loop is held up for `stallMs` (a timer that is always due keeps the
// thread busy), so the app handles a person's events late and bunched, and
// real time between them stretches however the person paced them.
class BusyMainThread {
public:
    explicit BusyMainThread(int stallMs)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [stallMs] { QThread::msleep(stallMs); });
        m_timer.start();
    }
    BusyMainThread(const BusyMainThread&) = delete;
    BusyMainThread& operator=(const BusyMainThread&) = delete;

private:
    QTimer m_timer;
};
