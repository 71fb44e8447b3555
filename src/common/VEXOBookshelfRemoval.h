#pragma once

#include "model/VEXOBookShelf.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;
class VEXOBookShelfManager;

// Takes a comic off the signed-in reader's shelf, the one way for the shelf
// list's delete button and the comic page's shelf button alike. The site's
// delete record is kept first (VEXOBookshelfPendingDeletes, written off the
// main thread), then the entry leaves the shelf under the store lock: should
// the request that carries the delete fail, the next shelf request still
// carries it, and the web shelf never brings the comic back.
//
// The record and the removal hold together. A removal the store refuses
// takes the record back; and where that cannot be written either (a disk
// full to the last block), the record stays in the file but never stands:
// a kept delete counts only while its comic is off the shelf, and is
// dropped from the file once there is room. So the site is never asked to
// drop a comic the shelf still shows. Main thread.
class VEXOBookshelfRemoval {
public:
    VEXOBookshelfRemoval() = delete;

    enum class Outcome {
        Removed,    // off the shelf; its delete is kept until the site takes it
        Gone,       // off the shelf already, by another way (its delete is kept all the same)
        NotRemoved, // still on the shelf, and nothing is kept for the site
    };

    // Removes the entry of `userId`'s shelf. `done` hears how it went on the
    // main thread, unless `context` has gone first.
    static void remove(VEXOBookShelfManager& shelf, const VEXOBookShelf& entry, const QString& userId,
        QObject* context, std::function<void(Outcome)> done);
    // Whether a removal of the comic is on its way (its record being kept).
    static bool isRemoving(const QString& comicId);
    // A removal that did not happen, told over `view` with the failure mark.
    static void tellNotRemoved(QWidget* view);

    // The user's kept deletes that stand, oldest first: those whose comic is
    // off the shelf. The others (taken back, or the comic put on the shelf
    // again) are dropped from the file, unless their removal is on its way.
    static QStringList standingDeletes(const VEXOBookShelfManager& shelf, const QString& userId);
};
