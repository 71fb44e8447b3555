/*
 * Changes the download rows for the download tasks with SQL run inside the managed context's write
 * transaction. Each public step reads the chapter row into a ChapterRow, works out the new done
 * lists and finished flag, writes the row back when needed, and adds a CounterDelta to the comic's
 * counters by arithmetic in SQL. Every write also appends the stored values to the transaction's
 * StoreChanges. Finishing a chapter may leave a mark in DownloadChapterUnsynced, which markSynced
 * removes and unsyncedChapters reads back.
 */
#include "store/VEXODownloadProgressStore.h"

#include "model/DownloadChapter.h"
#include "model/DownloadComic.h"
#include "store/VEXODatabaseManager.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QVariant>

using platform::StoreChanges;
using platform::StoreObjectChange;

namespace VEXODownloadProgressStore {

namespace {

// The fields of a DownloadChapter row that the steps need, with the done lists already split. pk
// locates the same row again for writeChapter.
struct ChapterRow {
    qint64 pk = 0;
    QStringList pageDone;
    QStringList tucaoDone;
    int imageCount = 0;
    int imageSize = 0;
    bool finished = false;
};

// Counter changes of one comic, each added in SQL to the stored value.
struct CounterDelta {
    int chapterCount = 0;
    int pageCount = 0;
    int pageSize = 0;
    int downloadingChapterCount = 0;
    int downloadingPageCount = 0;
    int downloadingPageSize = 0;
    int downloadingCompletePageCount = 0;
    int downloadingCompleteTucaoCount = 0;

    // addToComic skips the comic entirely for an all-zero delta, so a step that moves no counter
    // writes nothing to the comic.
    bool isZero() const
    {
        return !chapterCount && !pageCount && !pageSize && !downloadingChapterCount && !downloadingPageCount
            && !downloadingPageSize && !downloadingCompletePageCount && !downloadingCompleteTucaoCount;
    }
};

// One transaction's state: the connection, what it wrote and its error.
struct Txn {
    // References into performWriteTransaction's arguments, valid only while that transaction's
    // body runs.
    QSqlDatabase& db;
    StoreChanges& changes;
    QString& error;

    // Keeps the query's error text for the transaction and answers false, so `return fail(q)` both
    // reports the error and ends the body.
    bool fail(const QSqlQuery& q)
    {
        error = q.lastError().text();
        return false;
    }

    bool readChapter(const QString& chapterId, std::optional<ChapterRow>* out)
    {
        QSqlQuery q(db);
        // ORDER BY pk LIMIT 1 picks the oldest row when a chapter id has several, the same row for
        // every step.
        q.prepare(QStringLiteral("SELECT pk, pageCompleteIds, tucaoCompleteIds, imageCount, imageSize, "
                                 "isFinishDownload FROM DownloadChapter WHERE chapterId = ? ORDER BY pk LIMIT 1"));
        q.addBindValue(chapterId);
        if (!q.exec())
            return fail(q);
        // No row is not an error: out becomes empty and the caller turns that into NoRow.
        if (!q.next()) {
            *out = std::nullopt;
            return true;
        }
        ChapterRow row;
        row.pk = q.value(0).toLongLong();
        row.pageDone = splitIds(q.value(1).toString());
        row.tucaoDone = splitIds(q.value(2).toString());
        row.imageCount = q.value(3).toInt();
        row.imageSize = q.value(4).toInt();
        // Any non-zero stored flag counts as finished.
        row.finished = q.value(5).toLongLong() != 0;
        *out = row;
        return true;
    }

