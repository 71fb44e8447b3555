/*
 * Reads and writes the shelf's Bookshelf rows and hands out the managed rows themselves. Copying
 * an entry's fields into a row is left to bookshelffields::copy. Adding or updating several
 * entries takes a single save, and an update matches entries to the stored rows by comic id.
 */
#include "store/VEXODatabaseManager.h"

#include "model/BookshelfFields.h"
#include "store/VEXODatabaseRows.h"

// The shelf's rows in the store.

using databaserows::kIdList;
using databaserows::saveOrDropInserted;

// Bookshelf -----------------------------------------------------------------

QList<Bookshelf*> VEXODatabaseManager::getAllBookshelf()
{
    return fetchRows<Bookshelf>(QStringLiteral("GetAllBookshelf"), {}, { { QStringLiteral("updateTime"), false } });
}

QList<Bookshelf*> VEXODatabaseManager::getBookshelfWithComicIdList(const QStringList& comicIds)
{
    return fetchRows<Bookshelf>(QStringLiteral("GetBookshelfByComicId"), { { kIdList, comicIds } });
}

Bookshelf* VEXODatabaseManager::getBookshelfWithComicId(const QString& comicId)
{
    // The comic-id template takes an id list, so the single id is wrapped in a list.
    return firstRow<Bookshelf>(QStringLiteral("GetBookshelfByComicId"), { { kIdList, QStringList { comicId } } });
}

bool VEXODatabaseManager::addBookshelfWithBookshelfList(const QList<VEXOBookShelf>& entries)
{
    QList<platform::ManagedObject*> inserted;
    for (const VEXOBookShelf& entry : entries) {
        Bookshelf* row = m_context->insertNewObject<Bookshelf>();
        bookshelffields::copy(entry, *row);
        inserted << row;
    }
    return saveOrDropInserted(*m_context, inserted);
}

bool VEXODatabaseManager::updateBookshelfWithBookshelfList(const QList<VEXOBookShelf>& entries)
{
    QStringList ids;
    for (const VEXOBookShelf& entry : entries)
        ids << entry.comicId();
    // An empty entry list skips the fetch, but the save below still runs.
    const QList<Bookshelf*> rows = entries.isEmpty() ? QList<Bookshelf*>() : getBookshelfWithComicIdList(ids);
    QList<Bookshelf*> changed;
    for (const VEXOBookShelf& entry : entries) {
        // Each entry scans the fetched rows. An entry whose comic has no row is passed over, and
        // only the first row with a matching comic id takes the entry.
        for (Bookshelf* row : rows) {
            if (row->comicId() == entry.comicId()) {
                bookshelffields::copy(entry, *row);
                changed << row;
                break;
            }
        }
    }
    if (save())
        return true;
    // The rows show their stored values again: no later save may write
    // what the shelf was told was not kept.
    for (Bookshelf* row : changed)
        m_context->refreshObject(row);
    return false;
}

bool VEXODatabaseManager::deleteBookshelfOfComic(const QString& comicId)
{
    Bookshelf* row = getBookshelfWithComicId(comicId);
    // A comic that is not on the shelf is not an error: the answer is then just the result of a
    // plain save.
    if (!row)
        return save();
    return deleteRowsAndSave({ row });
}
