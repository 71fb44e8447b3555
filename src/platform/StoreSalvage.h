#pragma once

#include "platform/ObjectStoreModel.h"

#include <QString>

namespace platform {

// What could be copied out of a damaged store file.
struct SalvageResult {
    int saved = 0;   // rows copied into the fresh store
    int skipped = 0; // rows (or row numbers) that did not read or write
};

// Copies every row of `model`'s entities that still reads from the damaged
// store file `damagedPath` into the fresh store at `freshPath` (made with
// the same model), table by table and row by row: rows are read by their
// primary key in ranges, and a range that fails is read again one key at a
// time, so a damaged page costs only the rows it held (a damaged inner page
// of a table, all rows below it). Only the columns that both the damaged
// table and the model know are copied, with their primary keys.
//
// The damaged file and its "-wal" companion are read from a temporary copy,
// so they stay as they are. Runs under the store lock, before any context
// uses the fresh store. On the main thread the rows are saved without a
// sync and the log is left as it is: the caller has a worker checkpoint it.
SalvageResult salvageStoreRows(const ManagedObjectModel& model, const QString& damagedPath,
    const QString& freshPath);

} // namespace platform
