/*
 * Table-driven checks of the static mappings in VEXOInkfoxIpadWebServiceUtility. Menu values for
 * theme, type, serial state and sort order become the text a request sends, and values from a
 * reply become integers. Each _data function lists value and expected pairs per mapping, including
 * values outside the accepted set, and the matching test function dispatches on the mapping name
 * to one utility call. Unmapped menu values must give empty, non-null text. Reply values map only
 * from exact strings; padded, leading-zero, numeric, null or absent forms fall back to a default.
 */
#include "service/VEXOInkfoxIpadWebServiceUtility.h"

#include <QJsonArray>
#include <QTest>

using Utility = VEXOInkfoxIpadWebServiceUtility;

class TestWebServiceUtility : public QObject {
    Q_OBJECT
private slots:
    void menuValueToRequestText_data()
    {
        QTest::addColumn<QString>("mapping");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        // Theme bits do not map to their bit index: 128 gives "9", 256 gives "11", 512 gives "12",
        // and 513 (512 plus 1) has its own text "8", while 3 gives empty text.
        const QList<std::pair<int, QString>> themes{
            {1, "1"}, {2, "2"}, {4, "3"}, {8, "4"}, {16, "5"}, {32, "6"}, {64, "7"},
            {128, "9"}, {256, "11"}, {512, "12"}, {513, "8"}, {3, ""}, {0, ""}, {1024, ""}, {-1, ""}};
        for (const auto& [value, text] : themes)
            QTest::addRow("theme %d", value) << "theme" << value << text;
        const QList<std::pair<int, QString>> types{{1, "1"}, {2, "2"}, {4, "3"}, {8, "4"}, {3, ""}, {0, ""}, {16, ""}};
        for (const auto& [value, text] : types)
            QTest::addRow("type %d", value) << "type" << value << text;
        const QList<std::pair<int, QString>> serials{{0, "0"}, {1, "1"}, {2, ""}, {-1, ""}};
        for (const auto& [value, text] : serials)
            QTest::addRow("serial %d", value) << "serial" << value << text;
        // Sort positions 0 to 7 map to codes that are not consecutive: position 2 sends "20" and 7
        // sends "23"; 8 and -1 are out of range.
        const QList<std::pair<int, QString>> sorts{{0, "0"}, {1, "1"}, {2, "20"}, {3, "4"}, {4, "5"},
                                                   {5, "7"}, {6, "9"}, {7, "23"}, {8, ""}, {-1, ""}};
        for (const auto& [value, text] : sorts)
            QTest::addRow("sort %d", value) << "sort" << value << text;
    }
    void menuValueToRequestText()
    {
        QFETCH(QString, mapping);
        QFETCH(int, value);
        QFETCH(QString, expected);
        QString text;
        // Any mapping name other than theme, type or serial falls through to the sort mapping.
        if (mapping == "theme")
            text = Utility::parameterWithComicTheme(value);
        else if (mapping == "type")
            text = Utility::parameterWithComicType(value);
        else if (mapping == "serial")
            text = Utility::parameterWithComicSerial(value);
        else
            text = Utility::parameterWithComicSort(value);
        QCOMPARE(text, expected);
        // QCOMPARE treats null and empty QString as equal, so this separate check is what requires
        // an unmapped value to give an empty, non-null string.
        QVERIFY(!text.isNull());
    }

    void replyValueToValue_data()
    {
        QTest::addColumn<QString>("mapping");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("expected");
        // Undefined stands for a member absent from the reply, Null for an explicit JSON null.
        const QJsonValue missing(QJsonValue::Undefined);
        const QJsonValue null(QJsonValue::Null);

        QTest::newRow("slide \"0\"") << "slide" << QJsonValue("0") << 0;
        QTest::newRow("slide \"1\"") << "slide" << QJsonValue("1") << 1;
        // Only the exact text "0" reads as 0; a leading zero, a space, empty text, the number 0,
        // null and absent all read as 1.
        QTest::newRow("slide \"00\"") << "slide" << QJsonValue("00") << 1;
        QTest::newRow("slide \" 0\"") << "slide" << QJsonValue(" 0") << 1;
        QTest::newRow("slide empty") << "slide" << QJsonValue("") << 1;
        QTest::newRow("slide number 0") << "slide" << QJsonValue(0) << 1;
        QTest::newRow("slide null") << "slide" << null << 1;
        QTest::newRow("slide missing") << "slide" << missing << 1;

        QTest::newRow("accredit \"0\"") << "accredit" << QJsonValue("0") << 0;
        QTest::newRow("accredit \"1\"") << "accredit" << QJsonValue("1") << 1;
        QTest::newRow("accredit \"2\"") << "accredit" << QJsonValue("2") << 2;
        QTest::newRow("accredit \"3\"") << "accredit" << QJsonValue("3") << 0;
        QTest::newRow("accredit \"01\"") << "accredit" << QJsonValue("01") << 0;
        // Only the texts "1" and "2" count; the JSON numbers 1 and 2 and a list holding "1" all
        // give 0.
        QTest::newRow("accredit number 1") << "accredit" << QJsonValue(1) << 0;
        QTest::newRow("accredit number 2") << "accredit" << QJsonValue(2) << 0;
        QTest::newRow("accredit null") << "accredit" << null << 0;
        QTest::newRow("accredit missing") << "accredit" << missing << 0;
        QTest::newRow("accredit list") << "accredit" << QJsonValue(QJsonArray{"1"}) << 0;

        QTest::newRow("serial \"0\"") << "serial" << QJsonValue("0") << 0;
        QTest::newRow("serial \"1\"") << "serial" << QJsonValue("1") << 1;
        QTest::newRow("serial \"2\"") << "serial" << QJsonValue("2") << 0;
        QTest::newRow("serial \"1 \"") << "serial" << QJsonValue("1 ") << 0;
        QTest::newRow("serial empty") << "serial" << QJsonValue("") << 0;
    }
    void replyValueToValue()
    {
        QFETCH(QString, mapping);
        QFETCH(QJsonValue, value);
        QFETCH(int, expected);
        int read = -1;
        if (mapping == "slide")
            read = Utility::SlideTypeWithString(value);
        else if (mapping == "accredit")
            read = Utility::comicAccreditWithString(value);
        else
            read = Utility::comicSerialWithString(value.toString());
        QCOMPARE(read, expected);
    }
};

QTEST_GUILESS_MAIN(TestWebServiceUtility)
#include "tst_webserviceutility.moc"
