/*
 * Keeps, per user, a list of shelf delete records as one archived JSON array of {userId, record}
 * objects in the user data folder. Each call loads the whole array again, and a change writes the
 * whole array back. With no file path, reads yield nothing and writes fail.
 */
#include "library/VEXOBookshelfPendingDeletes.h"

#include "platform/KeyedArchive.h"
#include "state/VEXOFolderLayout.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kKey = QStringLiteral("Deletes");
const QString kUserId = QStringLiteral("userId");
const QString kRecord = QStringLiteral("record");

QJsonArray load()
{
    const QString path = VEXOBookshelfPendingDeletes::file();
    if (path.isEmpty())
        return {};
    const std::optional<QJsonValue> root = platform::KeyedArchive::unarchiveRootObject(kKey, path);
    return root && root->isArray() ? root->toArray() : QJsonArray();
}

bool store(const QJsonArray& items)
{
    const QString path = VEXOBookshelfPendingDeletes::file();
    return !path.isEmpty() && platform::KeyedArchive::archiveRootObject(items, kKey, path);
}

} // namespace

QString VEXOBookshelfPendingDeletes::file()
{
    return VEXOFolderLayout::userDataFile(QStringLiteral("BookshelfPendingDeletes.txt"));
}

// An empty record, or one this user already has, counts as done without writing; the same record
// under another user is kept apart.
bool VEXOBookshelfPendingDeletes::remember(const QString& userId, const QString& record)
{
    if (record.isEmpty())
        return true;
    if (recordsOf(userId).contains(record))
        return true;
    QJsonArray items = load();
    items.append(QJsonObject { { kUserId, userId }, { kRecord, record } });
    return store(items);
}

QStringList VEXOBookshelfPendingDeletes::recordsOf(const QString& userId)
{
    QStringList records;
    for (const QJsonValue& value : load()) {
        const QJsonObject item = value.toObject();
        // An item without a string userId matches only an empty userId, since toString then gives
        // an empty string; items whose record is not a string are skipped.
        if (item.value(kUserId).toString() == userId && item.value(kRecord).isString())
            records.append(item.value(kRecord).toString());
    }
    return records;
}

bool VEXOBookshelfPendingDeletes::forget(const QString& userId, const QStringList& records)
{
    if (records.isEmpty())
        return true;
    const QJsonArray items = load();
    QJsonArray kept;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        if (item.value(kUserId).toString() == userId && records.contains(item.value(kRecord).toString()))
            continue;
        kept.append(item);
    }
    // When nothing matched, the file is not rewritten and the call succeeds; e.g. 3 items with 1
    // match store the other 2.
    return kept.size() == items.size() || store(kept);
}
