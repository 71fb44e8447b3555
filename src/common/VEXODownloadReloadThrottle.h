#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Keeps a screen that shows download progress (the download screens, the
// comic page) from reloading on every progress notification:
// a request runs the reload at once when the last run is at least the
// interval ago; requests within the interval are gathered into one run at
// its end. So while downloads run, the reload runs at most once per
// interval, and the last change is always shown. Four times a second shows
// a download moving; more costs the main thread drawing that nobody
// follows.
class VEXODownloadReloadThrottle : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 250;

    VEXODownloadReloadThrottle(std::function<void()> reload, QObject* parent);

    // A change arrived.
    void request();
    // The owner has just reloaded by itself: a gathered run is not needed,
    // and the interval starts again.
    void reloaded();
    bool isPending() const { return m_timer.isActive(); }

private:
    void run();

    std::function<void()> m_reload;
    QElapsedTimer m_last;
    QTimer m_timer;
};
