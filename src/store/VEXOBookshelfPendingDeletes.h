#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// Shelf deletes the web site did not take (no network, a failed transfer,
// an error page, a refusal), kept in the user-data folder until a later
// shelf request of the same user carries them. Without them a comic deleted offline would be
// added back by the next sync, whose answer lists the web shelf.
//
// Each record is kept with the user id it belongs to, so one account's
// deletes never go out with another's login key. The records are kept twice
// (the second copy in the support-data folder), so that one damaged file
// (kept aside, the reader told) loses none. The copies are written off the
// main thread (the shared DiskWriter), in the order asked; reads see a
// write on its way at once. Class operations; main thread only.
class VEXOBookshelfPendingDeletes {
public:
    VEXOBookshelfPendingDeletes() = delete;

    // "BookshelfPendingDeletes.txt" in the user-data folder (key "Deletes").
    static QString file();
    // The second copy, in the support-data folder; empty when the folder is
    // unknown.
    static QString copyFile();

    // Keeps a delete record of the user; a record kept already is not
    // repeated. `done` is told on the main thread whether it is kept (false
    // when neither copy could be written), unless `context` is gone by then.
    static void remember(const QString& userId, const QString& record, QObject* context,
        std::function<void(bool kept)> done);
    // The user's kept records, oldest first.
    static QStringList recordsOf(const QString& userId);
    // Drops those of the user's records (the site has taken them). A copy
    // that cannot be written keeps them: they go out again.
    static void forget(const QString& userId, const QStringList& records);
};
