// Shelf deletes kept for the site survive a damaged file: a delete the site
// never heard of would otherwise bring the comic back at the next sync.

#include "support/TestFiles.h"
#include "library/VEXOBookshelfPendingDeletes.h"
#include "platform/DamagedFile.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

using testsupport::fileBytes;
using testsupport::writeBytes;
using testsupport::asideCopies;

} // namespace

class TestPendingDeletes : public QObject {
    Q_OBJECT

private slots:
    void damagedFileLosesNoDelete_data()
    {
        QTest::addColumn<bool>("secondCopy");
        QTest::addColumn<QByteArray>("damage");
        QTest::newRow("cut") << false << QByteArray("cut");
        QTest::newRow("random") << false << QByteArray("random");
        QTest::newRow("empty") << false << QByteArray("");
        QTest::newRow("wrong shape") << false << QByteArray("{\"Deletes\":{\"7\":\"x\"}}");
        QTest::newRow("second copy cut") << true << QByteArray("cut");
    }
    void damagedFileLosesNoDelete()
    {
        QFETCH(bool, secondCopy);
        QFETCH(QByteArray, damage);
        testsupport::TestHome home;
        platform::LocalDataLosses::shared().takeUnannounced();
        using D = VEXOBookshelfPendingDeletes;
        QVERIFY(D::remember("u1", "701|delete|100||"));
        QVERIFY(D::remember("u2", "702|delete|200||"));
        QVERIFY(D::remember("u1", "703|delete|300||"));
        const QString path = secondCopy ? D::copyFile() : D::file();
        const QByteArray whole = fileBytes(path);
        QVERIFY(!whole.isEmpty());
        QByteArray damaged = damage;
        if (damage == "cut") {
            damaged = whole.left(whole.size() - 5);
        } else if (damage == "random") {
            damaged = whole;
            for (int i = 10; i < damaged.size(); i += 7)
                damaged[i] = char(0x80 + i % 100);
        }
        QVERIFY(writeBytes(path, damaged));

        // Every record still goes out, each once, in its order.
        QCOMPARE(D::recordsOf("u1"), (QStringList { "701|delete|100||", "703|delete|300||" }));
        QCOMPARE(D::recordsOf("u2"), QStringList { "702|delete|200||" });
        // The damaged file is kept aside as it was, the reader told, and
        // the copy mended.
        const QStringList aside = asideCopies(path);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(QFileInfo(path).absoluteDir().filePath(aside.first())), damaged);
        QVERIFY(platform::LocalDataLosses::shared().takeUnannounced().contains("pending shelf deletes"));
        QCOMPARE(fileBytes(path), whole);

        // Forgetting (the site took them) forgets in both copies.
        QVERIFY(D::forget("u1", { "701|delete|100||", "703|delete|300||" }));
        QVERIFY(D::recordsOf("u1").isEmpty());
        QVERIFY(QFile::remove(D::file()));
        QCOMPARE(D::recordsOf("u2"), QStringList { "702|delete|200||" });
        QVERIFY(D::recordsOf("u1").isEmpty());
    }
};

QTEST_MAIN(TestPendingDeletes)
#include "tst_pendingdeletes.moc"
