// Planted faults the ThreadSanitizer run must catch (an opt-in suite:
// scripts/plants --tsan builds and runs it; the whole run leaves it out).
//
// A destructor of ours that a thread of ours runs as it drops what it was
// handed: a finished download operation on its worker, what a pool job
// captured on the pool's thread, what a disk writer's job captured on the
// writer. Each destructor writes a plain int that the main thread then
// writes too, ordered by nothing but a relaxed flag: a race of ours on
// both sides, which scripts/tsan-reports must fail on, once per case.

#include "library/VEXODownloadOperation.h"
#include "library/VEXODownloadOperationQueue.h"
#include "platform/DiskWriter.h"

#include <QObject>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {

struct Planted {
    int raced = 0;
    std::atomic<bool> gone { false };
};

Planted g_operation;
Planted g_poolCapture;
Planted g_writerCapture;

__attribute__((noinline)) void plantedWriteInADrop(Planted& planted)
{
    planted.raced = 1;
    planted.gone.store(true, std::memory_order_relaxed);
}

__attribute__((noinline)) void plantedWriteAfterTheDrop(Planted& planted)
{
    planted.raced = 2;
}

// Something only the handed-over work holds; its destructor races.
struct PlantedCapture {
    explicit PlantedCapture(Planted* planted)
        : planted(planted)
    {
    }
    ~PlantedCapture() { plantedWriteInADrop(*planted); }
    PlantedCapture(const PlantedCapture&) = delete;
    PlantedCapture& operator=(const PlantedCapture&) = delete;
    Planted* planted;
};

class PlantedOperation : public VEXODownloadOperation {
public:
    ~PlantedOperation() override { plantedWriteInADrop(g_operation); }
    void main(VEXODownloadWorkerContext&) override { }
};

} // namespace

class TestTsanDestructors : public QObject {
    Q_OBJECT

private slots:
    void finishedDownloadOperation()
    {
        VEXODownloadOperationQueue queue(1, 1);
        queue.addOperation(std::make_unique<PlantedOperation>());
        QTRY_VERIFY(g_operation.gone.load(std::memory_order_relaxed));
        plantedWriteAfterTheDrop(g_operation);
    }

    void poolJobCaptures()
    {
        QThreadPool::globalInstance()->start(
            [capture = std::make_shared<PlantedCapture>(&g_poolCapture)] { Q_UNUSED(capture); });
        QTRY_VERIFY(g_poolCapture.gone.load(std::memory_order_relaxed));
        plantedWriteAfterTheDrop(g_poolCapture);
        QThreadPool::globalInstance()->waitForDone();
    }

    void diskWriterJobCaptures()
    {
        platform::DiskWriter writer;
        writer.run([capture = std::make_shared<PlantedCapture>(&g_writerCapture)] { return capture != nullptr; });
        QTRY_VERIFY(g_writerCapture.gone.load(std::memory_order_relaxed));
        plantedWriteAfterTheDrop(g_writerCapture);
        QVERIFY(writer.flush());
    }
};

QTEST_MAIN(TestTsanDestructors)
#include "tst_tsandestructors.moc"
