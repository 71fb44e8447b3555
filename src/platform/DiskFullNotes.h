#pragma once

#include <QObject>
#include <QString>

namespace platform {

// A full disk met where the app keeps its records, at a moment the user is
// to hear of it: the store could not be opened, or its log could not be
// applied or copied, for lack of room. That is not damage: nothing is set
// aside or rebuilt, the files stay as they are for the next start with
// room, and the user is told the disk is full. Told once per run. Any
// thread.
class DiskFullNotes : public QObject {
    Q_OBJECT
public:
    static DiskFullNotes& shared();

    // Whether the disk that holds `path` is full: less free than the room
    // kept for the store's own writes (DiskSpace::reserveBytes).
    static bool isFull(const QString& path);

    // Notes that `what` (as the log names it) met the full disk; the first
    // note of the run is to be told.
    void note(const QString& what);
    // Whether a full disk was noted and not yet told; the answer is given
    // once.
    bool takeUnannounced();

signals:
    // Delivered on the main thread, after the noting code has returned.
    void noted();

private:
    DiskFullNotes() = default;
};

} // namespace platform
