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
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Lowers the file size limit of this process for its lifetime, so that a
// write beyond it fails with EFBIG even for root (who ignores folder modes).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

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
        QTest::newRow("missing file") << QByteArray() << "User" << false;
        QTest::newRow("truncated json") << QByteArray("{\"User\": {\"key\": \"abc") << "User" << true;
        QTest::newRow("garbage bytes") << QByteArray("\x00\xff\x13 not json", 13) << "User" << true;
        QTest::newRow("top is an array") << QByteArray("[{\"User\": 1}]") << "User" << true;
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
        QTest::failOnWarning(QRegularExpression("new-secret-content"));

        bool ok = true;
        if (how == "missing folder") {
            path = root.filePath("Nowhere/User.txt");
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KeyedArchive: cannot write .*Nowhere/User\\.txt"));
            ok = KeyedArchive::archiveRootObject(newUser, "User", path);
            QVERIFY(!QFile::exists(path));
        } else if (how == "read-only folder") {
            QFile::setPermissions(root.filePath("Documents"), QFile::ReadOwner | QFile::ExeOwner);
            QFile probe(root.filePath("Documents/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(root.filePath("Documents"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("folder modes do not bind this user (root); the size-limit row covers the fault");
            }
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KeyedArchive: cannot write .*Documents/User\\.txt"));
            ok = KeyedArchive::archiveRootObject(newUser, "User", path);
            QFile::setPermissions(root.filePath("Documents"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KeyedArchive: cannot write .*Documents/User\\.txt"));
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

    void dates_data()
    {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<QDateTime>("date");
        QTest::newRow("seconds") << QJsonValue(1700000000) << QDateTime::fromSecsSinceEpoch(1700000000);
        QTest::newRow("epoch") << QJsonValue(0) << QDateTime::fromSecsSinceEpoch(0);
        QTest::newRow("before 1970") << QJsonValue(-86400) << QDateTime::fromSecsSinceEpoch(-86400);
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
        QCOMPARE(KeyedArchive::dateToJson(withMs), QJsonValue(1700000000));
        QCOMPARE(KeyedArchive::dateFromJson(KeyedArchive::dateToJson(withMs)),
            QDateTime::fromSecsSinceEpoch(1700000000));
        QVERIFY(!KeyedArchive::dateFromJson(QJsonValue("1700000000")).isValid());
        QVERIFY(!KeyedArchive::dateFromJson(QJsonValue()).isValid());
        QVERIFY(!KeyedArchive::dateFromJson(QJsonValue(1e300)).isValid());
    }
};

QTEST_MAIN(TestKeyedArchive)
#include "tst_keyedarchive.moc"
