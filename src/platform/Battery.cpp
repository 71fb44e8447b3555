/*
 * Returns the charge of the first power supply, in folder-name order, whose type file reads
 * Battery and whose capacity file holds a whole percent from 0 to 100.
 */
#include "platform/Battery.h"

#include <QDir>
#include <QFile>

namespace platform {

double batteryLevel()
{
    const QDir supplies(QStringLiteral("/sys/class/power_supply"));
    const QStringList entries = supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : entries) {
        QFile type(supplies.filePath(name + QStringLiteral("/type")));
        if (!type.open(QIODevice::ReadOnly) || type.readAll().trimmed() != "Battery")
            continue;
        QFile capacity(supplies.filePath(name + QStringLiteral("/capacity")));
        if (!capacity.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const int percent = capacity.readAll().trimmed().toInt(&ok);
        // An unreadable or out-of-range value skips to the next supply; 73 becomes 0.73.
        if (ok && percent >= 0 && percent <= 100)
            return percent / 100.0;
    }
    return -1;
}

} // namespace platform
