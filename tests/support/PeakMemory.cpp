/*
 * Reads this process's current and peak resident memory, in bytes, from the kernel's
 * /proc/self/status fields; resetPeak writes "5" to /proc/self/clear_refs so that later peaks
 * count only what runs after it.
 */
#include "support/PeakMemory.h"

#include <QByteArray>
#include <QFile>

namespace testsupport::PeakMemory {

namespace {

qint64 statusField(const QByteArray& name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // The colon keeps one field's name from matching a longer one that starts with it.
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace

qint64 residentBytes()
{
    return statusField("VmRSS");
}

bool resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write("5") == 1;
}

qint64 peakBytes()
{
    return statusField("VmHWM");
}

} // namespace testsupport::PeakMemory
