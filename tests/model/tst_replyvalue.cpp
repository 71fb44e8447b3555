/*
 * Tests the lenient JSON readers of VEXOReplyValue. They turn a reply value of any JSON type into
 * a text, an int, a 64-bit int, an array, an object or a UTC time, and fall back to an empty or
 * zero result instead of failing. Each reader gets a data table covering its own type, types it
 * converts, null, missing and the wrong types. The keyed forms are then checked on one parsed
 * reply. The rows fix the rules: numbers truncate toward zero, numeric text may have spaces around
 * it, text with trailing letters reads as 0, and values past a type's range clamp to its limits.
 */
#include "model/VEXOReplyValue.h"

#include <QJsonDocument>
#include <QTest>

#include <limits>

namespace {

// An Undefined value is what QJsonObject::value returns for an absent key, so it marks a missing
// field; null marks an explicit JSON null.
const QJsonValue missing(QJsonValue::Undefined);
const QJsonValue null(QJsonValue::Null);

// The array mixes a number and a text, and the object holds one key. They check that containers
// pass through whole to their own reader and are refused by the others.
QJsonArray sampleArray()
{
    return QJsonArray{1, QStringLiteral("two")};
}

QJsonObject sampleObject()
{
    return QJsonObject{{QStringLiteral("k"), QStringLiteral("v")}};
}

} // namespace

