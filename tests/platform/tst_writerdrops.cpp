// What the writer threads and the download workers drop of the values the
// main thread gave them.
// Qt counts the owners of a text atomically and frees it with the last of
// them, on whatever thread that is. ThreadSanitizer sees that count only
// where it is inlined into our code, not inside Qt: a writer's drop and the
// main thread's later one inside Qt that frees the text (or the main
// thread's drop and the writer's later one inside Qt) must not look to it
// as a race. Only a build under ThreadSanitizer can tell; the others skip.

#include "library/VEXODownloadOperation.h"
#include "library/VEXODownloadOperationQueue.h"
#include "platform/DiskWriter.h"
#include "platform/OutsideServiceSettings.h"
#include "platform/UserDefaults.h"
#include "support/SanitizerReports.h"
#include "support/TestHome.h"

#include <QObject>
#include <QString>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

class TestWriterDrops : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (!testsupport::threadSanitizerRuns())
            QSKIP("only a build under ThreadSanitizer sees these hand-offs");
    }

    // A job's copy of a text (a user's name) goes on the disk writer first;
    // the main thread's own copy, dropped inside Qt afterwards, frees it.
    void diskWriterJobDropsItsCopyFirst()
    {
        QString text = QString::number(7654321) + QStringLiteral(" a name the main thread keeps");
        std::atomic<bool> dropped { false };
        const int before = testsupport::threadSanitizerReports();
        platform::DiskWriter writer;
        writer.run([held = testsupport::HeldText { std::make_shared<testsupport::HeldText::Gone>(&dropped), text }] { return !held.text.isEmpty(); });
        QTRY_VERIFY(dropped.load(std::memory_order_relaxed));
        const QString none;
        text = none; // inside Qt: the last owner, which frees the text
        QCOMPARE(testsupport::threadSanitizerReports() - before, 0);
    }

    // A text read from the defaults is dropped on the main thread while
    // the writer writes a later change; the writer, replacing what the file
    // held, then drops the last owner of that text inside Qt.
    void defaultsWriterDropsTheLastCopy()
    {
        testsupport::TestHome home;
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        // (Its length differs from the other case's text, so that it does
        // not take the freed text's place: the sanitizer reports a place
        // once.)
        defaults.setValue("KName", QString::number(7654321) + QString(300, u't'));
        // A large value makes every later write of the file long enough
        // for the main thread's drop to come while the writer writes.
        defaults.setValue("KLarge", QString(4 * 1024 * 1024, u'x'));
        QVERIFY(defaults.flush());
        const int before = testsupport::threadSanitizerReports();
        QObject context;
        bool told = false;
        {
            const QString read = defaults.value("KName").toString();
            QVERIFY(!read.isEmpty());
            defaults.setValue("KName", QStringLiteral("another"), &context, [&told](bool) { told = true; });
        } // the main thread's copy goes, inlined here, before the writer is done
        // Told on the main thread; nothing of ours the writer waits on is
        // touched meanwhile.
        QTRY_VERIFY(told);
        QCOMPARE(testsupport::threadSanitizerReports() - before, 0);
        QVERIFY(defaults.flush());
    }

    // A download operation carries a copy of a chapter's title; the worker
    // drops the operation when it has run, then the main thread drops its
    // own copy inside Qt, which frees the title.
    void downloadWorkerDropsItsOperationFirst()
    {
        class Holding : public VEXODownloadOperation {
        public:
            explicit Holding(testsupport::HeldText held)
                : m_held(std::move(held))
            {
            }
            void main(VEXODownloadWorkerContext&) override { }

        private:
            testsupport::HeldText m_held;
        };
        QString title = QString::number(7654321) + QStringLiteral(" a chapter title the main thread keeps");
        std::atomic<bool> dropped { false };
        const int before = testsupport::threadSanitizerReports();
        VEXODownloadOperationQueue queue(1, 1);
        queue.addOperation(std::make_unique<Holding>(
            testsupport::HeldText { std::make_shared<testsupport::HeldText::Gone>(&dropped), title }));
        QTRY_VERIFY(dropped.load(std::memory_order_relaxed));
        const QString none;
        title = none; // inside Qt: the last owner, which frees the title
        QCOMPARE(testsupport::threadSanitizerReports() - before, 0);
    }

    // The disk writer asks for the outside services' folder (the device
    // token's file lies there) and drops its answer; the main thread then
    // names a new folder, which drops the old one's text inside Qt.
    void writerDropsItsFolderBeforeANewOne()
    {
        const QString kept = platform::OutsideServiceSettings::storageFolder();
        platform::OutsideServiceSettings::setStorageFolder(QString::number(7654321) + QStringLiteral("/first/folder/"));
        const int before = testsupport::threadSanitizerReports();
        platform::DiskWriter writer;
        std::atomic<bool> asked { false };
        writer.run([&asked] {
            const bool named = platform::OutsideServiceSettings::storageFolder().endsWith(QStringLiteral("/first/folder/"));
            asked.store(true, std::memory_order_relaxed);
            return named;
        });
        QTRY_VERIFY(asked.load(std::memory_order_relaxed));
        platform::OutsideServiceSettings::setStorageFolder(QStringLiteral("/second/folder/")); // frees the first, inside Qt
        QCOMPARE(testsupport::threadSanitizerReports() - before, 0);
        QVERIFY(writer.flush());
        platform::OutsideServiceSettings::setStorageFolder(kept);
    }
};

QTEST_MAIN(TestWriterDrops)
#include "tst_writerdrops.moc"
