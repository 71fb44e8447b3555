/*
 * Converts between the app's integer codes and the texts the server uses. Four functions turn a
 * theme, type, serial state or sort code into a parameter text, and three read reply values back
 * into codes. Each mapping is an exact-value switch or comparison. Any code a function does not
 * list becomes an empty, non-null text, and any reply value it does not list becomes its fallback
 * code.
 */
#include "service/VEXOInkfoxIpadWebServiceUtility.h"

QString VEXOInkfoxIpadWebServiceUtility::parameterWithComicTheme(int theme)
{
    // The cases match exact values, not bits. 513 has its own text "8", while another combination,
    // such as 3, gets the empty text.
    switch (theme) {
    case 1: return QStringLiteral("1");
    case 2: return QStringLiteral("2");
    case 4: return QStringLiteral("3");
    case 8: return QStringLiteral("4");
    case 16: return QStringLiteral("5");
    case 32: return QStringLiteral("6");
    case 64: return QStringLiteral("7");
    case 128: return QStringLiteral("9");
    case 256: return QStringLiteral("11");
    case 512: return QStringLiteral("12");
    case 513: return QStringLiteral("8");
    default: return QString(QLatin1String(""));
    }
}

QString VEXOInkfoxIpadWebServiceUtility::parameterWithComicType(int type)
{
    switch (type) {
    case 1: return QStringLiteral("1");
    case 2: return QStringLiteral("2");
    case 4: return QStringLiteral("3");
    case 8: return QStringLiteral("4");
    default: return QString(QLatin1String(""));
    }
}

QString VEXOInkfoxIpadWebServiceUtility::parameterWithComicSerial(int serial)
{
    switch (serial) {
    case 0: return QStringLiteral("0");
    case 1: return QStringLiteral("1");
    default: return QString(QLatin1String(""));
    }
}

QString VEXOInkfoxIpadWebServiceUtility::parameterWithComicSort(int sort)
{
    // The texts do not follow the codes in order: 2 gives "20" and 5 gives "7". A negative code,
    // or any code above 7, gives the empty text.
    switch (sort) {
    case 0: return QStringLiteral("0");
    case 1: return QStringLiteral("1");
    case 2: return QStringLiteral("20");
    case 3: return QStringLiteral("4");
    case 4: return QStringLiteral("5");
    case 5: return QStringLiteral("7");
    case 6: return QStringLiteral("9");
    case 7: return QStringLiteral("23");
    default: return QString(QLatin1String(""));
    }
}

int VEXOInkfoxIpadWebServiceUtility::SlideTypeWithString(const QJsonValue& value)
{
    // Only the JSON string "0" gives 0. A JSON number 0, a null or a missing value gives 1.
    return (value.isString() && value.toString() == QLatin1String("0")) ? 0 : 1;
}

int VEXOInkfoxIpadWebServiceUtility::comicAccreditWithString(const QJsonValue& value)
{
    // A JSON number 1 or 2 is not a string, so it reads as 0, as does any text other than "1" and
    // "2".
    if (!value.isString())
        return 0;
    const QString text = value.toString();
    if (text == QLatin1String("1"))
        return 1;
    if (text == QLatin1String("2"))
        return 2;
    return 0;
}

int VEXOInkfoxIpadWebServiceUtility::comicSerialWithString(const QString& text)
{
    // An empty or unknown text reads as 0, the same as "0".
    return text == QLatin1String("1") ? 1 : 0;
}
