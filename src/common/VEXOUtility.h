#pragma once

#include <QByteArray>

// Class operations shared by every part of the program.
class VEXOUtility {
public:
    VEXOUtility() = delete;

    // A copy of page-image data with its first 4096 bytes scrambled with the
    // install's two scrambler numbers; the input is left as it is.
    static QByteArray encryptWithData(const QByteArray& data, int highId, int lowId);
    // The inverse of encryptWithData with the same two numbers.
    static QByteArray decryptWithData(const QByteArray& data, int highId, int lowId);
};
