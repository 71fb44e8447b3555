/*
 * Tests the keyed archive, which stores a JSON root under one key as a plain JSON object in a
 * file. The tests cover round trips, unreadable files that read as none and log only the path,
 * failed writes that leave the old file with no temporary file beside it, salvage of cut JSON,
 * careful reads that move a damaged file aside, and dates stored as whole seconds. The helpers
 * read and plant raw bytes without going through the archive. FileSizeLimit forces a write to
 * fail, and isPartOf checks each salvage result against sampleArchive.
 */
#include "platform/JsonSalvage.h"
#include "platform/KeyedArchive.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using platform::KeyedArchive;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing file and an empty one both read as an empty array here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Succeeds only when every byte is written, so a short write of planted content fails the test
    // at once.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Lowers the file size limit of this process for its lifetime, so that a
// write beyond it fails with EFBIG even for root (who ignores folder modes).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // A write past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it
        // makes the write fail with EFBIG instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        // Only the soft limit is lowered, so the destructor can raise it back within the unchanged
        // hard limit.
        lowered.rlim_cur = bytes;
        // ok() reflects only setrlimit; the earlier getrlimit result is not checked.
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        // Both the limit and the handler are restored, even when lowering failed.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// Whether every member of `part` is in `whole` with the same value (nested
// objects may have lost members of their own).
bool isPartOf(const QJsonObject& part, const QJsonObject& whole)
{
    for (auto it = part.constBegin(); it != part.constEnd(); ++it) {
        const QJsonValue original = whole.value(it.key());
        // Only objects are compared member by member; arrays and scalars must match whole, so a
        // salvaged array or text that lost its tail fails.
        if (it->isObject() && original.isObject()) {
            if (!isPartOf(it->toObject(), original.toObject()))
                return false;
        } else if (*it != original) {
            return false;
        }
    }
    return true;
}

QJsonObject sampleArchive()
{
    // The values have tails that a cut could shorten into something still valid: an escaped quote
    // and non-ASCII text, a null, an exponent number, an array holding an object, and a string
    // containing a comma and a brace.
    return QJsonObject { { "AppStatus",
        QJsonObject { { "appOpenCount", 12345 }, { "encryptHighId", 98765 }, { "encryptLowId", 4321 },
            { "deviceId", "6f1c0b0e-\"quoted\"-名字" }, { "backgroundString", QJsonValue::Null },
            { "ratio", -1.5e3 }, { "flag", true }, { "list", QJsonArray { 1, "two", QJsonObject { { "three", 3 } } } },
            { "nested", QJsonObject { { "a", 1 }, { "b", "x,y}" } } } } } };
}

} // namespace

