#include "platform/FileAppend.h"

#include <QFile>

namespace platform {

bool appendWhole(const QString& path, const QByteArray& bytes)
{
    // Unbuffered: a write that finds no room says so here, and nothing is
    // left in a buffer to reach the file when it closes.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 before = file.size();
    if (file.write(bytes) == bytes.size())
        return true;
    file.resize(before);
    return false;
}

} // namespace platform