    bool writeChapter(const ChapterRow& row)
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE DownloadChapter SET pageCompleteIds = ?, tucaoCompleteIds = ?, "
                                 "imageCount = ?, isFinishDownload = ? WHERE pk = ?"));
        q.addBindValue(joinIds(row.pageDone));
        q.addBindValue(joinIds(row.tucaoDone));
        q.addBindValue(row.imageCount);
        q.addBindValue(row.finished ? 1 : 0);
        q.addBindValue(row.pk);
        if (!q.exec())
            return fail(q);
        // The change carries the written values keyed by field name, the same values the UPDATE
        // stored.
        StoreObjectChange change { DownloadChapter::entityName(), row.pk, {} };
        change.values.insert(QStringLiteral("pageCompleteIds"), joinIds(row.pageDone));
        change.values.insert(QStringLiteral("tucaoCompleteIds"), joinIds(row.tucaoDone));
        change.values.insert(QStringLiteral("imageCount"), row.imageCount);
        change.values.insert(QStringLiteral("isFinishDownload"), row.finished);
        changes.updated.append(change);
        return true;
    }

    bool markUnsynced(const QString& chapterId, qint64 mark)
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO DownloadChapterUnsynced (chapterId, mark) VALUES (?, ?)"));
        q.addBindValue(chapterId);
        q.addBindValue(mark);
        // fail runs only when exec failed, so the answer is either true or false with the error
        // kept.
        return q.exec() || fail(q);
    }

    // Adds the delta to the comic's counters; a comic without a row is left
    // alone.
    bool addToComic(const QString& comicId, const CounterDelta& d)
    {
        if (d.isZero())
            return true;
        QSqlQuery find(db);
        find.prepare(QStringLiteral("SELECT pk FROM DownloadComic WHERE comicId = ? ORDER BY pk LIMIT 1"));
        find.addBindValue(comicId);
        if (!find.exec())
            return fail(find);
        if (!find.next())
            return true;
        const qint64 pk = find.value(0).toLongLong();
        // Releases the select before the update runs on the same connection.
        find.finish();

        static const char* const columns[] = { "downloadChapterCount", "downloadPageCount", "downloadPageSize",
            "downloadingChapterCount", "downloadingPageCount", "downloadingPageSize",
            "downloadingCompletePageCount", "downloadingCompleteTucaoCount" };
        const int values[] = { d.chapterCount, d.pageCount, d.pageSize, d.downloadingChapterCount,
            d.downloadingPageCount, d.downloadingPageSize, d.downloadingCompletePageCount,
            d.downloadingCompleteTucaoCount };
        QStringList sets;
        // Each column is added to in place, with IFNULL treating a NULL counter as 0. For example,
        // a stored 5 and a delta of -2 give 3, whatever a screen wrote to that row meanwhile.
        for (const char* c : columns)
            sets << QStringLiteral("%1 = IFNULL(%1, 0) + ?").arg(QLatin1String(c));
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE DownloadComic SET ") + sets.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE pk = ?"));
        // Values bind in the order of columns, then the pk for the WHERE clause.
        for (int v : values)
            update.addBindValue(v);
        update.addBindValue(pk);
        if (!update.exec())
            return fail(update);
        update.finish();

        // The values now stored, for the main context.
        QSqlQuery read(db);
        // Reads back the same columns in the same order, so that index i below matches columns[i].
        read.prepare(QStringLiteral("SELECT ") + [] {
            QStringList names;
            for (const char* c : columns)
                names << QLatin1String(c);
            return names.join(QStringLiteral(", "));
        }() + QStringLiteral(" FROM DownloadComic WHERE pk = ?"));
        read.addBindValue(pk);
        if (!read.exec() || !read.next())
            return fail(read);
        StoreObjectChange change { DownloadComic::entityName(), pk, {} };
        // 8 is the length of columns.
        for (int i = 0; i < 8; ++i)
            change.values.insert(QLatin1String(columns[i]), read.value(i).toInt());
        changes.updated.append(change);
        return true;
    }
};

// Keeps each id of `ids` that is in `allowed`, once, in first-seen order. For example, [a, x, a,
// b] with allowed {a, b} gives [a, b].
QStringList uniqueIn(const QStringList& ids, const QSet<QString>& allowed)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (allowed.contains(id) && !seen.contains(id)) {
            seen.insert(id);
            kept << id;
        }
    }
    return kept;
}

bool coversAll(const QStringList& done, const QStringList& pageIds)
{
    // An empty pageIds gives true, which is why both callers also require a non-empty list.
    const QSet<QString> set(done.cbegin(), done.cend());
    for (const QString& id : pageIds) {
        if (!set.contains(id))
            return false;
    }
    return true;
}

// The chapter leaves the unfinished counters with everything it had added
// there (its pages and kilobytes as the row holds them, `countedPages` and
// `countedTucao` stored items) and joins the finished counters with its
// `pages` pages.
CounterDelta finishDelta(const ChapterRow& before, int pages, int countedPages, int countedTucao)
{
    // For example, a row of 20 images and size 3000, with 18 pages and 17 comment lists counted,
    // finished with a 20-page list gives chapters +1, pages +20, size +3000, unfinished chapters
    // -1, unfinished pages -20, unfinished size -3000, completed pages -18 and completed comment
    // lists -17.
    CounterDelta d;
    d.chapterCount = 1;
    d.pageCount = pages;
    d.pageSize = before.imageSize;
    d.downloadingChapterCount = -1;
    d.downloadingPageCount = -before.imageCount;
    d.downloadingPageSize = -before.imageSize;
    d.downloadingCompletePageCount = -countedPages;
    d.downloadingCompleteTucaoCount = -countedTucao;
    return d;
}

bool runTransaction(VEXODatabaseManager& db, const std::function<bool(Txn&)>& body)
{
    // The body runs inside the context's write transaction, and its false answer, with the error
    // it kept, is the transaction's failure.
    return db.managedObjectContext()->performWriteTransaction(
        [&](QSqlDatabase& sql, StoreChanges& changes, QString& error) {
            Txn txn { sql, changes, error };
            return body(txn);
        });
}

} // namespace

