#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace platform {

// Replaces the file at `path` with `bytes`, or leaves the old file as it
// was. True only when every byte reached the new file and it took the old
// one's place. The write is unbuffered: a buffered QSaveFile keeps a small
// file's bytes until its commit, and when that last flush finds no room the
// commit still reports success and puts an empty file in place.
//
// `permissions`, when given, are set on the new file before a byte of it is
// written (a file only the user may read never shows its content to others,
// not even for a moment). The folder must exist. `error`, when given,
// receives what went wrong, for a log line.
bool writeWholeFile(const QString& path, const QByteArray& bytes,
    QFileDevice::Permissions permissions = {}, QString* error = nullptr);

// The same replacement without waiting for the disk: the bytes are in the
// file for every later reader and survive the app's end, but a power cut
// before the system writes them back may leave the old file or an empty
// one. Only for what a synced write follows soon, or what is no loss (a
// copy of a damaged file's shape).
bool writeWholeFileWithoutSync(const QString& path, const QByteArray& bytes,
    QFileDevice::Permissions permissions = {}, QString* error = nullptr);

// A copy of the file at `from` made at `to` (where nothing may stand yet),
// without waiting for the disk; false, with nothing left at `to`, when it
// could not be made whole. Only for a scratch copy, or a keepsake whose
// original stays where it is (a damaged file's copy, synced later by
// whoever needs it on the disk).
bool copyFileWithoutSync(const QString& from, const QString& to);

} // namespace platform
