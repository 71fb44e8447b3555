#pragma once

#include "platform/ObjectStoreModel.h"
#include "platform/StoreChanges.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace platform {

class ManagedObject;
class PersistentStoreCoordinator;

// A scratch pad over one store file, used on the thread that made it and
// owning its own SQLite connection there. It hands out rows (one object per
// stored row), keeps track of the rows inserted, changed and deleted through
// it, and writes all of them in one transaction on save(). Other contexts see
// those changes only after the save. A context made on the main thread takes
// in the saves of other contexts (see StoreChangeAnnouncer) so that rows it
// has already handed out show them.
class ManagedObjectContext {
public:
    ManagedObjectContext(const ManagedObjectModel& model, const QString& storePath,
        PersistentStoreCoordinator* coordinator = nullptr);
    ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext&) = delete;
    ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;

    const ManagedObjectModel& model() const { return m_model; }
    QString storePath() const { return m_storePath; }
    quint64 contextId() const { return m_id; }
    // False when the store could not be opened; fetches then return nothing
    // and saves fail.
    bool isOpen() const;

    // A new row of the entity, inserted into this context (written on save).
    ManagedObject* insertNewObjectForEntityForName(const QString& entityName);
    template <typename T>
    T* insertNewObject() { return static_cast<T*>(insertNewObjectForEntityForName(T::entityName())); }

    // The rows matching the request, this context's unsaved inserts, changes
    // and deletes included. A failed fetch returns an empty list and sets
    // `*ok` to false.
    QList<ManagedObject*> executeFetchRequest(const FetchRequest& request, bool* ok = nullptr);

    // Marks the row for deletion on the next save (an unsaved insert is
    // simply dropped).
    void deleteObject(ManagedObject* object);
    // Takes back a deletion that is not saved yet (a save that failed keeps
    // it pending): the row is handed out again and its own unsaved changes
    // are written by the next save as before.
    void cancelDeletion(ManagedObject* object);

    // Turns a stored row back into a placeholder and drops its unsaved
    // changes; its values are read again from the store on next access.
    // Unsaved inserts and pending deletes are left as they are.
    void refreshObject(ManagedObject* object);

    bool hasChanges() const;

    // Writes every pending change in one transaction under the store lock.
    // On failure nothing is written, the changes stay pending, the error is
    // logged and returned in `*errorText`.
    bool save(QString* errorText = nullptr);

    // For updates that must be computed by the store itself (counters that
    // other threads change as well): runs `work` on this context's
    // connection inside one write transaction (BEGIN IMMEDIATE ... COMMIT)
    // under the store lock. `work` returns false to roll everything back
    // (with a text in `errorText`). It lists the rows and values it wrote in
    // `changes.updated` (values as the rows hold them: texts, integers,
    // booleans); after the commit they are announced like a save's, so the
    // main context takes them in. Rows this context handed out for them are
    // read again on next access.
    using TransactionWork = std::function<bool(QSqlDatabase& db, StoreChanges& changes, QString& errorText)>;
    bool performWriteTransaction(const TransactionWork& work, QString* errorText = nullptr);

    // Takes in what another context's save wrote: updated values reach rows
    // already handed out (their own unsaved changes win), deleted rows are
    // marked deleted and no longer handed out.
    void mergeChangesFromContextDidSave(const StoreChanges& changes);

private:
    friend class ManagedObject;

    void fulfillFault(ManagedObject* object);
    void objectDidChange(ManagedObject* object);
    ManagedObject* registerFetched(const EntityDescription& entity, qint64 key, std::vector<QVariant>&& values);
    ManagedObject* registeredObject(const QString& entityName, qint64 key) const;
    void checkThread(const char* operation) const;

    const ManagedObjectModel& m_model;
    PersistentStoreCoordinator* m_coordinator;
    QString m_storePath;
    QSqlDatabase m_db;
    QThread* m_thread;
    quint64 m_id;

    // Every object this context ever handed out; they live as long as it.
    std::vector<std::unique_ptr<ManagedObject>> m_owned;
    // Stored rows by entity name and key.
    QHash<QString, QHash<qint64, ManagedObject*>> m_registered;
    QList<ManagedObject*> m_insertedObjects;
    QList<ManagedObject*> m_updatedObjects;
    QList<ManagedObject*> m_deletedObjects;

    std::unique_ptr<QObject> m_mergeReceiver;
};

} // namespace platform