QStringList splitIds(const QString& joined)
{
    // An empty text gives an empty list rather than one empty id, so a chapter with nothing stored
    // has no done ids.
    if (joined.isEmpty())
        return {};
    return joined.split(QLatin1Char(','));
}

QString joinIds(const QStringList& ids)
{
    // The counterpart of splitIds: an empty list is stored as the empty text.
    return ids.isEmpty() ? QStringLiteral("") : ids.join(QLatin1Char(','));
}

ChapterProgress adoptPageList(VEXODatabaseManager& db, const QString& comicId, const QString& chapterId,
    const QStringList& pageIds, const StillWanted& stillWanted, bool mayFinish)
{
    ChapterProgress progress;
    const bool ok = runTransaction(db, [&](Txn& txn) {
        std::optional<ChapterRow> found;
        if (!txn.readChapter(chapterId, &found))
            return false;
        if (!found) {
            progress.outcome = Outcome::NoRow;
            return true;
        }
        const ChapterRow before = *found;
        auto fillSets = [&](const ChapterRow& row) {
            progress.pageDone = QSet<QString>(row.pageDone.cbegin(), row.pageDone.cend());
            progress.tucaoDone = QSet<QString>(row.tucaoDone.cbegin(), row.tucaoDone.cend());
        };
        // A finished row is left as it is; its done sets are still returned.
        if (before.finished) {
            fillSets(before);
            progress.outcome = Outcome::AlreadyFinished;
            return true;
        }
        // Asked after the row is read and before any write, inside the transaction.
        if (stillWanted && !stillWanted()) {
            progress.outcome = Outcome::Stale;
            return true;
        }

        const QSet<QString> listed(pageIds.cbegin(), pageIds.cend());
        ChapterRow after = before;
        // Done ids missing from the new list, or repeated, are dropped. For example, stored pages
        // [p1, p9, p1] with the list [p1, p2] become [p1].
        after.pageDone = uniqueIn(before.pageDone, listed);
        after.tucaoDone = uniqueIn(before.tucaoDone, listed);
        after.imageCount = int(pageIds.size());
        fillSets(after);

        const bool complete = mayFinish && !pageIds.isEmpty() && coversAll(after.pageDone, pageIds)
            && coversAll(after.tucaoDone, pageIds);
        CounterDelta delta;
        if (complete) {
            after.finished = true;
            // Takes the stored counts from before the fitting, since those are what the chapter
            // had added to the completed-item counters.
            delta = finishDelta(before, int(pageIds.size()), int(before.pageDone.size()),
                int(before.tucaoDone.size()));
            progress.outcome = Outcome::Completed;
        } else {
            // The counters move only by what the fitting changed. For example, a list growing from
            // 18 to 20 pages adds 2 unfinished pages, and dropping 1 done page takes 1 from the
            // completed pages.
            delta.downloadingPageCount = after.imageCount - before.imageCount;
            delta.downloadingCompletePageCount = int(after.pageDone.size() - before.pageDone.size());
            delta.downloadingCompleteTucaoCount = int(after.tucaoDone.size() - before.tucaoDone.size());
            progress.outcome = Outcome::Recorded;
        }
        // When the row is unchanged it is not rewritten, and no change record is added. The
        // non-completing delta is then all zero, so the comic is skipped as well.
        const bool rowChanged = after.finished != before.finished || after.imageCount != before.imageCount
            || after.pageDone != before.pageDone || after.tucaoDone != before.tucaoDone;
        if (rowChanged && !txn.writeChapter(after))
            return false;
        return txn.addToComic(comicId, delta);
    });
    if (!ok)
        progress.outcome = Outcome::Failed;
    return progress;
}

Outcome recordItem(VEXODatabaseManager& db, const QString& comicId, const QString& chapterId,
    const QString& pageId, ItemKind kind, const QStringList& pageIds, const StillWanted& stillWanted)
{
    return recordItems(db, comicId, chapterId, { Item { pageId, kind } }, pageIds, stillWanted);
}

