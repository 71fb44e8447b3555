#include "common/VEXOBookshelfRemoval.h"

#include "common/VEXOSaveFailure.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOBookshelfPendingDeletes.h"
#include "store/VEXOBookshelfSyncRecords.h"
#include "store/VEXOStoreLock.h"

#include <QHash>
#include <QPointer>

namespace {

// Comics whose removal is on its way (their record being kept), by how
// many removals of each.
QHash<QString, int>& removing()
{
    static QHash<QString, int> comics;
    return comics;
}

VEXOBookshelfRemoval::Outcome removeKept(VEXOBookShelfManager& shelf, const VEXOBookShelf& entry,
    const QString& userId, const QString& record)
{
    using Outcome = VEXOBookshelfRemoval::Outcome;
    if (!shelf.getBookshelfWithComicId(entry.comicId()))
        return Outcome::Gone;
    bool removed = false;
    {
        // Download tasks change rows of the same store from their threads.
        VEXOStoreLock lock;
        removed = shelf.deleteBookshelf(entry);
    }
    if (removed)
        return Outcome::Removed;
    // The comic stays on the shelf (and at the next start), so the site is
    // not asked to drop it either. Where taking the record back cannot be
    // written (the same full disk), it stays in the file without standing.
    VEXOBookshelfPendingDeletes::forget(userId, { record });
    return Outcome::NotRemoved;
}

} // namespace

void VEXOBookshelfRemoval::remove(VEXOBookShelfManager& shelf, const VEXOBookShelf& entry, const QString& userId,
    QObject* context, std::function<void(Outcome)> done)
{
    const QString record = VEXOBookshelfSyncRecords::deleteRecord(entry);
    const QString comicId = entry.comicId();
    ++removing()[comicId];
    const bool told = context != nullptr;
    QPointer<QObject> asker(context);
    QPointer<VEXOBookShelfManager> manager(&shelf);
    // Once the record is kept the removal goes on, whether or not the screen
    // that asked for it is still there: the reader asked for it, and the
    // record stands for it.
    VEXOBookshelfPendingDeletes::remember(userId, record, nullptr,
        [=, done = std::move(done)](bool kept) {
            if (--removing()[comicId] <= 0)
                removing().remove(comicId);
            Outcome outcome = Outcome::NotRemoved;
            if (kept && manager)
                outcome = removeKept(*manager, entry, userId, record);
            if (done && (!told || asker))
                done(outcome);
        });
}

bool VEXOBookshelfRemoval::isRemoving(const QString& comicId)
{
    return removing().contains(comicId);
}

void VEXOBookshelfRemoval::tellNotRemoved(QWidget* view)
{
    VEXOSaveFailure::show(view, QStringLiteral("未能移出书架"), QStringLiteral("移出书架失败，请稍后重试"));
}

QStringList VEXOBookshelfRemoval::standingDeletes(const VEXOBookShelfManager& shelf, const QString& userId)
{
    QStringList standing;
    QStringList dropped;
    for (const QString& record : VEXOBookshelfPendingDeletes::recordsOf(userId)) {
        const QString comicId = VEXOBookshelfSyncRecords::comicIdOf(record);
        if (!shelf.getBookshelfWithComicId(comicId))
            standing << record;
        else if (!isRemoving(comicId))
            dropped << record;
    }
    // A write that fails (a full disk) leaves them as they were: they do not
    // stand all the same.
    VEXOBookshelfPendingDeletes::forget(userId, dropped);
    return standing;
}
