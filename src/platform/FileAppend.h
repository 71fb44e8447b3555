#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Appends `bytes` to the file at `path` (made when missing) whole or not at
// all: when the disk takes only part of them the file is cut back to what
// it held, so a log of one record a line never ends in a cut record. False
// when nothing was appended.
bool appendWhole(const QString& path, const QByteArray& bytes);

} // namespace platform
