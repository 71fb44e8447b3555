#include "common/VEXOSizeText.h"

QString VEXOSizeText::megabytesFromKilobytes(qint64 kilobytes)
{
    return QString::asprintf("%.2f", double(kilobytes) / 1024.0);
}
