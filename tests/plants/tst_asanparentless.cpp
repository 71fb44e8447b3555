// A planted fault the AddressSanitizer run must catch (an opt-in suite:
// scripts/plants --sanitize builds and runs it; the whole run leaves it
// out): a download operation makes, on its worker, a QObject with no
// parent and never deletes it. The leak check at the suite's end finds
// it, allocated under the operation's run, and scripts/lsan-reports fails
// on it as a leak with a frame of ours.
// With INKFOX_PLANTS_CLEAN=1 the object is deleted after its use, and the
// suite passes with nothing reported.

#include "library/VEXODownloadOperation.h"
#include "library/VEXODownloadOperationQueue.h"

#include <QObject>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

class PlantedParentlessOperation : public VEXODownloadOperation {
public:
    PlantedParentlessOperation(bool clean, std::atomic<bool>* done)
        : m_clean(clean)
        , m_done(done)
    {
    }
    void main(VEXODownloadWorkerContext&) override
    {
        QObject* watcher = makePlantedWatcher();
        watcher->setObjectName(QStringLiteral("transfer watcher"));
        if (m_clean)
            delete watcher;
        m_done->store(true);
    }

private:
    __attribute__((noinline)) static QObject* makePlantedWatcher() { return new QObject; }
    bool m_clean;
    std::atomic<bool>* m_done;
};

} // namespace

class TestAsanParentless : public QObject {
    Q_OBJECT

private slots:
    void workerLeavesAParentlessObject()
    {
        std::atomic<bool> done { false };
        VEXODownloadOperationQueue queue(1, 1);
        queue.addOperation(std::make_unique<PlantedParentlessOperation>(
            qEnvironmentVariableIntValue("INKFOX_PLANTS_CLEAN") == 1, &done));
        QTRY_VERIFY(done.load());
        QVERIFY(queue.shutdown());
    }
};

QTEST_MAIN(TestAsanParentless)
#include "tst_asanparentless.moc"
