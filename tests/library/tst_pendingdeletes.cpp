// Shelf deletes kept for the site survive a damaged file: a delete the site
// never heard of would otherwise bring the comic back at the next sync.

#include "support/TestFiles.h"
#include "store/VEXOBookshelfPendingDeletes.h"
#include "platform/DamagedFile.h"
#include "platform/DiskWriter.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <optional>

namespace {

using testsupport::fileBytes;
using testsupport::writeBytes;
using testsupport::asideCopies;

// Keeps the record and waits for the answer: whether it is kept.
bool remember(const QString& userId, const QString& record)
{
    std::optional<bool> answer;
    VEXOBookshelfPendingDeletes::remember(userId, record, nullptr, [&answer](bool kept) { answer = kept; });
    return QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000) && *answer;
}

} // namespace

class TestPendingDeletes : public QObject {
    Q_OBJECT

private slots:
    // One copy damaged (or a folder in its place): the other makes it whole
    // again without a word. Both damaged: the reader is told.
    void damagedFileLosesNoDelete_data()
    {
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QByteArray>("damage");
        QTest::newRow("cut") << QString("first") << QByteArray("cut");
        QTest::newRow("random") << QString("first") << QByteArray("random");
        QTest::newRow("empty") << QString("first") << QByteArray("");
        QTest::newRow("wrong shape") << QString("first") << QByteArray("{\"Deletes\":{\"7\":\"x\"}}");
        QTest::newRow("a folder") << QString("first") << QByteArray("a folder");
        QTest::newRow("second copy cut") << QString("second") << QByteArray("cut");
        QTest::newRow("second copy a folder") << QString("second") << QByteArray("a folder");
        QTest::newRow("both copies a folder") << QString("both") << QByteArray("a folder");
    }
    void damagedFileLosesNoDelete()
    {
        QFETCH(QString, copies);
        QFETCH(QByteArray, damage);
        testsupport::TestHome home;
        platform::LocalDataLosses::shared().takeUnannounced();
        using D = VEXOBookshelfPendingDeletes;
        QVERIFY(remember("u1", "701|delete|100||"));
        QVERIFY(remember("u2", "702|delete|200||"));
        QVERIFY(remember("u1", "703|delete|300||"));
        QStringList paths;
        if (copies != "second")
            paths << D::file();
        if (copies != "first")
            paths << D::copyFile();
        const QByteArray whole = fileBytes(paths.first());
        QVERIFY(!whole.isEmpty());
        QByteArray damaged = damage;
        if (damage == "cut") {
            damaged = whole.left(whole.size() - 5);
        } else if (damage == "random") {
            damaged = whole;
            for (int i = 10; i < damaged.size(); i += 7)
                damaged[i] = char(0x80 + i % 100);
        }
        for (const QString& path : paths) {
            if (damage == "a folder")
                QVERIFY(QFile::remove(path) && QDir().mkpath(path + "/inside"));
            else
                QVERIFY(writeBytes(path, damaged));
        }

        if (copies == "both") {
            QVERIFY(D::recordsOf("u1").isEmpty());
            QVERIFY(platform::LocalDataLosses::shared().takeUnannounced().contains("pending shelf deletes"));
            for (const QString& path : paths)
                QCOMPARE(asideCopies(path).size(), 1);
            // Both are written again.
            QVERIFY(remember("u1", "704|delete|400||"));
            QVERIFY(QFileInfo(D::file()).isFile() && QFileInfo(D::copyFile()).isFile());
            QCOMPARE(D::recordsOf("u1"), QStringList { "704|delete|400||" });
            return;
        }
        const QString path = paths.first();
        // Every record still goes out, each once, in its order.
        QCOMPARE(D::recordsOf("u1"), (QStringList { "701|delete|100||", "703|delete|300||" }));
        QCOMPARE(D::recordsOf("u2"), QStringList { "702|delete|200||" });
        // The damaged file is kept aside as it was and the copy mended;
        // nothing was lost, so nothing is told.
        const QStringList aside = asideCopies(path);
        QCOMPARE(aside.size(), 1);
        if (damage != "a folder")
            QCOMPARE(fileBytes(QFileInfo(path).absoluteDir().filePath(aside.first())), damaged);
        QVERIFY(platform::LocalDataLosses::shared().takeUnannounced().isEmpty());
        QVERIFY(platform::DiskWriter::shared().flush());
        QCOMPARE(fileBytes(path), whole);

        // Forgetting (the site took them) forgets in both copies.
        D::forget("u1", { "701|delete|100||", "703|delete|300||" });
        QVERIFY(D::recordsOf("u1").isEmpty());
        QVERIFY(platform::DiskWriter::shared().flush());
        QVERIFY(QFile::remove(D::file()));
        QCOMPARE(D::recordsOf("u2"), QStringList { "702|delete|200||" });
        QVERIFY(D::recordsOf("u1").isEmpty());
    }
};

QTEST_MAIN(TestPendingDeletes)
#include "tst_pendingdeletes.moc"
