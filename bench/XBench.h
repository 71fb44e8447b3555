#pragma once

// What the real-window benchmarks share: a private Xvfb per run, a second X
// connection that watches the screen for the first changed frame and sends
// keys through XTEST, and the /proc figures of a process.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace xbench {

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); pid 0 is this
// process.
inline qint64 statusKb(qint64 pid, const QByteArray& key)
{
    QFile f(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The shared libraries a process has mapped, and whether one of them has
// `part` in its name.
inline QStringList sharedLibraries(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList libs;
    if (!f.open(QIODevice::ReadOnly))
        return libs;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0 || !line.contains(".so"))
            continue;
        const QString path = QString::fromUtf8(line.mid(slash));
        if (!libs.contains(path))
            libs << path;
    }
    return libs;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const int at = std::clamp(int(std::ceil(p * v.size())) - 1, 0, int(v.size()) - 1);
    return v[at];
}

// A private X server, 1024x768x24, on the first free display.
class Xvfb {
public:
    ~Xvfb() { stop(); }
    bool start()
    {
        m_process.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < 20000) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
        }
        bool ok = false;
        const int n = out.trimmed().toInt(&ok);
        if (!ok)
            return false;
        m_name = QStringLiteral(":%1").arg(n);
        return true;
    }
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }
    QString name() const { return m_name; }

private:
    QProcess m_process;
    QString m_name;
};

// A child process started with fork and exec, so that the start time is
// taken right before it exists.
class Child {
public:
    ~Child() { stop(); }
    bool start(const QString& program, const QStringList& args, const QStringList& extraEnv)
    {
        std::vector<QByteArray> argStore { program.toLocal8Bit() };
        for (const QString& a : args)
            argStore.push_back(a.toLocal8Bit());
        std::vector<QByteArray> envStore;
        for (char** e = environ; *e; ++e) {
            const QByteArray entry(*e);
            bool replaced = false;
            for (const QString& x : extraEnv)
                replaced = replaced || entry.startsWith(x.section(QLatin1Char('='), 0, 0).toLocal8Bit() + '=');
            if (!replaced)
                envStore.push_back(entry);
        }
        for (const QString& x : extraEnv)
            envStore.push_back(x.toLocal8Bit());
        std::vector<char*> argv, envp;
        for (QByteArray& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (QByteArray& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            // The programs' own logging is not part of the figures.
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return m_pid > 0;
    }
    pid_t pid() const { return m_pid; }
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = 0;
                return;
            }
            usleep(10000);
        }
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
};

// A second connection to an X server that looks at a few rows of the
// screen: the frame counts as changed as soon as one of them differs from
// what they showed before. Rows are read with XGetImage every 0.25 ms.
class ScreenWatch {
public:
    ~ScreenWatch()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool open(const QString& name)
    {
        m_display = XOpenDisplay(name.toLocal8Bit().constData());
        if (!m_display)
            return false;
        int ev, err, major, minor;
        return XTestQueryExtension(m_display, &ev, &err, &major, &minor);
    }
    Display* display() const { return m_display; }

    // Rows at a quarter, a half and three quarters of the screen's height.
    QByteArray rows()
    {
        QByteArray all;
        const Window root = DefaultRootWindow(m_display);
        for (int y : { 192, 384, 576 }) {
            XImage* image = XGetImage(m_display, root, 0, y, 1024, 1, AllPlanes, ZPixmap);
            if (!image)
                continue;
            all.append(image->data, image->bytes_per_line);
            XDestroyImage(image);
        }
        return all;
    }

    // Waits until the rows differ from `before`; the milliseconds waited,
    // or -1 after `timeoutMs`.
    double waitForChange(const QByteArray& before, const QElapsedTimer& since, int timeoutMs)
    {
        while (since.elapsed() < timeoutMs) {
            if (rows() != before)
                return since.nsecsElapsed() / 1e6;
            usleep(250);
        }
        return -1;
    }

    // Waits until the rows have not changed for `quietMs` and returns them;
    // empty after `timeoutMs` without such a pause. What a window still
    // draws after it was raised, focused or entered by the pointer must not
    // pass for the answer to the key that follows.
    QByteArray waitForStill(int quietMs, int timeoutMs)
    {
        QElapsedTimer total, quiet;
        total.start();
        quiet.start();
        QByteArray last = rows();
        while (total.elapsed() < timeoutMs) {
            usleep(250);
            const QByteArray now = rows();
            if (now != last) {
                last = now;
                quiet.start();
            } else if (quiet.elapsed() >= quietMs) {
                return last;
            }
        }
        return {};
    }

    void key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        XFlush(m_display);
    }

    // Moves the pointer into the window and gives it the keyboard.
    void focus(unsigned long window)
    {
        XRaiseWindow(m_display, window);
        XTestFakeMotionEvent(m_display, -1, 512, 384, 0);
        XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
        XSync(m_display, False);
    }

    // The top-level window whose name is `title`, or 0.
    unsigned long findWindow(const QString& title)
    {
        return findWindowWhere([&](const QString& name) { return name == title; });
    }

    // The top-level window whose name contains `part`, or 0.
    unsigned long findWindowContaining(const QString& part)
    {
        return findWindowWhere([&](const QString& name) { return name.contains(part); });
    }

private:
    template <typename NameFits>
    unsigned long findWindowWhere(NameFits fits)
    {
        Window root = DefaultRootWindow(m_display), parent, *children = nullptr;
        unsigned int count = 0;
        unsigned long found = 0;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
            return 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(m_display, children[i], &name) && name) {
                if (fits(QString::fromLocal8Bit(name)))
                    found = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    Display* m_display = nullptr;
};

} // namespace xbench

// Xlib's short macro names clash with Qt's enums in the files that include
// this one.
#undef KeyPress
#undef KeyRelease
#undef None
#undef Bool
#undef Status
#undef FocusIn
#undef FocusOut
#undef Expose
#undef CursorShape
#undef Unsorted
#undef FontChange
#undef Always
#undef Success
