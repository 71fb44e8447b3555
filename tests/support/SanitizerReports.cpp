#include "support/SanitizerReports.h"

#include "platform/ThreadHandOff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <atomic>

namespace {

std::atomic<int> g_reports { 0 };

} // namespace

#ifdef INKFOX_THREAD_SANITIZER
// Called by the sanitizer for every report it makes (its own is empty and
// weak, so this one takes its place).
extern "C" void __tsan_on_report(const void*)
{
    g_reports.fetch_add(1, std::memory_order_relaxed);
}
#endif

namespace testsupport {

bool threadSanitizerRuns()
{
#ifdef INKFOX_THREAD_SANITIZER
    return true;
#else
    return false;
#endif
}

int threadSanitizerReports()
{
    return g_reports.load(std::memory_order_relaxed);
}

ChildRun runChildWithOwnReports(const QStringList& arguments, int timeoutMs)
{
    ChildRun run;
    QTemporaryDir logs;
    if (!logs.isValid())
        return run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The last option of a name is the one taken.
    environment.insert(QStringLiteral("TSAN_OPTIONS"),
        environment.value(QStringLiteral("TSAN_OPTIONS"))
            + QStringLiteral(":halt_on_error=0:exitcode=0:log_path=") + logs.filePath(QStringLiteral("tsan")));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    run.ended = child.waitForFinished(timeoutMs);
    run.exitStatus = child.exitStatus();
    run.exitCode = child.exitCode();
    run.output = child.readAllStandardOutput();
    for (const QString& name : QDir(logs.path()).entryList(QDir::Files)) {
        QFile log(logs.filePath(name));
        if (log.open(QIODevice::ReadOnly))
            run.reports += QString::fromUtf8(log.readAll());
    }
    return run;
}

} // namespace testsupport
