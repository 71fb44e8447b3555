// A planted fault the AddressSanitizer run must catch (an opt-in suite:
// scripts/plants --sanitize builds and runs it; the whole run leaves it
// out): a download operation reads, on its worker, a record the main
// thread already deleted. The sanitizer ends the suite there and
// scripts/lsan-reports fails on the error, whose stacks name the
// operation's run and the main thread's delete.
// With INKFOX_PLANTS_CLEAN=1 the record is deleted only after the run,
// and the suite passes.

#include "library/VEXODownloadOperation.h"
#include "library/VEXODownloadOperationQueue.h"

#include <QObject>
#include <QString>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

struct PlantedChapter {
    QString title;
    qint64 bytes = 0;
};

class PlantedStaleOperation : public VEXODownloadOperation {
public:
    PlantedStaleOperation(const PlantedChapter* chapter, std::atomic<qint64>* read)
        : m_chapter(chapter)
        , m_read(read)
    {
    }
    void main(VEXODownloadWorkerContext&) override { readPlantedChapter(); }

private:
    __attribute__((noinline)) void readPlantedChapter() { m_read->store(m_chapter->bytes + 1); }
    const PlantedChapter* m_chapter;
    std::atomic<qint64>* m_read;
};

} // namespace

class TestAsanWorkerUseAfterFree : public QObject {
    Q_OBJECT

private slots:
    void workerReadsADeletedRecord()
    {
        const bool clean = qEnvironmentVariableIntValue("INKFOX_PLANTS_CLEAN") == 1;
        auto* chapter = new PlantedChapter { QStringLiteral("a chapter"), 41 };
        std::atomic<qint64> read { 0 };
        VEXODownloadOperationQueue queue(1, 1);
        auto operation = std::make_unique<PlantedStaleOperation>(chapter, &read);
        if (!clean)
            delete chapter;
        queue.addOperation(std::move(operation));
        QTRY_COMPARE(read.load(), qint64(42));
        if (clean)
            delete chapter;
    }
};

QTEST_MAIN(TestAsanWorkerUseAfterFree)
#include "tst_asanworkeruseafterfree.moc"
