// Cold start in a real window: the built app against two references built
// with the same Qt (bench_bare_window): a bare widget window that fills
// itself with one colour, and the same window drawing one line of Chinese
// text in the app's font (--text), which pays for the font set-up as the
// app's first frame must. Each start gets a private Xvfb of its own
// (1024x768); the three programs take turns, in an order that rotates
// round after round, so all see the same load on the machine. For each start it
// measures the time from the fork to the first changed frame on the screen
// (rows of the root window read through a second X connection), the peak
// resident size (VmHWM) one second after that frame, and the shared
// libraries mapped then. The app runs against the stand-in site as its own
// process, with a home that has started once before (no welcome pager).
//
// The app starts as a reader's would: its secret store looks for the
// system keychain as it does on a desktop (no file forced).
//
// Goals: first frame at most 1.3 times the text window's (1.5 times the
// bare window's), peak memory at most 3 times the bare window's.
//
// With --idle it measures instead the CPU time (user and system) each
// program spends over 60 s of rest once 5 s have passed since its first
// frame: the app on its home screen, whose banner turns every 5 s (goal:
// at most 0.1 s).
//
//   build/bench/bench_startup [rounds]     (default 7)
//   build/bench/bench_startup --idle [rounds]     (default 1)
//
// A change is measured against the build before it in the same run, under
// the same load: INKFOX_BENCH_BEFORE names that build's app (and
// INKFOX_BENCH_BEFORE_LIBS its library folder); it takes its turn in the
// rotation with the others and is shown beside the app.

#include "SiteProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <ctime>

#include "XBench.h"

