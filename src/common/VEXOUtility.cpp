/*
 * Forwards page-image scrambling and unscrambling to VEXOPageScrambler, passing the data and both
 * numbers unchanged.
 */
#include "common/VEXOUtility.h"

#include "model/VEXOPageScrambler.h"

QByteArray VEXOUtility::encryptWithData(const QByteArray& data, int highId, int lowId)
{
    return VEXOPageScrambler::encryptData(data, highId, lowId);
}

QByteArray VEXOUtility::decryptWithData(const QByteArray& data, int highId, int lowId)
{
    return VEXOPageScrambler::decryptData(data, highId, lowId);
}