class TestKeyedArchive : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QJsonValue>("root");
        QJsonObject user {
            { "key", "k-123" },
            { "nickname", QString::fromUtf8("墨狐读者") },
            { "coins", 42 },
            { "isVip", true },
            { "lastCheck", KeyedArchive::dateToJson(QDateTime::fromSecsSinceEpoch(1700000000)) },
        };
        QTest::newRow("object") << QJsonValue(user);
        QJsonArray pages;
        for (int i = 0; i < 3; ++i)
            pages.append(QJsonObject { { "pageId", QString::number(100 + i) }, { "position", i } });
        QTest::newRow("array") << QJsonValue(pages);
        // An empty root must still read back as a value, not as none.
        QTest::newRow("empty array") << QJsonValue(QJsonArray());
    }

    void roundTrip()
    {
        QFETCH(QJsonValue, root);
        testsupport::TestHome home;
        const QString path = home.filePath("archive.txt");
        QVERIFY(KeyedArchive::archiveRootObject(root, "chapter", path));
        const auto read = KeyedArchive::unarchiveRootObject("chapter", path);
        QVERIFY(read.has_value());
        QCOMPARE(*read, root);

        // The file is the plain JSON object { key: root }.
        const QJsonDocument doc = QJsonDocument::fromJson(readAll(path));
        QVERIFY(doc.isObject());
        // Exactly one key, the one passed to archiveRootObject.
        QCOMPARE(doc.object().keys(), QStringList { "chapter" });

        // Writing again replaces the whole file.
        QVERIFY(KeyedArchive::archiveRootObject(QJsonObject { { "n", 2 } }, "chapter", path));
        QCOMPARE(*KeyedArchive::unarchiveRootObject("chapter", path),
            QJsonValue(QJsonObject { { "n", 2 } }));
    }

    void unreadableFilesReadAsNone_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("logs");
        // Empty content means no file is written at all, as the column comment states.
        QTest::newRow("missing file") << QByteArray() << "User" << false;
        QTest::newRow("truncated json") << QByteArray("{\"User\": {\"key\": \"abc") << "User" << true;
        QTest::newRow("garbage bytes") << QByteArray("\x00\xff\x13 not json", 13) << "User" << true;
        QTest::newRow("top is an array") << QByteArray("[{\"User\": 1}]") << "User" << true;
        // The file parses but lacks the key; no warning is expected, so it is not treated as
        // damaged.
        QTest::newRow("other key") << QByteArray("{\"AppStatus\": {\"openCount\": 3}}") << "User" << false;
    }

    void unreadableFilesReadAsNone()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(bool, logs);
        testsupport::TestHome home;
        const QString path = home.filePath("User.txt");
        if (!content.isEmpty())
            QVERIFY(writeRaw(path, content));
        // A damaged file is named in one line; its content never is.
        QTest::failOnWarning(QRegularExpression("abc|not json|openCount"));
        if (logs)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KeyedArchive: damaged archive .*User\\.txt$"));
        QVERIFY(!KeyedArchive::unarchiveRootObject(key, path).has_value());
    }

    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("missing folder") << "missing folder";
        QTest::newRow("read-only folder") << "read-only folder";
        QTest::newRow("disk refuses the bytes") << "file size limit";
    }

    void failedWriteKeepsOldFile()
    {
        QFETCH(QString, how);
        testsupport::TestHome home;
        QDir root(home.path());
        QVERIFY(root.mkpath("Documents"));
        QString path = root.filePath("Documents/User.txt");
        const QJsonObject oldUser { { "nickname", "old" } };
        QVERIFY(KeyedArchive::archiveRootObject(oldUser, "User", path));
        const QByteArray oldBytes = readAll(path);

        // Large enough to pass the lowered file size limit.
        const QJsonObject newUser { { "nickname", "new-secret-content" },
            { "padding", QString(64 * 1024, 'x') } };
        // The new content must not appear in the failure log of any row.
        QTest::failOnWarning(QRegularExpression("new-secret-content"));

        bool ok = true;
        if (how == "missing folder") {
            // Only this row writes elsewhere; the checks below still read the old file in
            // Documents.
            path = root.filePath("Nowhere/User.txt");
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KeyedArchive: cannot write .*Nowhere/User\\.txt"));
            ok = KeyedArchive::archiveRootObject(newUser, "User", path);
            QVERIFY(!QFile::exists(path));
        } else if (how == "read-only folder") {
            QFile::setPermissions(root.filePath("Documents"), QFile::ReadOwner | QFile::ExeOwner);
            QFile probe(root.filePath("Documents/probe"));
            // If a file can still be created, folder modes do not apply; write permission is
            // restored so the home can be cleaned up before skipping.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(root.filePath("Documents"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("folder modes do not bind this user (root); the size-limit row covers the fault");
            }
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KeyedArchive: cannot write .*Documents/User\\.txt"));
            ok = KeyedArchive::archiveRootObject(newUser, "User", path);
            // Restored before any check that could return early, so cleanup still works.
            QFile::setPermissions(root.filePath("Documents"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KeyedArchive: cannot write .*Documents/User\\.txt"));
            // The limit lives only to the end of this block, so only the archive write runs under
            // it.
            FileSizeLimit limit(4096);
            QVERIFY(limit.ok());
            ok = KeyedArchive::archiveRootObject(newUser, "User", path);
        }
        QVERIFY(!ok);
        QCOMPARE(readAll(root.filePath("Documents/User.txt")), oldBytes);
        QCOMPARE(*KeyedArchive::unarchiveRootObject("User", root.filePath("Documents/User.txt")),
            QJsonValue(oldUser));
        // No half-written temporary file is left beside it.
        QCOMPARE(QDir(root.filePath("Documents")).entryList(QDir::Files | QDir::Hidden),
            QStringList { "User.txt" });
    }

    // Cut at every length, what still reads is always a true part of the
    // whole: no value that lost its tail (a number, a text) reads wrongly.
    void salvageOfACutFileNeverReadsAWrongValue()
    {
        const QJsonObject whole = sampleArchive();
        for (const auto format : { QJsonDocument::Compact, QJsonDocument::Indented }) {
            // Both layouts are tried because whitespace moves where each cut falls.
            const QByteArray bytes = QJsonDocument(whole).toJson(format);
            QCOMPARE(platform::salvageJsonObject(bytes), whole);
            int fields = 0;
            // Every proper prefix, from empty to all but the last byte; the full bytes are checked
            // just above.
            for (qsizetype n = 0; n < bytes.size(); ++n) {
                const QJsonObject part = platform::salvageJsonObject(bytes.left(n));
                QVERIFY2(isPartOf(part, whole), qPrintable(QString::number(n)));
                // Counts only members at the AppStatus level, since nested objects may have lost
                // members.
                const int now = int(part.value("AppStatus").toObject().size());
                QVERIFY(now >= fields); // more bytes never read less
                fields = now;
            }
            // fields holds the count at the last prefix, so a file missing only its final byte
            // must still yield every member.
            QCOMPARE(fields, whole.value("AppStatus").toObject().size());
        }
        // Damage in the middle ends the reading there.
        QByteArray scribbled = QJsonDocument(whole).toJson(QJsonDocument::Compact);
        // In compact form the name takes offsets 0 to 11, the closing quote 12 and the colon 13,
        // so offset 15 is the second digit of 4321, which becomes 4#21.
        const qsizetype at = scribbled.indexOf("encryptLowId") + 15;
        scribbled[at] = '#';
        const QJsonObject part = platform::salvageJsonObject(scribbled).value("AppStatus").toObject();
        QVERIFY(isPartOf(part, whole.value("AppStatus").toObject()));
        QVERIFY(part.contains("encryptHighId"));
        QVERIFY(!part.contains("encryptLowId"));
        // Non-JSON bytes and a top-level array both salvage to an empty object.
        QCOMPARE(platform::salvageJsonObject(QByteArray::fromHex("8f00d3a1ee0bff7c2a91")), QJsonObject());
        QCOMPARE(platform::salvageJsonObject("[1,2]"), QJsonObject());
    }

    void carefulReadKeepsADamagedFileAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("fields");
        const QByteArray whole = QJsonDocument(sampleArchive()).toJson(QJsonDocument::Compact);
        using State = KeyedArchive::Reading::State;
        QTest::newRow("whole") << whole << int(State::Whole) << sampleArchive().value("AppStatus").toObject().keys();
        // The cut keeps offsets up to 15, ending in "43", a cut tail of 4321 that must not read;
        // only the keys sorted before it remain.
        QTest::newRow("cut") << whole.left(whole.indexOf("encryptLowId") + 16) << int(State::Damaged)
                             << QStringList { "appOpenCount", "backgroundString", "deviceId", "encryptHighId" };
        QTest::newRow("random") << QByteArray::fromHex("8f00d3a1ee0bff7c2a91") << int(State::Damaged) << QStringList {};
        // An empty file counts as Damaged; Missing is reported only when no file exists.
        QTest::newRow("empty") << QByteArray() << int(State::Damaged) << QStringList {};
    }

    void carefulReadKeepsADamagedFileAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, state);
        QFETCH(QStringList, fields);
        testsupport::TestHome home;
        const QString path = home.filePath("AppStatus.txt");
        QVERIFY(writeRaw(path, bytes));
        const KeyedArchive::Reading reading = KeyedArchive::readRootObject("AppStatus", path, "app status file");
        QCOMPARE(int(reading.state), state);
        QStringList read = reading.root.toObject().keys();
        read.sort();
        // Both lists are sorted so the comparison ignores key order.
        fields.sort();
        QCOMPARE(read, fields);
        // Only the prefix of the set-aside name is fixed; its suffix is not checked.
        const QStringList aside = QDir(home.path()).entryList({ "AppStatus.txt.broken-*" }, QDir::Files);
        if (state == int(KeyedArchive::Reading::State::Whole)) {
            QVERIFY(aside.isEmpty());
            QCOMPARE(readAll(path), bytes);
            return;
        }
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(home.filePath(aside.first())), bytes);
        // The original is gone once it is set aside, so the next read reports Missing rather than
        // Damaged again.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(int(KeyedArchive::readRootObject("AppStatus", path, "app status file").state),
            int(KeyedArchive::Reading::State::Missing));
    }

    void dates_data()
    {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<QDateTime>("date");
        QTest::newRow("seconds") << QJsonValue(1700000000) << QDateTime::fromSecsSinceEpoch(1700000000);
        QTest::newRow("epoch") << QJsonValue(0) << QDateTime::fromSecsSinceEpoch(0);
        QTest::newRow("before 1970") << QJsonValue(-86400) << QDateTime::fromSecsSinceEpoch(-86400);
        // An invalid date and a JSON null map to each other in both directions.
        QTest::newRow("invalid is null") << QJsonValue(QJsonValue::Null) << QDateTime();
    }

    void dates()
    {
        QFETCH(QJsonValue, json);
        QFETCH(QDateTime, date);
        QCOMPARE(KeyedArchive::dateToJson(date), json);
        QCOMPARE(KeyedArchive::dateFromJson(json), date);
    }

    void datesDropFractionsAndRejectOtherValues()
    {
        const QDateTime withMs = QDateTime::fromMSecsSinceEpoch(1700000000789LL);
        // 1700000000789 ms becomes 1700000000 s: the 789 ms are dropped, not rounded.
        QCOMPARE(KeyedArchive::dateToJson(withMs), QJsonValue(1700000000));
        QCOMPARE(KeyedArchive::dateFromJson(KeyedArchive::dateToJson(withMs)),
            QDateTime::fromSecsSinceEpoch(1700000000));
        // Only JSON numbers in range are dates: digits in a string, undefined and 1e300 all give
        // an invalid date.
        QVERIFY(!KeyedArchive::dateFromJson(QJsonValue("1700000000")).isValid());
        QVERIFY(!KeyedArchive::dateFromJson(QJsonValue()).isValid());
        QVERIFY(!KeyedArchive::dateFromJson(QJsonValue(1e300)).isValid());
    }
};

QTEST_MAIN(TestKeyedArchive)
#include "tst_keyedarchive.moc"
