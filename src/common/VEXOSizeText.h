#pragma once

#include <QString>

#include <limits>

// Sizes as the screens show them. Stored sizes are kilobytes; the download
// lists and the comic page show them as megabytes: the kilobytes divided by
// 1024, with two decimals ("1536" reads "1.50"). A size below 0 (a fault of
// the server's) reads "0.00"; one above `mostMegabytes` reads that.
class VEXOSizeText {
public:
    VEXOSizeText() = delete;

    static QString megabytesFromKilobytes(
        qint64 kilobytes, double mostMegabytes = std::numeric_limits<double>::max());
};
