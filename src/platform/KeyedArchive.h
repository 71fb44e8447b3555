#pragma once

#include "platform/DamagedFile.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace platform {

// Archive files with one root value per file: the file holds the JSON
// object { key: root }. Records encode each field under its field name and
// dates through dateToJson(), so every file reads the same way.
class KeyedArchive {
public:
    // Writes the whole file at once (writeWholeFile): the old file stays in place
    // until the new one is complete. The folder must exist. On failure the
    // old file is kept, one line naming the file is logged and false is
    // returned; so also when the disk has less room than the new file
    // (DiskSpace). An undefined root is refused.
    static bool archiveRootObject(const QJsonValue& root, const QString& key,
        const QString& filePath);

    // The bytes of the file that holds `root` under `key`.
    static QByteArray archiveBytes(const QJsonValue& root, const QString& key);

    // Reads see a write of the file still on its way (DiskWriter) as if it
    // were done.
    //
    // The root stored under `key`; none when the file is missing, cannot be
    // read, is not a JSON object or has no such key.
    static std::optional<QJsonValue> unarchiveRootObject(const QString& key,
        const QString& filePath);

    // A careful read for files that must not be lost to damage. A file that
    // is not a JSON object is kept aside ("<file>.broken-<time>", logged
    // with `what`, the kind of file) so that no later write replaces it, and
    // whatever of it still reads is handed back: members of objects that
    // ended whole before the damage (see salvageJsonObject). A folder or
    // anything else that is not a file where the file belongs goes aside the
    // same way (nothing reads of it), so that the file can be written again.
    // `telling` Quietly for a file the caller restores from a second copy.
    struct Reading {
        enum class State {
            Missing,    // no file
            Whole,      // read as written
            Damaged,    // kept aside; `root` holds what still read
            Unreadable, // the file is there but could not be opened
        };
        State state = State::Missing;
        // The value under the key; undefined when there is none.
        QJsonValue root = QJsonValue(QJsonValue::Undefined);
    };
    static Reading readRootObject(const QString& key, const QString& filePath, const QString& what,
        Telling telling = Telling::Tell);

    // Whole seconds since 1970 (fractions dropped); an invalid date is null.
    static QJsonValue dateToJson(const QDateTime& date);
    // The reverse; null, a missing value or anything but a number is an
    // invalid date.
    static QDateTime dateFromJson(const QJsonValue& value);
};

} // namespace platform
