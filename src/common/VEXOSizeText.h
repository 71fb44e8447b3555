#pragma once

#include <QString>

// Sizes as the screens show them. Stored sizes are kilobytes; the download
// lists and the comic page show them as megabytes: the kilobytes divided by
// 1024, with two decimals ("1536" reads "1.50").
class VEXOSizeText {
public:
    VEXOSizeText() = delete;

    static QString megabytesFromKilobytes(qint64 kilobytes);
};
