/*
 * Builds the text records of a shelf sync request and turns the server's answer into shelf
 * entries. record() writes one entry's pipe-separated record; addRecords joins several,
 * deleteRecord writes at most one, and comicIdOf reads the id back from a record. isSuccess checks
 * the answer, entriesFromReply maps its "data" rows onto VEXOBookShelf values, and entriesToAdd
 * then picks the ones that fit on the local shelf. No state is kept between calls, so the
 * functions can be called in any order.
 */
#include "store/VEXOBookshelfSyncRecords.h"

#include "model/VEXOReplyValue.h"

#include <QJsonArray>

namespace {

QString record(const VEXOBookShelf& entry, const QString& action)
{
    const QDateTime added = entry.adddateTime();
    // An invalid add time writes 0 instead of whatever an invalid QDateTime converts to; a comic
    // added 100 seconds after the epoch writes 100.
    const qint64 seconds = added.isValid() ? added.toSecsSinceEpoch() : 0;
    // For comic id 42, action "add" and 100 seconds this gives "42|add|100||"; the closing "||"
    // ends each record, so joined records need no separator.
    return QStringLiteral("%1|%2|%3||").arg(entry.comicId(), action, QString::number(seconds));
}

// "last_read_chapter_id" comes as a text or as a number: a number becomes
// its decimal text.
QString chapterIdText(const QJsonValue& value)
{
    // Converting through qint64 keeps a large id in plain digits: 12345678 gives "12345678", where
    // QString::number on the double itself would give "1.23457e+07".
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return VEXOReplyValue::text(value);
}

} // namespace

QString VEXOBookshelfSyncRecords::addRecords(const QList<VEXOBookShelf>& entries)
{
    QString text;
    for (const VEXOBookShelf& entry : entries)
        text += record(entry, QStringLiteral("add"));
    return text;
}

QString VEXOBookshelfSyncRecords::deleteRecord(const std::optional<VEXOBookShelf>& entry)
{
    return entry ? record(*entry, QStringLiteral("delete")) : QString();
}

QString VEXOBookshelfSyncRecords::comicIdOf(const QString& record)
{
    return record.section(QLatin1Char('|'), 0, 0);
}

bool VEXOBookshelfSyncRecords::isSuccess(const std::optional<QJsonObject>& reply)
{
    return reply && VEXOReplyValue::integer(*reply, QStringLiteral("code")) == 1;
}

QList<VEXOBookShelf> VEXOBookshelfSyncRecords::entriesFromReply(const QJsonObject& reply, const QDateTime& mergeTime)
{
    QList<VEXOBookShelf> entries;
    for (const QJsonValue& value : VEXOReplyValue::list(reply, QStringLiteral("data"))) {
        const QJsonObject row = VEXOReplyValue::object(value);
        VEXOBookShelf entry;
        entry.setComicId(VEXOReplyValue::text(row, QStringLiteral("comic_id")));
        entry.setComicName(VEXOReplyValue::text(row, QStringLiteral("name")));
        entry.setCoverUrl(VEXOReplyValue::text(row, QStringLiteral("cover")));
        entry.setNameFirstletter(VEXOReplyValue::text(row, QStringLiteral("first_letter")));
        entry.setUpdateTime(VEXOReplyValue::time(row, QStringLiteral("last_update_time")));
        // Every row gets the same add time, so all entries of one merge share it and their records
        // write the same seconds.
        entry.setAdddateTime(mergeTime);
        entry.setLatestUpdateChapterId(VEXOReplyValue::text(row, QStringLiteral("last_update_chapter_id")));
        entry.setLatestUpdateChapterName(VEXOReplyValue::text(row, QStringLiteral("last_update_chapter_name")));
        entry.setLatestReadChapterId(chapterIdText(row.value(QStringLiteral("last_read_chapter_id"))));
        entry.setLatestReadChapterName(VEXOReplyValue::text(row, QStringLiteral("last_read_chapter_name")));
        // The server's sort value sets the flags: 1 marks the comic unread, 2 marks it updated,
        // and any other value sets neither.
        const int sort = VEXOReplyValue::integer(row, QStringLiteral("sort"));
        entry.setIsNotRead(sort == 1);
        entry.setIsHasUpdate(sort == 2);
        entries.append(entry);
    }
    return entries;
}

QList<VEXOBookShelf> VEXOBookshelfSyncRecords::entriesToAdd(const QList<VEXOBookShelf>& replyEntries,
    const QSet<QString>& shelfIds, int shelfCount, int capacity)
{
    QList<VEXOBookShelf> added;
    // This copy of the shelf ids grows with each pick, so a comic that appears twice in the reply
    // is added only once.
    QSet<QString> taken = shelfIds;
    // qMax keeps room at 0 when the shelf is already over capacity; with capacity 100 and 98 on
    // the shelf the room is 2, and the loop stops after 2 entries are added.
    const int room = qMax(0, capacity - shelfCount);
    for (const VEXOBookShelf& entry : replyEntries) {
        if (added.size() >= room)
            break;
        // An id read as empty (the site sent a number) names no comic.
        if (entry.comicId().isEmpty() || taken.contains(entry.comicId()))
            continue;
        taken.insert(entry.comicId());
        added.append(entry);
    }
    return added;
}
