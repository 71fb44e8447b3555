#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace testsupport {

// Whether this build runs under ThreadSanitizer.
bool threadSanitizerRuns();

// The reports ThreadSanitizer has made in this process so far, counted
// through its report hook: a suite that shows a hand-off the sanitizer
// must not take for a race compares the count before and after. Always 0
// in other builds.
int threadSanitizerReports();

// How a child of the suite ended (its own program started again with the
// arguments given) and what ThreadSanitizer reported in it. The child's
// reports go to a folder of their own, not to the run's logs: a suite
// reads them and may plant a race there.
struct ChildRun {
    bool ended = false; // within the time given
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray output; // standard output
    QString reports; // every log the sanitizer wrote, one after another
};
ChildRun runChildWithOwnReports(const QStringList& arguments, int timeoutMs);

// A text a job holds, for the suites that show a drop on one thread and
// Qt's last drop (and free) on another: the text goes first, then `gone`
// raises its flag. The flag is relaxed, which orders nothing for the
// sanitizer, as Qt's own count orders nothing it can see.
struct HeldText {
    struct Gone {
        explicit Gone(std::atomic<bool>* flag)
            : flag(flag)
        {
        }
        ~Gone() { flag->store(true, std::memory_order_relaxed); }
        std::atomic<bool>* flag;
    };
    std::shared_ptr<Gone> gone;
    QString text;
};

} // namespace testsupport
