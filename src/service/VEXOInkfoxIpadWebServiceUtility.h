#pragma once

#include <QJsonValue>
#include <QString>

// Maps the catalogue's menu values to the texts its list requests send, and a
// few reply texts back to values. Every mapping is exact: a value outside its
// table gives the empty text, and reply texts are compared as they are (no
// trimming, case-sensitive).
class VEXOInkfoxIpadWebServiceUtility {
public:
    VEXOInkfoxIpadWebServiceUtility() = delete;

    // Theme flag (1, 2, 4 ... 512, and 513) to its request text.
    static QString parameterWithComicTheme(int theme);
    // Comic type flag (1, 2, 4, 8) to its request text.
    static QString parameterWithComicType(int type);
    // Serial state (0, 1) to its request text.
    static QString parameterWithComicSerial(int serial);
    // Sort order (0 to 7) to its request text.
    static QString parameterWithComicSort(int sort);

    // Banner slide type of a reply value: 0 (a comic) for the text "0", 1 (a
    // link) for anything else, a missing value included.
    static int SlideTypeWithString(const QJsonValue& value);
    // Accredit mark of a reply value: 1 for the text "1", 2 for the text "2",
    // 0 for any other text and for anything that is not text.
    static int comicAccreditWithString(const QJsonValue& value);
    // Serial state of a reply text: 1 for "1", 0 for anything else.
    static int comicSerialWithString(const QString& text);
};
