#pragma once

#include "model/VEXOBookShelf.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The shelf request's record text and the reading of its answer, apart from
// the screen that sends it.
//
// Records follow one another with nothing between them: comic id, "|",
// "add" or "delete", "|", the time the comic went on the shelf in whole
// seconds since 1970 (0 when it has none), "||".
class VEXOBookshelfSyncRecords {
public:
    VEXOBookshelfSyncRecords() = delete;

    // One "add" record per entry, in the given order; the empty text for
    // none.
    static QString addRecords(const QList<VEXOBookShelf>& entries);
    // The "delete" record of the entry; the empty text without one.
    static QString deleteRecord(const std::optional<VEXOBookShelf>& entry);
    // The comic id of one record: the text before its first "|".
    static QString comicIdOf(const QString& record);

    // Whether the answer object says success ("code" 1).
    static bool isSuccess(const std::optional<QJsonObject>& reply);

    // The rows of the answer's "data" list as new shelf entries, in reply
    // order, each put on the shelf at `mergeTime`; no entries when "data" is
    // not a list.
    static QList<VEXOBookShelf> entriesFromReply(const QJsonObject& reply, const QDateTime& mergeTime);

    // What a merge adds of `replyEntries` to a shelf that holds `shelfIds`
    // and `shelfCount` entries, `capacity` at most: in reply order, each
    // comic once, none with an empty comic id, none already on the shelf,
    // and no more than the room left.
    static QList<VEXOBookShelf> entriesToAdd(const QList<VEXOBookShelf>& replyEntries,
        const QSet<QString>& shelfIds, int shelfCount, int capacity);
};
