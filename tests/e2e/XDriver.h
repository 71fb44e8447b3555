#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

// Talks to one X server the way a person at the tablet would: it looks at
// the screen and touches it. Pointer and keys go through the XTEST
// extension, so the app sees ordinary input events; pictures are read from
// the root window.
class XDriver {
public:
    XDriver() = default;
    ~XDriver();
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    // Opens the display (":N"). False when it cannot be opened or has no
    // XTEST.
    bool open(const QString& display);
    void close();
    bool isOpen() const { return m_display != nullptr; }

    // The whole screen as RGB32.
    QImage screenshot() const;

    // A press and a release at one point.
    void tap(QPoint at);
    // A press at from, moves to to in steps over durationMs, a release
    // after holding still for holdMs (a held finger lifts without a fling).
    void drag(QPoint from, QPoint to, int durationMs, int steps = 12, int holdMs = 0);
    // A key by its X keysym name ("Right", "Escape", "r"), with Control held
    // when control is true.
    bool key(const QString& keysymName, bool control = false);
    // Types plain ASCII letters and digits, one key at a time.
    bool type(const QString& text);
    // From now on the driver notes windows being mapped on the screen.
    void watchWindowMaps();
    // Waits until a window at least minWidth wide has been mapped since
    // watchWindowMaps(), then stops watching; false when none was within
    // timeoutMs.
    bool waitForWindowMap(int timeoutMs, int minWidth = 700);
    // Asks the top-level window titled title to close, the way a window
    // manager's close button does (WM_DELETE_WINDOW). False when there is
    // no such window.
    bool closeWindow(const QString& title);

private:
    void flush();

    struct _XDisplay* m_display = nullptr;
};
