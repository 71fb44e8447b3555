#include "common/VEXOUtility.h"
#include "model/VEXOPageScrambler.h"
#include "state/VEXOAppStatus.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <thread>
#include <vector>

using namespace VEXOPageScrambler;

namespace {

// Page-like bytes: the same for every run.
QByteArray pageBytes(int size, quint32 seed = 7)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

int differingBytes(const QByteArray& a, const QByteArray& b, int count)
{
    int differing = 0;
    for (int i = 0; i < count; ++i)
        differing += a.at(i) != b.at(i) ? 1 : 0;
    return differing;
}

} // namespace

class TestPageScrambler : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("highId");
        QTest::addColumn<int>("lowId");
        QTest::addColumn<int>("size");
        QTest::newRow("0/0") << 0 << 0 << 10000;
        QTest::newRow("99999/99999") << 99999 << 99999 << 10000;
        QTest::newRow("12345/678") << 12345 << 678 << 10000;
        QTest::newRow("1/99999") << 1 << 99999 << 10000;
        QTest::newRow("99999/0") << 99999 << 0 << 10000;
        QTest::newRow("0/99999") << 0 << 99999 << 10000;
        QTest::newRow("exactly one block") << 4242 << 31337 << blockSize;
        QTest::newRow("one byte over a block") << 500 << 600 << blockSize + 1;
        QTest::newRow("ids outside the range") << -5 << 250000 << 10000;
    }
    void roundTrip()
    {
        QFETCH(int, highId);
        QFETCH(int, lowId);
        QFETCH(int, size);
        const QByteArray original = pageBytes(size);
        const QByteArray input = original; // shares the bytes: a write through either would show

        const QByteArray stored = VEXOUtility::encryptWithData(input, highId, lowId);
        QCOMPARE(input, original);
        QCOMPARE(stored.size(), original.size());
        // The block is really scrambled, not copied.
        QVERIFY(differingBytes(stored, original, blockSize) > blockSize * 9 / 10);
        // Bytes after the block are never touched.
        QCOMPARE(stored.mid(blockSize), original.mid(blockSize));

        const QByteArray storedCopy = stored;
        const QByteArray read = VEXOUtility::decryptWithData(stored, highId, lowId);
        QCOMPARE(stored, storedCopy);
        QCOMPARE(read, original);

        // Unscrambling plain bytes also leaves everything after the block.
        QCOMPARE(VEXOUtility::decryptWithData(original, highId, lowId).mid(blockSize), original.mid(blockSize));
    }

    // Two installs store the same page differently.
    void differentIdsGiveDifferentBytes_data()
    {
        QTest::addColumn<int>("high1");
        QTest::addColumn<int>("low1");
        QTest::addColumn<int>("high2");
        QTest::addColumn<int>("low2");
        QTest::newRow("low id 0 vs 1") << 0 << 0 << 0 << 1;
        QTest::newRow("high id 0 vs 1") << 0 << 0 << 1 << 0;
        QTest::newRow("swapped ids") << 12345 << 678 << 678 << 12345;
        QTest::newRow("neighbours at the top") << 99998 << 99999 << 99999 << 99999;
        QTest::newRow("far apart") << 31 << 47 << 77777 << 88888;
    }
    void differentIdsGiveDifferentBytes()
    {
        QFETCH(int, high1);
        QFETCH(int, low1);
        QFETCH(int, high2);
        QFETCH(int, low2);
        // Each pair really scrambles: neither of its keystreams is constant.
        QVERIFY(pageScramblerIdsAreUsable(high1, low1));
        QVERIFY(pageScramblerIdsAreUsable(high2, low2));
        const QByteArray page = pageBytes(8192);
        const QByteArray first = encryptData(page, high1, low1);
        const QByteArray second = encryptData(page, high2, low2);
        QVERIFY(differingBytes(first, second, blockSize) > blockSize * 9 / 10);
        // The wrong install does not read the page back.
        QVERIFY(decryptData(first, high2, low2) != page);
    }

    // A start value on the map's fixed point gives a constant stream; such a
    // pair is refused, and a new install never draws one.
    void constantKeystreamPairsAreNeverDrawn()
    {
        const Keys keys = pageScramblerSetup(blockSide, 50000, 0);
        const bool constant = std::all_of(keys.k2.begin(), keys.k2.end(), [](std::uint8_t b) { return b == 0; })
            || std::all_of(keys.k1.begin(), keys.k1.end(), [](std::uint8_t b) { return b == 0; });
        QVERIFY(constant);
        QVERIFY(!pageScramblerIdsAreUsable(50000, 0));
        for (int i = 0; i < 200; ++i) {
            const VEXOAppStatus status;
            QVERIFY(pageScramblerIdsAreUsable(status.encryptHighId(), status.encryptLowId()));
        }
    }

    // Rates in the map's periodic windows settle on a short cycle: the
    // stream then lays the same few bytes over the page again and again.
    // Such pairs are refused by either stream, and never drawn.
    void shortCycleKeystreamPairsAreRefused_data()
    {
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("inFirstStream");
        QTest::newRow("first stream in the cycle-3 window") << 59000 << 12345 << 3 << true;
        QTest::newRow("first stream in a cycle-6 window") << 58000 << 12345 << 6 << true;
        QTest::newRow("second stream in the cycle-3 window") << 31337 << 42000 << 3 << false;
    }
    void shortCycleKeystreamPairsAreRefused()
    {
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(int, period);
        QFETCH(bool, inFirstStream);
        const Keys keys = pageScramblerSetup(blockSide, high, low);
        const std::vector<std::uint8_t>& stream = inFirstStream ? keys.k1 : keys.k2;
        QCOMPARE(pageScramblerKeystreamPeriod(stream, shortestUsablePeriod), period);
        // The stream does repeat: the second half equals itself shifted.
        QVERIFY(std::equal(stream.begin() + blockSize / 2 + period, stream.end(), stream.begin() + blockSize / 2));
        QVERIFY(!pageScramblerIdsAreUsable(high, low));
        // A chaotic stream has no period under the bound.
        QCOMPARE(pageScramblerKeystreamPeriod(inFirstStream ? keys.k2 : keys.k1, shortestUsablePeriod), 0);
    }
    void newInstallsDrawLongCyclePairs()
    {
        for (int i = 0; i < 300; ++i) {
            const VEXOAppStatus status;
            const Keys keys = pageScramblerSetup(blockSide, status.encryptHighId(), status.encryptLowId());
            QCOMPARE(pageScramblerKeystreamPeriod(keys.k1, shortestUsablePeriod), 0);
            QCOMPARE(pageScramblerKeystreamPeriod(keys.k2, shortestUsablePeriod), 0);
        }
    }

    void shortDataIsLeftAsItIs_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("one byte short of a block") << blockSize - 1;
    }
    void shortDataIsLeftAsItIs()
    {
        QFETCH(int, size);
        const QByteArray data = pageBytes(size);
        QCOMPARE(VEXOUtility::encryptWithData(data, 123, 456), data);
        QCOMPARE(VEXOUtility::decryptWithData(data, 123, 456), data);
    }

    void permutationTablesAreInverse()
    {
        const Keys keys = pageScramblerSetup(blockSide, 12345, 678);
        QCOMPARE(int(keys.p.size()), blockSize);
        QCOMPARE(int(keys.q.size()), blockSize);
        QCOMPARE(int(keys.k1.size()), blockSize);
        QCOMPARE(int(keys.k2.size()), blockSize);
        std::vector<bool> hit(blockSize, false);
        int fixedPoints = 0;
        for (int k = 0; k < blockSize; ++k) {
            QVERIFY(keys.p[k] < blockSize);
            QVERIFY(!hit[keys.p[k]]);
            hit[keys.p[k]] = true;
            QCOMPARE(int(keys.q[keys.p[k]]), k);
            fixedPoints += keys.p[k] == k ? 1 : 0;
        }
        // A real shuffle, not the identity.
        QVERIFY(fixedPoints < blockSize / 16);

        // Permuting by P and then by Q gives the block back.
        const QByteArray page = pageBytes(blockSize);
        QByteArray block = page;
        auto* bytes = reinterpret_cast<std::uint8_t*>(block.data());
        pageScramblerPermute(bytes, keys.p.data(), blockSize);
        QVERIFY(block != page);
        pageScramblerPermute(bytes, keys.q.data(), blockSize);
        QCOMPARE(block, page);

        // Negative matrix entries wrap to non-negative positions.
        const std::vector<std::uint16_t> small = pageScramblerPermutationTable(2, -1, -1, 1, 4);
        QCOMPARE(int(small[1]), 3 * 4 + 1); // row 0, column 1 -> row -1 mod 4, column 1
    }

    void keystreamSpansAllBytes()
    {
        const std::vector<std::uint8_t> stream = pageScramblerKeystream(blockSize, 0.7, 3.9, 100);
        QCOMPARE(int(stream.size()), blockSize);
        QCOMPARE(int(*std::min_element(stream.begin(), stream.end())), 0);
        QCOMPARE(int(*std::max_element(stream.begin(), stream.end())), 255);
        // The skip count matters.
        QVERIFY(pageScramblerKeystream(blockSize, 0.7, 3.9, 101) != stream);
    }

    // A stream whose values are all alike (largest equals smallest) gives
    // zero bytes instead of a division by zero.
    void constantKeystreamGivesZeros_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("skip");
        QTest::newRow("fixed point 0.5 at rate 2") << 0.5 << 2.0 << 0;
        QTest::newRow("0.5 at rate 4 falls to 0") << 0.5 << 4.0 << 2;
        QTest::newRow("start 0") << 0.0 << 3.9 << 0;
    }
    void constantKeystreamGivesZeros()
    {
        QFETCH(double, start);
        QFETCH(double, rate);
        QFETCH(int, skip);
        const std::vector<std::uint8_t> stream = pageScramblerKeystream(blockSize, start, rate, skip);
        QCOMPARE(int(stream.size()), blockSize);
        QVERIFY(std::all_of(stream.begin(), stream.end(), [](std::uint8_t b) { return b == 0; }));
    }

    // Page loaders and download tasks scramble at the same time.
    void concurrentCallsAgree()
    {
        const QByteArray page = pageBytes(blockSize * 2);
        struct Job {
            int high;
            int low;
            QByteArray expected;
            bool ok = true;
        };
        std::vector<Job> jobs;
        for (int i = 0; i < 8; ++i) {
            Job job{i * 12497, 99999 - i * 3001, {}, true};
            job.expected = encryptData(page, job.high, job.low);
            jobs.push_back(job);
        }
        std::vector<std::thread> threads;
        for (Job& job : jobs) {
            threads.emplace_back([&page, &job] {
                for (int round = 0; round < 20; ++round) {
                    const QByteArray stored = encryptData(page, job.high, job.low);
                    job.ok = job.ok && stored == job.expected && decryptData(stored, job.high, job.low) == page;
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        for (const Job& job : jobs)
            QVERIFY2(job.ok, qPrintable(QStringLiteral("ids %1/%2").arg(job.high).arg(job.low)));
    }

    // Pages already stored by an install must stay readable after an
    // update: the scrambler's constants may never change. This pins the
    // scrambled form of one block.
    void storedFormStaysTheSame()
    {
        const QByteArray stored = encryptData(pageBytes(blockSize, 1), 12345, 678);
        const QByteArray digest = QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex();
        QCOMPARE(digest, QByteArray("4f3abe1db2cecdf3112216c4e965626619746969df34b75e21c747e13a44b0b6"));
    }
};

QTEST_GUILESS_MAIN(TestPageScrambler)
#include "tst_pagescrambler.moc"
