/*
 * Turns a kilobyte count into two-decimal megabyte text, clamped between zero and a non-negative
 * cap.
 */
#include "common/VEXOSizeText.h"

#include <QtGlobal>

QString VEXOSizeText::megabytesFromKilobytes(qint64 kilobytes, double mostMegabytes)
{
    const double megabytes = qBound(0.0, double(kilobytes) / 1024.0, qMax(0.0, mostMegabytes));
    return QString::asprintf("%.2f", megabytes);
}
