#pragma once

#include <QString>

#include <mutex>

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

// Room at one place handed to many writes in slices: while the file system
// has plenty of space beyond the reserve, it is asked once for each slice
// written rather than once for each write; near the reserve it is asked for
// every write, so a write that would eat into the reserve is still refused
// before it starts. Any thread.
class DiskRoom {
public:
    // Written between two looks at the file system while it has room.
    static constexpr qint64 sliceBytes = 8 * 1024 * 1024;

    // Whether `bytes` more may be written at `path` (DiskSpace::hasRoomFor,
    // asked only when the slice is used up).
    bool take(const QString& path, qint64 bytes);

private:
    std::mutex m_mutex;
    qint64 m_left = 0; // bytes of the slice not yet handed out
};

} // namespace platform
