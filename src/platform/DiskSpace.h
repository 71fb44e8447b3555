#pragma once

#include <QString>

namespace platform {

// Free space where the app writes. A write that would leave less than the
// reserve is not started, and a failed write is told apart as "the disk is
// full" by asking here afterwards: the reserve keeps room for the store's
// own writes (its log grows before a save) and for the small records.
class DiskSpace {
public:
    DiskSpace() = delete;

    // Kept free for the store and the records.
    static constexpr qint64 reserveBytes = 1024 * 1024;

    // Bytes the user may still write on the file system of `path` (the
    // nearest existing folder of it); -1 when it cannot be told. Any thread.
    static qint64 bytesAvailable(const QString& path);
    // Whether `bytes` more fit at `path` with the reserve left over; true
    // when the free space cannot be told.
    static bool hasRoomFor(const QString& path, qint64 bytes);

    // For tests: every file system answers this many bytes free (-1: the
    // real figure again). Writes through KeyedArchive and the download
    // tasks then fail as on a full disk.
    static void setBytesAvailableForTesting(qint64 bytes);
};

} // namespace platform
