// The AddressSanitizer build's leak check at a process's end runs to its end
// while threads still hold blocks of dynamic thread-local storage (a thread
// on its way out when the process ends, as Qt's detached threads are after
// their wait). GCC 12's runtime, tracking those blocks, guesses their
// bounds from a header glibc no longer writes whenever a block starts 16
// bytes into a page, and the check then read a range of garbage and died
// ("Tracer caught signal 11"), now and then in a whole run. The run's
// options leave those blocks to the check's walk of the heap
// (scripts/sanitizer-options); every block they point to is still seen.

#include "support/TestWaits.h"

#include <QProcess>
#include <QTest>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

const char* const kChild = "--threads-at-exit";
constexpr int kProbes = 8;
constexpr int kThreads = 64;

// Loads the probes, has every thread touch each, and ends with the threads
// still running.
int threadsAtExit()
{
    using Touch = char* (*)();
    std::vector<Touch> touches;
    for (int i = 0; i < kProbes; ++i) {
        const QByteArray path = QByteArray(INKFOX_TLS_PROBE_DIR) + "/libinkfox_tlsprobe" + QByteArray::number(i) + ".so";
        void* module = ::dlopen(path.constData(), RTLD_NOW);
        if (!module)
            return 2;
        const auto touch = reinterpret_cast<Touch>(::dlsym(module, "inkfox_tls_probe_touch"));
        if (!touch)
            return 3;
        touches.push_back(touch);
    }
    static std::counting_semaphore<kThreads> touched(0);
    static std::binary_semaphore never(0);
    for (int t = 0; t < kThreads; ++t) {
        std::thread([touches] {
            for (const Touch& touch : touches)
                touch();
            touched.release();
            never.acquire();
        }).detach();
    }
    for (int t = 0; t < kThreads; ++t)
        touched.acquire();
    return 0;
}

} // namespace

class TestLeakCheckAtExit : public QObject {
    Q_OBJECT

private slots:
    void runsToItsEndBesideThreadsHoldingDynamicStorage();
};

void TestLeakCheckAtExit::runsToItsEndBesideThreadsHoldingDynamicStorage()
{
#ifndef __SANITIZE_ADDRESS__
    QSKIP("only the AddressSanitizer build checks for leaks as a process ends");
#endif
    // The child gets this run's options, as every process of the run does,
    // but for a leak's status: a block the check did not see fails here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& options : { QStringLiteral("ASAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS") })
        environment.insert(options, environment.value(options) + QStringLiteral(":exitcode=23"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(kChild) });
    QVERIFY(child.waitForFinished(testsupport::waitMs(30000)));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, output.constData());
    QVERIFY2(child.exitCode() == 0, output.constData());
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], kChild) == 0)
        return threadsAtExit();
    QCoreApplication app(argc, argv);
    TestLeakCheckAtExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_leakcheckatexit.moc"