Outcome recordItems(VEXODatabaseManager& db, const QString& comicId, const QString& chapterId,
    const QList<Item>& items, const QStringList& pageIds, const StillWanted& stillWanted, bool mayFinish,
    qint64 unsyncedMark)
{
    Outcome outcome = Outcome::NoRow;
    const bool ok = runTransaction(db, [&](Txn& txn) {
        std::optional<ChapterRow> found;
        if (!txn.readChapter(chapterId, &found))
            return false;
        if (!found) {
            outcome = Outcome::NoRow;
            return true;
        }
        const ChapterRow before = *found;
        if (before.finished) {
            outcome = Outcome::AlreadyFinished;
            return true;
        }
        if (stillWanted && !stillWanted()) {
            outcome = Outcome::Stale;
            return true;
        }
        ChapterRow after = before;
        // Sets give quick lookups, while the lists keep their order and take new ids at the end.
        QSet<QString> pageDone(after.pageDone.cbegin(), after.pageDone.cend());
        QSet<QString> tucaoDone(after.tucaoDone.cbegin(), after.tucaoDone.cend());
        int addedPages = 0;
        int addedTucao = 0;
        for (const Item& item : items) {
            const bool page = item.kind == ItemKind::Page;
            QSet<QString>& done = page ? pageDone : tucaoDone;
            // An item that is already done, or repeated within items, is counted only once.
            if (done.contains(item.pageId))
                continue;
            done.insert(item.pageId);
            (page ? after.pageDone : after.tucaoDone) << item.pageId;
            ++(page ? addedPages : addedTucao);
        }

        const bool complete = mayFinish && !pageIds.isEmpty() && coversAll(after.pageDone, pageIds)
            && coversAll(after.tucaoDone, pageIds);
        CounterDelta delta;
        if (complete) {
            after.finished = true;
            // The items of this call were never counted as completed items.
            delta = finishDelta(before, int(pageIds.size()), int(before.pageDone.size()),
                int(before.tucaoDone.size()));
            outcome = Outcome::Completed;
        } else if (addedPages + addedTucao > 0) {
            delta.downloadingCompletePageCount = addedPages;
            delta.downloadingCompleteTucaoCount = addedTucao;
            outcome = Outcome::Recorded;
        } else {
            // With nothing new and no finish, the body returns before any write.
            outcome = Outcome::AlreadyRecorded;
            return true;
        }
        if (!txn.writeChapter(after))
            return false;
        // The mark is written in the same transaction as the finished row and the counters.
        if (outcome == Outcome::Completed && unsyncedMark != 0 && !txn.markUnsynced(chapterId, unsyncedMark))
            return false;
        return txn.addToComic(comicId, delta);
    });
    return ok ? outcome : Outcome::Failed;
}

qint64 newUnsyncedMark()
{
    qint64 mark = 0;
    // The shift clears the top bit, so the mark is never negative. The loop rejects 0, because
    // recordItems reads 0 as no mark.
    while (mark == 0)
        mark = qint64(QRandomGenerator::global()->generate64() >> 1);
    return mark;
}

bool markSynced(VEXODatabaseManager& db, const QString& chapterId, qint64 unsyncedMark)
{
    return runTransaction(db, [&](Txn& txn) {
        QSqlQuery q(txn.db);
        // Matching the mark as well leaves in place the mark of a later finish of the same
        // chapter.
        q.prepare(QStringLiteral("DELETE FROM DownloadChapterUnsynced WHERE chapterId = ? AND mark = ?"));
        q.addBindValue(chapterId);
        q.addBindValue(unsyncedMark);
        return q.exec() || txn.fail(q);
    });
}

QList<UnsyncedChapter> unsyncedChapters(VEXODatabaseManager& db)
{
    QList<UnsyncedChapter> found;
    const bool ok = runTransaction(db, [&](Txn& txn) {
        QSqlQuery q(txn.db);
        // The LEFT JOIN keeps marks whose chapter row is gone; their comic id comes back NULL.
        if (!q.exec(QStringLiteral("SELECT u.chapterId, c.comicId, c.pageCompleteIds, c.tucaoCompleteIds, "
                                   "c.isFinishDownload, u.mark FROM DownloadChapterUnsynced u "
                                   "LEFT JOIN DownloadChapter c ON c.chapterId = u.chapterId")))
            return txn.fail(q);
        QStringList gone;
        QSet<QString> seen;
        while (q.next()) {
            const QString chapterId = q.value(0).toString();
            // A chapter id that appears on several result rows is reported once.
            if (seen.contains(chapterId))
                continue;
            seen.insert(chapterId);
            // Marks of deleted or unfinished chapters are collected here and removed below.
            if (q.value(1).isNull() || q.value(4).toLongLong() == 0) {
                gone << chapterId;
                continue;
            }
            found.append({ q.value(1).toString(), chapterId, q.value(5).toLongLong(), splitIds(q.value(2).toString()),
                splitIds(q.value(3).toString()) });
        }
        // The select is finished before the deletes run on the same connection.
        q.finish();
        for (const QString& chapterId : std::as_const(gone)) {
            QSqlQuery drop(txn.db);
            drop.prepare(QStringLiteral("DELETE FROM DownloadChapterUnsynced WHERE chapterId = ?"));
            drop.addBindValue(chapterId);
            if (!drop.exec())
                return txn.fail(drop);
        }
        return true;
    });
    // When the transaction fails, no chapter is reported, even those read before the error.
    return ok ? found : QList<UnsyncedChapter>();
}

} // namespace VEXODownloadProgressStore
