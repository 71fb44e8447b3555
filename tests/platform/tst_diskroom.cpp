// The room handed to a chapter's page writes: while the file system has
// plenty of space, at most a slice is written between two looks at it;
// near the reserve every write looks again, so the write that would eat into
// the reserve is refused before it starts. The free space is the injected
// figure the download tests also use.

#include "platform/DiskSpace.h"

#include <QDir>
#include <QTest>

namespace {

constexpr qint64 kMB = 1024 * 1024;

} // namespace

class TestDiskRoom : public QObject {
    Q_OBJECT

    QString place() const { return QDir::tempPath(); }

private slots:
    void cleanup() { platform::DiskSpace::setBytesAvailableForTesting(-1); }

    // Near the reserve the free space falls between two writes: the next
    // write sees it. With plenty of room the fall is seen once the slice is
    // used up, never later.
    void freeSpaceIsLookedAtAgain_data()
    {
        QTest::addColumn<qint64>("freeAtFirst");
        QTest::addColumn<int>("writesBeforeRefusal");
        QTest::newRow("near the reserve") << platform::DiskSpace::reserveBytes + 3 * kMB << 0;
        QTest::newRow("plenty of room") << qint64(1024) * kMB << int(platform::DiskRoom::sliceBytes / kMB);
    }
    void freeSpaceIsLookedAtAgain()
    {
        QFETCH(qint64, freeAtFirst);
        QFETCH(int, writesBeforeRefusal);
        platform::DiskRoom room;
        platform::DiskSpace::setBytesAvailableForTesting(freeAtFirst);
        QVERIFY(room.take(place(), kMB));
        platform::DiskSpace::setBytesAvailableForTesting(platform::DiskSpace::reserveBytes + kMB / 2);
        for (int i = 0; i < writesBeforeRefusal; ++i)
            QVERIFY2(room.take(place(), kMB), qPrintable(QString::number(i)));
        QVERIFY(!room.take(place(), kMB));
        platform::DiskSpace::setBytesAvailableForTesting(platform::DiskSpace::reserveBytes + 2 * kMB);
        QVERIFY(room.take(place(), kMB));
    }

    // A write larger than what is left under the reserve is refused at
    // once, whatever the slice; when the space cannot be told, writes go.
    void largeWritesAndUnknownSpace()
    {
        platform::DiskRoom room;
        platform::DiskSpace::setBytesAvailableForTesting(platform::DiskSpace::reserveBytes + 5 * kMB);
        QVERIFY(!room.take(place(), 6 * kMB));
        QVERIFY(room.take(place(), 5 * kMB));
        platform::DiskSpace::setBytesAvailableForTesting(-1);
        QVERIFY(room.take(QString(), kMB));
    }
};

QTEST_GUILESS_MAIN(TestDiskRoom)
#include "tst_diskroom.moc"