class TestReplyValue : public QObject {
    Q_OBJECT
private slots:
    // Only JSON strings give text: numbers, booleans and containers all read as an empty text,
    // with no conversion of 12 to "12".
    void text_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QJsonValue(QStringLiteral("abc")) << QStringLiteral("abc");
        // The text is not trimmed, unlike the integer reader, which accepts " 12 ".
        QTest::newRow("text kept unchanged") << QJsonValue(QStringLiteral(" 12 ")) << QStringLiteral(" 12 ");
        QTest::newRow("chinese") << QJsonValue(QStringLiteral("连载中")) << QStringLiteral("连载中");
        QTest::newRow("empty text") << QJsonValue(QStringLiteral("")) << QString();
        QTest::newRow("null") << null << QString();
        QTest::newRow("missing") << missing << QString();
        QTest::newRow("integer number") << QJsonValue(12) << QString();
        QTest::newRow("zero") << QJsonValue(0) << QString();
        QTest::newRow("fraction") << QJsonValue(1.5) << QString();
        QTest::newRow("boolean") << QJsonValue(true) << QString();
        QTest::newRow("array") << QJsonValue(sampleArray()) << QString();
        QTest::newRow("object") << QJsonValue(sampleObject()) << QString();
    }
    void text()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        const QString read = VEXOReplyValue::text(value);
        QCOMPARE(read, expected);
        // Never a null text: the result is always usable as a text.
        QVERIFY(!read.isNull());
    }

    // Each row is checked against both the int and the 64-bit reader, so they share the same
    // conversion rules and differ only in where they clamp.
    void integer_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("expected");
        QTest::addColumn<qint64>("expected64");
        const int intMax = std::numeric_limits<int>::max();
        const int intMin = std::numeric_limits<int>::min();
        QTest::newRow("number") << QJsonValue(12) << 12 << qint64(12);
        QTest::newRow("negative") << QJsonValue(-1) << -1 << qint64(-1);
        // Truncation is toward zero: 12.9 gives 12 and -12.9 gives -12.
        QTest::newRow("fraction truncates") << QJsonValue(12.9) << 12 << qint64(12);
        QTest::newRow("negative fraction truncates") << QJsonValue(-12.9) << -12 << qint64(-12);
        QTest::newRow("numeric text") << QJsonValue(QStringLiteral("12")) << 12 << qint64(12);
        QTest::newRow("numeric text with spaces") << QJsonValue(QStringLiteral(" 12 ")) << 12 << qint64(12);
        QTest::newRow("negative text") << QJsonValue(QStringLiteral("-3")) << -3 << qint64(-3);
        // Text is read as a number first and then truncated, so "7.9" gives 7.
        QTest::newRow("fraction text") << QJsonValue(QStringLiteral("7.9")) << 7 << qint64(7);
        QTest::newRow("word") << QJsonValue(QStringLiteral("abc")) << 0 << qint64(0);
        // The whole text must be a number: a leading run of digits followed by letters gives 0,
        // not 12.
        QTest::newRow("digits then word") << QJsonValue(QStringLiteral("12abc")) << 0 << qint64(0);
        QTest::newRow("empty text") << QJsonValue(QStringLiteral("")) << 0 << qint64(0);
        QTest::newRow("null") << null << 0 << qint64(0);
        QTest::newRow("missing") << missing << 0 << qint64(0);
        // Booleans read as 1 and 0.
        QTest::newRow("true") << QJsonValue(true) << 1 << qint64(1);
        QTest::newRow("false") << QJsonValue(false) << 0 << qint64(0);
        QTest::newRow("array") << QJsonValue(sampleArray()) << 0 << qint64(0);
        QTest::newRow("object") << QJsonValue(sampleObject()) << 0 << qint64(0);
        // 3e10 is past the int range, so the int reader clamps to the int maximum while the 64-bit
        // reader keeps the exact value.
        QTest::newRow("beyond 32 bits") << QJsonValue(3e10) << intMax << qint64(30000000000);
        QTest::newRow("below 32 bits") << QJsonValue(-3e10) << intMin << qint64(-30000000000);
        QTest::newRow("long numeric text") << QJsonValue(QStringLiteral("99999999999")) << intMax
                                           << qint64(99999999999);
        const qint64 most = std::numeric_limits<qint64>::max();
        // Text too large for any double still clamps, to the int maximum and to the qint64
        // maximum, rather than reading as 0.
        QTest::newRow("text beyond every number") << QJsonValue(QStringLiteral("1e999")) << intMax << most;
        QTest::newRow("hundreds of digits") << QJsonValue(QString(400, QLatin1Char('9'))) << intMax << most;
        QTest::newRow("text below every number") << QJsonValue(QStringLiteral("-1e999")) << intMin
                                                 << std::numeric_limits<qint64>::min();
    }
    void integer()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, expected);
        QFETCH(qint64, expected64);
        QCOMPARE(VEXOReplyValue::integer(value), expected);
        QCOMPARE(VEXOReplyValue::integer64(value), expected64);
    }

    void list_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QJsonArray>("expected");
        QTest::newRow("array") << QJsonValue(sampleArray()) << sampleArray();
        QTest::newRow("empty array") << QJsonValue(QJsonArray()) << QJsonArray();
        QTest::newRow("null") << null << QJsonArray();
        QTest::newRow("missing") << missing << QJsonArray();
        QTest::newRow("object") << QJsonValue(sampleObject()) << QJsonArray();
        QTest::newRow("text that looks like a list") << QJsonValue(QStringLiteral("[1,2]")) << QJsonArray();
        QTest::newRow("number") << QJsonValue(3) << QJsonArray();
    }
    void list()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QJsonArray, expected);
        QCOMPARE(VEXOReplyValue::list(value), expected);
    }

    void object_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("object") << QJsonValue(sampleObject()) << sampleObject();
        QTest::newRow("null") << null << QJsonObject();
        QTest::newRow("missing") << missing << QJsonObject();
        QTest::newRow("array") << QJsonValue(sampleArray()) << QJsonObject();
        QTest::newRow("text") << QJsonValue(QStringLiteral("{}")) << QJsonObject();
    }
    void object()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QJsonObject, expected);
        QCOMPARE(VEXOReplyValue::object(value), expected);
    }

    void time_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("seconds") << QJsonValue(1700000000) << qint64(1700000000);
        QTest::newRow("seconds as text") << QJsonValue(QStringLiteral("1700000000")) << qint64(1700000000);
        QTest::newRow("fraction truncates") << QJsonValue(1500000000.7) << qint64(1500000000);
        // 4102444800 seconds is past the signed 32-bit range, so times are carried in 64 bits.
        QTest::newRow("after 2038") << QJsonValue(4102444800.0) << qint64(4102444800);
        QTest::newRow("null is 1970") << null << qint64(0);
        QTest::newRow("missing is 1970") << missing << qint64(0);
        QTest::newRow("word is 1970") << QJsonValue(QStringLiteral("yesterday")) << qint64(0);
        // The clamp stays one below the largest seconds count whose milliseconds fit in a qint64:
        // 9223372036854775807 / 1000 = 9223372036854775, minus 1 gives 9223372036854774.
        const qint64 latest = std::numeric_limits<qint64>::max() / 1000 - 1;
        QTest::newRow("beyond every date is the latest") << QJsonValue(QStringLiteral("1e999")) << latest;
        // A number far below the range clamps to the negated latest value, so the range is
        // symmetric.
        QTest::newRow("before every date is the earliest") << QJsonValue(-1e300) << -latest;
    }
    void time()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, seconds);
        const QDateTime date = VEXOReplyValue::time(value);
        // Every input, including null, missing and words, gives a valid UTC date; input that
        // cannot be read gives second 0, the start of 1970.
        QVERIFY(date.isValid());
        QCOMPARE(date.toSecsSinceEpoch(), seconds);
        QCOMPARE(date.timeSpec(), Qt::UTC);
    }

    // The keyed forms read the value under the key, and a key that is not
    // there reads as missing.
    void keyedFormsReadTheValueUnderTheKey()
    {
        // The reply holds the same id both as text and as a number, so the keyed readers can be
        // checked against each JSON type.
        const QJsonObject reply = QJsonDocument::fromJson(R"({
            "id": "42", "numericId": 42, "count": "7", "pages": [1, 2],
            "user": {"name": "n"}, "time": 86400, "nothing": null
        })").object();
        QCOMPARE(VEXOReplyValue::text(reply, QStringLiteral("id")), QStringLiteral("42"));
        // A number under the key reads as an empty text, just as the value form does.
        QCOMPARE(VEXOReplyValue::text(reply, QStringLiteral("numericId")), QString());
        QCOMPARE(VEXOReplyValue::text(reply, QStringLiteral("absent")), QString());
        QCOMPARE(VEXOReplyValue::integer(reply, QStringLiteral("count")), 7);
        QCOMPARE(VEXOReplyValue::integer(reply, QStringLiteral("absent")), 0);
        QCOMPARE(VEXOReplyValue::integer64(reply, QStringLiteral("numericId")), qint64(42));
        QCOMPARE(VEXOReplyValue::list(reply, QStringLiteral("pages")).size(), 2);
        QVERIFY(VEXOReplyValue::list(reply, QStringLiteral("nothing")).isEmpty());
        // The object reader returns the nested object, which the keyed text reader can then read
        // again.
        QCOMPARE(VEXOReplyValue::text(VEXOReplyValue::object(reply, QStringLiteral("user")), QStringLiteral("name")),
                 QStringLiteral("n"));
        // An array under the key reads as an empty object, not as an error.
        QVERIFY(VEXOReplyValue::object(reply, QStringLiteral("pages")).isEmpty());
        QCOMPARE(VEXOReplyValue::time(reply, QStringLiteral("time")).toSecsSinceEpoch(), qint64(86400));
        // An absent key gives the same epoch time as a missing value.
        QCOMPARE(VEXOReplyValue::time(reply, QStringLiteral("absent")).toSecsSinceEpoch(), qint64(0));
    }
};

// Runs every private slot without a GUI application.
QTEST_GUILESS_MAIN(TestReplyValue)
#include "tst_replyvalue.moc"
