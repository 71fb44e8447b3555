/*
 * Tests VEXOTucao, the comment records shown on a page. The first part parses the records from a
 * server reply's "list" array, converting each field from mixed JSON types and skipping entries
 * that are not objects. The second part saves a page's comments to a JSON file through
 * VEXOPersistenceManager and loads them back. That round trip runs while a testsupport::TestHome
 * object is alive, and it also checks the file layout, whole-file replacement, and the refusal of
 * unsafe page ids.
 */
#include "model/VEXOTucao.h"
#include "store/VEXOPersistenceManager.h"
#include "common/VEXOUtility.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Wraps the parsed root, array or object, as a QJsonValue. Text that is not JSON gives an empty
// object, because a null QJsonDocument is not an array and its object() is empty.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).isArray()
        ? QJsonValue(QJsonDocument::fromJson(QByteArray(text)).array())
        : QJsonValue(QJsonDocument::fromJson(QByteArray(text)).object());
}

// Every field is derived from n, so two samples differ in each field. The negative x checks that
// signed values survive the file.
VEXOTucao sample(int n)
{
    VEXOTucao t;
    t.setTucaoId(QStringLiteral("t%1").arg(n));
    t.setContent(QStringLiteral("好笑 %1").arg(n));
    t.setUserId(QStringLiteral("u%1").arg(n));
    t.setNickName(QStringLiteral("读者%1").arg(n));
    t.setUpdateTime(QDateTime::fromSecsSinceEpoch(1700000000 + n, Qt::UTC));
    t.setColor(n);
    t.setBack(n + 1);
    t.setHeight(40 + n);
    t.setWidth(120 + n);
    t.setX(-3);
    t.setY(900 + n);
    return t;
}

} // namespace

class TestTucao : public QObject {
    Q_OBJECT

private slots:
    void parsesReplyItems()
    {
        // The first item sends numbers as text and y as a fraction. The second sends ids as
        // numbers and a null nickname. The third is a plain text and is skipped, so two records
        // are expected.
        const QList<VEXOTucao> list = VEXOTucao::listFromTucaoReply(json(R"({"list":[
            {"tucao_id":"77","content":"hi","user_id":"5","nickname":"ann","height":"30","width":100,
             "x":"12","y":7.9,"color":2,"back":"1","ceate_time":1700000123},
            {"tucao_id":78,"content":"","user_id":12345678901,"nickname":null,"ceate_time":0},
            "not an object"
        ]})"));
        QCOMPARE(list.size(), 2);
        const VEXOTucao& a = list.at(0);
        QCOMPARE(a.tucaoId(), QStringLiteral("77"));
        QCOMPARE(a.content(), QStringLiteral("hi"));
        QCOMPARE(a.userId(), QStringLiteral("5"));
        QCOMPARE(a.nickName(), QStringLiteral("ann"));
        QCOMPARE(a.height(), 30);
        QCOMPARE(a.width(), 100);
        QCOMPARE(a.x(), 12);
        // 7.9 is truncated to 7.
        QCOMPARE(a.y(), 7);
        QCOMPARE(a.color(), 2);
        QCOMPARE(a.back(), 1);
        QCOMPARE(a.updateTime().toSecsSinceEpoch(), qint64(1700000123));
        // Ids sent as numbers keep their decimal text; a null text stays empty.
        const VEXOTucao& b = list.at(1);
        QCOMPARE(b.tucaoId(), QStringLiteral("78"));
        QCOMPARE(b.userId(), QStringLiteral("12345678901"));
        QVERIFY(b.nickName().isEmpty());
        // A time of 0 reads as the start of 1970 in UTC.
        QCOMPARE(b.updateTime(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    }

    void repliesWithoutAList_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("empty list") << R"({"list":[]})";
        QTest::newRow("no list") << R"({"code":1})";
        QTest::newRow("list not an array") << R"({"list":{"tucao_id":"1"}})";
        // Only the "list" of an object root is read; an array root gives no records.
        QTest::newRow("array root") << R"([{"list":[{"tucao_id":"1"}]}])";
    }
    void repliesWithoutAList()
    {
        QFETCH(QString, reply);
        QVERIFY(VEXOTucao::listFromTucaoReply(json(reply.toUtf8().constData())).isEmpty());
    }

    void pageFileRoundTrip()
    {
        testsupport::TestHome home;
        const QString dir = VEXOPersistenceManager::chapterDirWithComicId(QStringLiteral("c1"), QStringLiteral("ch1"));
        QVERIFY(!dir.isEmpty());
        QVERIFY(QDir().mkpath(dir));
        const QString file = VEXOPersistenceManager::tucaoFileWithComicId(
            QStringLiteral("c1"), QStringLiteral("ch1"), QStringLiteral("p9"));
        // The comment file is named after the page id with a .txt suffix.
        QVERIFY(file.endsWith(QStringLiteral("/p9.txt")));

        // A missing file reads as no comments.
        QVERIFY(VEXOPersistenceManager::loadTucaoWithFile(file).isEmpty());

        // A default-constructed record is included to check that an all-empty record survives the
        // round trip.
        const QList<VEXOTucao> list { sample(1), sample(2), VEXOTucao() };
        QVERIFY(VEXOPersistenceManager::saveTucao(list, file));
        QCOMPARE(VEXOPersistenceManager::loadTucaoWithFile(file), list);

        // Stored under "Tucao", each record under its field names.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        const QJsonObject first = root.value(QStringLiteral("Tucao")).toArray().at(0).toObject();
        QCOMPARE(first.value(QStringLiteral("nickName")).toString(), QStringLiteral("读者1"));
        // Times are stored as whole seconds since the epoch.
        QCOMPARE(first.value(QStringLiteral("updateTime")).toInteger(), qint64(1700000001));
        QCOMPARE(first.value(QStringLiteral("x")).toInt(), -3);

        // A shorter list replaces the older file whole; an empty one too.
        QVERIFY(VEXOPersistenceManager::saveTucao({ sample(3) }, file));
        QCOMPARE(VEXOPersistenceManager::loadTucaoWithFile(file), QList<VEXOTucao> { sample(3) });
        // An empty list still writes a file rather than deleting it, and that file loads as no
        // comments.
        QVERIFY(VEXOPersistenceManager::saveTucao({}, file));
        QVERIFY(QFile::exists(file));
        QVERIFY(VEXOPersistenceManager::loadTucaoWithFile(file).isEmpty());

        // A page id that is not a safe file name gives no path, and no write.
        QVERIFY(VEXOPersistenceManager::tucaoFileWithComicId(
            QStringLiteral("c1"), QStringLiteral("ch1"), QStringLiteral("../p9")).isEmpty());
        // An empty path is refused with false.
        QVERIFY(!VEXOPersistenceManager::saveTucao({ sample(1) }, QString()));
    }
};

QTEST_GUILESS_MAIN(TestTucao)
#include "tst_tucao.moc"