namespace {

// User and system CPU seconds of a process so far, all its threads (those
// ended too), to the nanosecond: the clock tick of /proc/<pid>/stat is a
// tenth of what the home spends at rest in a minute.
double cpuSeconds(pid_t pid)
{
    clockid_t clock;
    timespec ts {};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return 0;
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct Start {
    double idleCpu = -1;
    double firstFrameMs = -1;
    double hwmMb = 0;
    int libraries = 0;
    QStringList heavy; // the web engine and its companions, when mapped
};

Start measure(const QString& program, const QStringList& env, bool idle = false, const QStringList& args = {})
{
    Start s;
    xbench::Xvfb x;
    if (!x.start()) {
        std::fprintf(stderr, "bench_startup: Xvfb did not start\n");
        return s;
    }
    xbench::ScreenWatch watch;
    if (!watch.open(x.name())) {
        std::fprintf(stderr, "bench_startup: no X connection\n");
        return s;
    }
    const QByteArray before = watch.rows();
    xbench::Child child;
    QStringList fullEnv = env;
    fullEnv << QStringLiteral("DISPLAY=") + x.name() << QStringLiteral("QT_QPA_PLATFORM=xcb");
    QElapsedTimer t;
    t.start();
    if (!child.start(program, args, fullEnv))
        return s;
    s.firstFrameMs = watch.waitForChange(before, t, 30000);
    if (idle) {
        QThread::msleep(5000);
        const double cpu = cpuSeconds(child.pid());
        QThread::sleep(60);
        s.idleCpu = cpuSeconds(child.pid()) - cpu;
        child.stop();
        return s;
    }
    QThread::msleep(1000);
    s.hwmMb = xbench::statusKb(child.pid(), "VmHWM") / 1024.0;
    const QStringList libs = xbench::sharedLibraries(child.pid());
    s.libraries = int(libs.size());
    for (const QString& lib : libs) {
        for (const char* name : { "WebEngine", "Qt6Quick", "Qt6Qml", "Positioning", "PrintSupport" }) {
            if (lib.contains(QLatin1String(name)))
                s.heavy << QFileInfo(lib).fileName();
        }
    }
    child.stop();
    return s;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool idle = argc > 1 && QByteArray(argv[1]) == "--idle";
    const int argAt = idle ? 2 : 1;
    const int rounds = argc > argAt ? std::max(1, atoi(argv[argAt])) : (idle ? 1 : 7);
    // Another build of the app (and its libraries) may be measured the same
    // way: INKFOX_BENCH_APP, and INKFOX_BENCH_APP_LIBS for its library path.
    const QString appBinary = qEnvironmentVariableIsEmpty("INKFOX_BENCH_APP")
        ? QStringLiteral(INKFOX_APP_BINARY)
        : qEnvironmentVariable("INKFOX_BENCH_APP");
    const QString bareBinary = QStringLiteral(INKFOX_BARE_WINDOW);

    QTemporaryDir scratch;
    const QString home = scratch.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    bench::Site site;
    if (!site.start(scratch.filePath(QStringLiteral("site")))) {
        std::fprintf(stderr, "bench_startup: the stand-in site did not start\n");
        return 1;
    }
    QStringList appEnv { QStringLiteral("INKFOX_HOME=") + home,
        QStringLiteral("INKFOX_APP_SERVER=") + site.base.toString(),
        QStringLiteral("INKFOX_PAY_SERVER=") + site.base.toString() + QStringLiteral("pay/"),
        QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),
        QStringLiteral("QT_LOGGING_RULES=*.debug=false") };
    QStringList beforeEnv = appEnv;
    if (!qEnvironmentVariableIsEmpty("INKFOX_BENCH_APP_LIBS"))
        appEnv << QStringLiteral("LD_LIBRARY_PATH=") + qEnvironmentVariable("INKFOX_BENCH_APP_LIBS");
    const QString beforeBinary = qEnvironmentVariable("INKFOX_BENCH_BEFORE");
    const bool withBefore = !beforeBinary.isEmpty();
    if (!qEnvironmentVariableIsEmpty("INKFOX_BENCH_BEFORE_LIBS"))
        beforeEnv << QStringLiteral("LD_LIBRARY_PATH=") + qEnvironmentVariable("INKFOX_BENCH_BEFORE_LIBS");

    // The first start of a home shows the welcome pager and makes the
    // store: done once, not measured.
    measure(appBinary, appEnv);

    if (idle) {
        std::vector<double> appCpu, bareCpu, beforeCpu;
        for (int r = 0; r < rounds; ++r) {
            // The builds take turns at going first.
            Start before;
            if (withBefore && r % 2 == 0)
                before = measure(beforeBinary, beforeEnv, true);
            const Start a = measure(appBinary, appEnv, true);
            if (withBefore && r % 2 == 1)
                before = measure(beforeBinary, beforeEnv, true);
            const Start b = measure(bareBinary, {}, true);
            std::printf("round %d: CPU over 60 s of rest: app %.3f s, bare window %.3f s", r + 1, a.idleCpu,
                b.idleCpu);
            if (withBefore) {
                std::printf(", app before %.3f s", before.idleCpu);
                beforeCpu.push_back(before.idleCpu);
            }
            std::printf("\n");
            std::fflush(stdout);
            appCpu.push_back(a.idleCpu);
            bareCpu.push_back(b.idleCpu);
        }
        std::printf("idle CPU over 60 s on the home screen: app %.3f s, bare window %.3f s (medians of %d; goal: "
                    "at most 0.1 s)\n",
            xbench::median(appCpu), xbench::median(bareCpu), rounds);
        if (withBefore)
            std::printf("  app before: %.3f s\n", xbench::median(beforeCpu));
        return 0;
    }

    const QStringList textArgs { QStringLiteral("--text") };
    std::vector<double> appMs, bareMs, textMs, appMb, bareMb, ratios, textRatios, beforeMs, beforeTextRatios;
    Start lastApp, lastBare;
    const int programs = withBefore ? 4 : 3;
    for (int r = 0; r < rounds; ++r) {
        // The order rotates every round: app, bare, text; bare, text, app; ...
        Start a, b, t, before;
        for (int k = 0; k < programs; ++k) {
            switch ((r + k) % programs) {
            case 0:
                a = measure(appBinary, appEnv);
                break;
            case 1:
                b = measure(bareBinary, {});
                break;
            case 2:
                t = measure(bareBinary, {}, false, textArgs);
                break;
            default:
                before = measure(beforeBinary, beforeEnv);
                break;
            }
        }
        if (a.firstFrameMs < 0 || b.firstFrameMs < 0 || t.firstFrameMs < 0
            || (withBefore && before.firstFrameMs < 0)) {
            std::fprintf(stderr, "bench_startup: round %d: no first frame\n", r + 1);
            return 1;
        }
        std::printf("round %d: app %.1f ms %.1f MB %d libs | bare %.1f ms %.1f MB %d libs | text %.1f ms %.1f MB %d "
                    "libs",
            r + 1, a.firstFrameMs, a.hwmMb, a.libraries, b.firstFrameMs, b.hwmMb, b.libraries, t.firstFrameMs, t.hwmMb,
            t.libraries);
        if (withBefore) {
            std::printf(" | app before %.1f ms %.1f MB %d libs", before.firstFrameMs, before.hwmMb,
                before.libraries);
            beforeMs.push_back(before.firstFrameMs);
            beforeTextRatios.push_back(before.firstFrameMs / t.firstFrameMs);
        }
        std::printf("\n");
        std::fflush(stdout);
        appMs.push_back(a.firstFrameMs);
        bareMs.push_back(b.firstFrameMs);
        textMs.push_back(t.firstFrameMs);
        appMb.push_back(a.hwmMb);
        bareMb.push_back(b.hwmMb);
        ratios.push_back(a.firstFrameMs / b.firstFrameMs);
        textRatios.push_back(a.firstFrameMs / t.firstFrameMs);
        lastApp = a;
        lastBare = b;
    }
    using xbench::median;
    std::printf("first frame: app %.1f ms, bare window %.1f ms, text window %.1f ms (medians of %d)\n", median(appMs),
        median(bareMs), median(textMs), rounds);
    std::printf("  app / text window: median of the rounds' ratios %.2f, ratio of the medians %.2f (goal: at most "
                "1.3)\n",
        median(textRatios), median(appMs) / median(textMs));
    if (withBefore)
        std::printf("  app before / text window: median of the rounds' ratios %.2f, ratio of the medians %.2f "
                    "(app before %.1f ms)\n",
            median(beforeTextRatios), median(beforeMs) / median(textMs), median(beforeMs));
    std::printf("  app / bare window: median of the rounds' ratios %.2f, ratio of the medians %.2f (goal: at most "
                "1.5)\n",
        median(ratios), median(appMs) / median(bareMs));
    std::printf("peak memory 1 s after the first frame: app %.1f MB, bare window %.1f MB; ratio %.2f "
                "(goal: at most 3)\n",
        median(appMb), median(bareMb), median(appMb) / median(bareMb));
    std::printf("shared libraries mapped: app %d, bare window %d; web engine and companions mapped by the app: "
                "%s\n",
        lastApp.libraries, lastBare.libraries,
        lastApp.heavy.isEmpty() ? "none" : qPrintable(lastApp.heavy.join(QLatin1Char(' '))));
    return 0;
}
