/*
 * Gives one thread its own view of a SQLite store. Fetched rows are registered once per entity and
 * key and handed out as ManagedObjects that the context owns. Inserts, changes and deletions wait
 * in three lists until save writes them in one immediate transaction under the coordinator's lock.
 * Fetches merge the store's rows with those unsaved lists. After each write the coordinator is
 * asked for a checkpoint and the changes are announced; contexts made on the main thread listen
 * and merge other contexts' changes to the same store while keeping their own unsaved edits.
 */
#include "platform/ManagedObjectContext.h"

#include "platform/MainThread.h"
#include "platform/ManagedObject.h"
#include "platform/PersistentStoreCoordinator.h"
#include "platform/StoreChangeAnnouncer.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <limits>

namespace platform {

namespace {

// Gives each context a distinct id (the first is 1), so a context can recognise and skip its own
// announcements when merging.
std::atomic<quint64> s_contextCounter { 0 };

// Long id lists are fetched in parts to stay far below SQLite's limit on
// bound values per statement.
constexpr int kMaxBoundValues = 500;

// Double quotes an SQL identifier and doubles any quote inside it, so a"b becomes "a""b" and a
// name can never end the identifier early.
QString quoted(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The key column comes first, then each attribute in model order; readValues depends on this and
// reads attribute i from column i + 1.
QString columnList(const EntityDescription& entity)
{
    QStringList columns { quoted(ManagedObjectModel::primaryKeyColumn()) };
    for (const AttributeDescription& a : entity.attributes())
        columns << quoted(a.name);
    return columns.join(QLatin1String(", "));
}

// An absent value binds as a typed null (text or integer), so the column is stored as NULL.
// Booleans are stored as 0 or 1 and dates as whole seconds since 1970, so fractions of a second
// are lost on the way in.
QVariant toSql(AttributeType type, const QVariant& value)
{
    if (!value.isValid())
        return type == AttributeType::Text ? QVariant(QMetaType::fromType<QString>())
                                           : QVariant(QMetaType::fromType<qlonglong>());
    switch (type) {
    case AttributeType::Text:
        return value.toString();
    case AttributeType::Integer:
        return value.toLongLong();
    case AttributeType::Boolean:
        return qlonglong(value.toBool() ? 1 : 0);
    case AttributeType::Date:
        return qlonglong(value.toDateTime().toSecsSinceEpoch());
    }
    return {};
}

// A NULL column becomes an invalid variant, the same form setPrimitiveValue uses for an absent
// value; anything else is normalised for its attribute type.
std::vector<QVariant> readValues(const EntityDescription& entity, const QSqlQuery& q, int firstColumn)
{
    std::vector<QVariant> values(size_t(entity.attributeCount()));
    for (int i = 0; i < entity.attributeCount(); ++i) {
        const QVariant raw = q.value(firstColumn + i);
        values[size_t(i)] = raw.isNull() ? QVariant() : EntityDescription::normalise(entity.attributeType(i), raw);
    }
    return values;
}

// Three-way comparison for the in-memory sort, giving -1, 0 or 1. An absent value sorts before any
// present one: absent against 5 gives 0 - 1 = -1. Booleans compare as 0 and 1, and dates compare
// by whole seconds.
int compareValues(AttributeType type, const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    switch (type) {
    case AttributeType::Text: {
        const int c = QString::compare(a.toString(), b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case AttributeType::Integer:
    case AttributeType::Boolean: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case AttributeType::Date: {
        const qint64 x = a.toDateTime().toSecsSinceEpoch(), y = b.toDateTime().toSecsSinceEpoch();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
    return 0;
}

} // namespace

// The path is made absolute so that announcements from contexts that named the same store
// differently still match when merging. With no coordinator given, the shared one is used. The
// creating thread is recorded for checkThread.
ManagedObjectContext::ManagedObjectContext(const ManagedObjectModel& model, const QString& storePath,
    PersistentStoreCoordinator* coordinator)
    : m_model(model)
    , m_coordinator(coordinator ? coordinator : PersistentStoreCoordinator::shared())
    , m_storePath(QFileInfo(storePath).absoluteFilePath())
    , m_thread(QThread::currentThread())
    , m_id(++s_contextCounter)
{
    m_db = m_coordinator->openConnection(m_model, m_storePath);
    // Only a context built on the main thread listens for announcements. The receiver is a
    // separate QObject, so destroying it in the destructor also cuts the connection before this
    // context is gone.
    if (isMainThread()) {
        m_mergeReceiver = std::make_unique<QObject>();
        QObject::connect(StoreChangeAnnouncer::instance(), &StoreChangeAnnouncer::contextDidSave,
            m_mergeReceiver.get(), [this](const StoreChanges& changes) { mergeChangesFromContextDidSave(changes); });
    }
}

ManagedObjectContext::~ManagedObjectContext()
{
    checkThread("closing");
    // The receiver goes first, so no announcement can reach a context that is being torn down.
    m_mergeReceiver.reset();
    PersistentStoreCoordinator::closeConnection(m_db);
}

bool ManagedObjectContext::isOpen() const
{
    return m_db.isOpen();
}

// This only warns; the operation still goes ahead on the wrong thread.
void ManagedObjectContext::checkThread(const char* operation) const
{
    if (QThread::currentThread() != m_thread)
        qWarning() << "object store: context used for" << operation << "on a thread that does not own it";
}

// Finds only rows fetched or saved through this context. Unsaved inserts have no key yet and are
// not in this registry.
ManagedObject* ManagedObjectContext::registeredObject(const QString& entityName, qint64 key) const
{
    const auto it = m_registered.constFind(entityName);
    return it == m_registered.constEnd() ? nullptr : it->value(key);
}

ManagedObject* ManagedObjectContext::insertNewObjectForEntityForName(const QString& entityName)
{
    checkThread("inserting");
    const EntityDescription* entity = m_model.entity(entityName);
    if (!entity) {
        qWarning() << "object store: no entity named" << entityName;
        return nullptr;
    }
    // The object starts with every slot absent and no slot marked changed, and its key stays 0
    // until save assigns one.
    std::unique_ptr<ManagedObject> object = entity->newObject();
    const size_t n = size_t(entity->attributeCount());
    object->m_entity = entity;
    object->m_context = this;
    object->m_inserted = true;
    object->m_values.assign(n, QVariant());
    object->m_committed.assign(n, QVariant());
    object->m_changed.assign(n, false);
    ManagedObject* raw = object.get();
    // m_owned holds every object handed out, so a returned pointer stays valid for the context's
    // life, even after its row is deleted.
    m_owned.push_back(std::move(object));
    m_insertedObjects.append(raw);
    return raw;
}

// Returns the one object for each entity and key, so fetching the same row again gives the same
// pointer. An unknown key makes and registers a new object. A fault simply takes the fetched
// values.
ManagedObject* ManagedObjectContext::registerFetched(const EntityDescription& entity, qint64 key,
    std::vector<QVariant>&& values)
{
    QHash<qint64, ManagedObject*>& byKey = m_registered[entity.name()];
    ManagedObject* object = byKey.value(key);
    if (!object) {
        std::unique_ptr<ManagedObject> made = entity.newObject();
        made->m_entity = &entity;
        made->m_context = this;
        made->m_pk = key;
        made->m_committed = values;
        made->m_values = std::move(values);
        made->m_changed.assign(made->m_values.size(), false);
        object = made.get();
        m_owned.push_back(std::move(made));
        byKey.insert(key, object);
        return object;
    }
    if (object->m_fault) {
        object->m_committed = values;
        object->m_values = std::move(values);
        object->m_fault = false;
        return object;
    }
    // Unchanged values follow the store; the holder's own changes win.
    for (size_t i = 0; i < values.size(); ++i) {
        if (!object->m_changed[i])
            object->m_values[i] = values[i];
        // The committed copy always follows the store, whether or not the slot was changed.
        object->m_committed[i] = std::move(values[i]);
    }
    return object;
}

// Returns an empty list with *ok false when the request is invalid, the store is closed or a
// statement fails. A fetch that matches nothing returns an empty list with *ok true.
QList<ManagedObject*> ManagedObjectContext::executeFetchRequest(const FetchRequest& request, bool* ok)
{
    checkThread("fetching");
    if (ok)
        *ok = false;
    if (!request.isValid() || !m_db.isOpen())
        return {};
    const EntityDescription& entity = *request.entity();

    // Sort descriptors that name no attribute are ignored.
    QList<QPair<int, bool>> sort;
    for (const SortDescriptor& d : request.sortDescriptors()) {
        const int index = entity.indexOfAttribute(d.key);
        if (index >= 0)
            sort.append({ index, d.ascending });
        else
            qWarning() << "object store: cannot sort" << entity.name() << "by" << d.key;
    }
    // Ties are broken by the key column in the direction of the first sort key, or ascending when
    // there is none. One descending date sort thus gives ORDER BY date DESC, key DESC, and the
    // in-memory sort below follows the same rule.
    const bool keyAscending = sort.isEmpty() || sort.first().second;

    QString orderBy;
    {
        QStringList terms;
        for (const auto& [index, ascending] : sort)
            terms << quoted(entity.attributes().at(index).name) + (ascending ? QLatin1String(" ASC") : QLatin1String(" DESC"));
        terms << quoted(ManagedObjectModel::primaryKeyColumn()) + (keyAscending ? QLatin1String(" ASC") : QLatin1String(" DESC"));
        orderBy = QLatin1String(" ORDER BY ") + terms.join(QLatin1String(", "));
    }
    const QString select = QLatin1String("SELECT ") + columnList(entity) + QLatin1String(" FROM ") + quoted(entity.name());

    // One statement for "all" and "equals"; "in" lists go in parts of bound
    // placeholders.
    QList<QVariantList> parts;
    const TemplatePredicate::Kind kind = request.predicateKind();
    if (kind == TemplatePredicate::Kind::All) {
        parts.append(QVariantList());
    } else if (kind == TemplatePredicate::Kind::Equals) {
        parts.append(request.predicateValues());
    } else {
        const QVariantList& all = request.predicateValues();
        // An "in" list of 1200 values runs three statements of 500, 500 and 200 placeholders. Each
        // part's rows are ordered only within that part, which is why more than one part forces
        // the resort below.
        for (qsizetype i = 0; i < all.size(); i += kMaxBoundValues)
            parts.append(all.mid(i, kMaxBoundValues));
    }

    QList<ManagedObject*> found;
    for (const QVariantList& values : parts) {
        QString sql = select;
        if (kind != TemplatePredicate::Kind::All) {
            const QString column = quoted(entity.attributes().at(request.predicateAttribute()).name);
            if (kind == TemplatePredicate::Kind::Equals) {
                sql += QLatin1String(" WHERE ") + column + QLatin1String(" = ?");
            } else {
                QStringList marks;
                marks.fill(QStringLiteral("?"), values.size());
                sql += QLatin1String(" WHERE ") + column + QLatin1String(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
            }
        }
        sql += orderBy;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            qWarning() << "object store: cannot prepare a fetch of" << entity.name() << ":" << q.lastError().text();
            return {};
        }
        // With no predicate nothing is bound, so the type chosen for that case is never used.
        const AttributeType type = kind == TemplatePredicate::Kind::All
            ? AttributeType::Text
            : entity.attributeType(request.predicateAttribute());
        for (const QVariant& v : values)
            q.addBindValue(toSql(type, v));
        if (!q.exec()) {
            qWarning() << "object store: fetch of" << entity.name() << "failed:" << q.lastError().text();
            return {};
        }
        while (q.next()) {
            const qint64 key = q.value(0).toLongLong();
            // Each row goes through the registry, so objects already loaded get the store's values
            // for their unchanged slots.
            ManagedObject* object = registerFetched(entity, key, readValues(entity, q, 1));
            found.append(object);
        }
    }

    // This context's own unsaved state: deletes drop out, changed rows are
    // judged by their current values, unsaved inserts join.
    bool resort = parts.size() > 1;
    QList<ManagedObject*> result;
    QSet<ManagedObject*> seen;
    // Rows from the store are filtered by this context's own state. Deleted ones drop out. A row
    // with unsaved changes was matched by the store on its saved values, so it is tested again on
    // its current ones.
    for (ManagedObject* object : std::as_const(found)) {
        seen.insert(object);
        if (object->m_deleted)
            continue;
        if (object->m_registeredUpdate) {
            resort = true;
            if (!request.matches(object->m_values))
                continue;
        }
        result.append(object);
    }
    // A changed row that the store did not return, because only its new values match, is added
    // here. The seen set keeps a row that is already in the list from being added twice.
    for (ManagedObject* object : std::as_const(m_updatedObjects)) {
        if (&object->entity() == &entity && !seen.contains(object) && !object->m_deleted
            && request.matches(object->m_values)) {
            result.append(object);
            resort = true;
        }
    }
    // Unsaved inserts exist only in memory, so they are matched here. Deleting an insert takes it
    // off this list, so no deletion check is needed.
    for (ManagedObject* object : std::as_const(m_insertedObjects)) {
        if (&object->entity() == &entity && request.matches(object->m_values)) {
            result.append(object);
            resort = true;
        }
    }
    // The store's ORDER BY is kept unless rows came from several parts or were added or rechecked
    // here. In those cases the whole list is sorted again by the same keys, and the stable sort
    // keeps equal rows in their present order.
    if (resort) {
        std::stable_sort(result.begin(), result.end(), [&](const ManagedObject* a, const ManagedObject* b) {
            for (const auto& [index, ascending] : sort) {
                const int c = compareValues(entity.attributeType(index), a->m_values[size_t(index)],
                    b->m_values[size_t(index)]);
                if (c != 0)
                    return ascending ? c < 0 : c > 0;
            }
            // Unsaved inserts come after every stored row, in insertion order.
            const qint64 ka = a->m_pk ? a->m_pk : std::numeric_limits<qint64>::max();
            const qint64 kb = b->m_pk ? b->m_pk : std::numeric_limits<qint64>::max();
            // An unsaved insert counts as the largest key. With a descending key order, unsaved
            // inserts therefore come before the stored rows; among themselves they tie and keep
            // their insertion order.
            return keyAscending ? ka < kb : ka > kb;
        });
    }
    if (ok)
        *ok = true;
    return result;
}

// The flag is cleared before anything else, so the fault fires only once. If the store is closed,
// the object keeps whatever values it holds.
void ManagedObjectContext::fulfillFault(ManagedObject* object)
{
    object->m_fault = false;
    const EntityDescription& entity = object->entity();
    if (!m_db.isOpen())
        return;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QLatin1String("SELECT ") + columnList(entity) + QLatin1String(" FROM ") + quoted(entity.name())
        + QLatin1String(" WHERE ") + quoted(ManagedObjectModel::primaryKeyColumn()) + QLatin1String(" = ?"));
    q.addBindValue(object->m_pk);
    if (q.exec() && q.next()) {
        object->m_values = readValues(entity, q, 1);
        object->m_committed = object->m_values;
    } else {
        // A row gone from the store leaves the object registered, with every slot absent.
        qWarning() << "object store: a" << entity.name() << "row is no longer in the store";
        object->m_values.assign(object->m_values.size(), QVariant());
        object->m_committed = object->m_values;
    }
}

// setPrimitiveValue calls this after each real change. Inserted and deleted objects are already
// listed for save, and m_registeredUpdate keeps an object from being listed twice.
void ManagedObjectContext::objectDidChange(ManagedObject* object)
{
    if (object->m_inserted || object->m_deleted || object->m_registeredUpdate)
        return;
    object->m_registeredUpdate = true;
    m_updatedObjects.append(object);
}

// Deleting an unsaved insert just drops it; it never reaches the store and is not listed for
// deletion. A stored row leaves the updated list, since the row is to be removed, and waits in the
// deleted list for save.
void ManagedObjectContext::deleteObject(ManagedObject* object)
{
    checkThread("deleting");
    if (!object || object->m_context != this || object->m_deleted)
        return;
    object->m_deleted = true;
    if (object->m_inserted) {
        object->m_inserted = false;
        m_insertedObjects.removeOne(object);
        return;
    }
    if (object->m_registeredUpdate) {
        object->m_registeredUpdate = false;
        m_updatedObjects.removeOne(object);
    }
    m_deletedObjects.append(object);
}

// Only a stored row still waiting in the deleted list can be restored; a deleted insert is not in
// that list, so it stays deleted. If any slot still carries an unsaved change, the row goes back
// on the updated list.
void ManagedObjectContext::cancelDeletion(ManagedObject* object)
{
    checkThread("taking back a deletion");
    if (!object || object->m_context != this || !object->m_deleted || !m_deletedObjects.removeOne(object))
        return;
    object->m_deleted = false;
    if (std::find(object->m_changed.begin(), object->m_changed.end(), true) != object->m_changed.end()) {
        object->m_registeredUpdate = true;
        m_updatedObjects.append(object);
    }
}

// Drops the holder's unsaved changes and turns the object back into a fault, so its next read
// fetches the store's values. Inserted, deleted and never-saved objects are left as they are.
void ManagedObjectContext::refreshObject(ManagedObject* object)
{
    checkThread("refreshing");
    if (!object || object->m_context != this || object->m_inserted || object->m_deleted || object->m_pk == 0)
        return;
    if (object->m_registeredUpdate) {
        object->m_registeredUpdate = false;
        m_updatedObjects.removeOne(object);
    }
    std::fill(object->m_changed.begin(), object->m_changed.end(), false);
    object->m_fault = true;
}

bool ManagedObjectContext::hasChanges() const
{
    return !m_insertedObjects.isEmpty() || !m_updatedObjects.isEmpty() || !m_deletedObjects.isEmpty();
}

// With nothing to write, this returns true at once. Otherwise inserts, then updates, then
// deletions run in one transaction. Any failing statement rolls the whole save back, leaves the
// objects and lists untouched, and returns false with the error text.
bool ManagedObjectContext::save(QString* errorText)
{
    checkThread("saving");
    if (!hasChanges())
        return true;
    auto fail = [&](const QString& text) {
        qWarning() << "object store: save failed:" << text;
        if (errorText)
            *errorText = text;
        return false;
    };
    if (!m_db.isOpen())
        return fail(QStringLiteral("the store is not open"));

    const QString pk = quoted(ManagedObjectModel::primaryKeyColumn());
    QList<qint64> newKeys;
    {
        // The coordinator serves as the lock, so writes through the same coordinator run one at a
        // time.
        QMutexLocker locker(m_coordinator);
        QSqlQuery q(m_db);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, so contention shows here rather than
        // partway through the writes.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return fail(q.lastError().text());
        // q is finished first, so it holds no active statement while the ROLLBACK runs.
        auto rollback = [&](const QString& text) {
            q.finish();
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
            return fail(text);
        };
        // Inserts of one entity share one prepared statement.
        QHash<const EntityDescription*, std::shared_ptr<QSqlQuery>> inserts;
        for (ManagedObject* object : std::as_const(m_insertedObjects)) {
            const EntityDescription& entity = object->entity();
            std::shared_ptr<QSqlQuery>& insert = inserts[&entity];
            if (!insert) {
                QStringList columns, marks;
                for (const AttributeDescription& a : entity.attributes()) {
                    columns << quoted(a.name);
                    marks << QStringLiteral("?");
                }
                insert = std::make_shared<QSqlQuery>(m_db);
                if (!insert->prepare(QLatin1String("INSERT INTO ") + quoted(entity.name()) + QLatin1String(" (")
                        + columns.join(QLatin1String(", ")) + QLatin1String(") VALUES (")
                        + marks.join(QLatin1String(", ")) + QLatin1Char(')'))) {
                    const QString error = insert->lastError().text();
                    // The prepared inserts are released before rolling back, so none of their
                    // statements is still held during it.
                    inserts.clear();
                    return rollback(error);
                }
            }
            for (int i = 0; i < entity.attributeCount(); ++i)
                insert->bindValue(i, toSql(entity.attributeType(i), object->m_values[size_t(i)]));
            if (!insert->exec()) {
                const QString error = insert->lastError().text();
                inserts.clear();
                return rollback(error);
            }
            // Keys are collected in the order of m_insertedObjects; after the commit, the object
            // at index i takes newKeys[i].
            newKeys.append(insert->lastInsertId().toLongLong());
        }
        inserts.clear();
        for (ManagedObject* object : std::as_const(m_updatedObjects)) {
            const EntityDescription& entity = object->entity();
            QStringList assignments;
            QVariantList values;
            for (int i = 0; i < entity.attributeCount(); ++i) {
                // Only changed slots are written, so columns of the row that other contexts
                // changed meanwhile are left as they are.
                if (!object->m_changed[size_t(i)])
                    continue;
                assignments << quoted(entity.attributes().at(i).name) + QLatin1String(" = ?");
                values << toSql(entity.attributeType(i), object->m_values[size_t(i)]);
            }
            // An object with no changed slot has nothing to write.
            if (assignments.isEmpty())
                continue;
            if (!q.prepare(QLatin1String("UPDATE ") + quoted(entity.name()) + QLatin1String(" SET ")
                    + assignments.join(QLatin1String(", ")) + QLatin1String(" WHERE ") + pk + QLatin1String(" = ?")))
                return rollback(q.lastError().text());
            for (const QVariant& v : std::as_const(values))
                q.addBindValue(v);
            q.addBindValue(object->m_pk);
            if (!q.exec())
                return rollback(q.lastError().text());
            // finish() releases the statement before q is prepared again for the next row.
            q.finish();
        }
        for (ManagedObject* object : std::as_const(m_deletedObjects)) {
            if (!q.prepare(QLatin1String("DELETE FROM ") + quoted(object->entity().name()) + QLatin1String(" WHERE ")
                    + pk + QLatin1String(" = ?")))
                return rollback(q.lastError().text());
            q.addBindValue(object->m_pk);
            if (!q.exec())
                return rollback(q.lastError().text());
            q.finish();
        }
        // A failed COMMIT also rolls back, so the store never keeps half of a save.
        if (!q.exec(QStringLiteral("COMMIT")))
            return rollback(q.lastError().text());
    }
    // The connections leave the log's checkpoints (which sync) to the
    // coordinator's worker.
    m_coordinator->checkpointSoon(m_storePath);

    // Objects change only after the commit has succeeded. Inserts take their new keys and join the
    // registry, and changed slots become committed. Each change is recorded for the announcement:
    // inserts with every attribute, updates with only the slots that changed.
    StoreChanges changes;
    changes.storePath = m_storePath;
    changes.contextId = m_id;
    for (qsizetype i = 0; i < m_insertedObjects.size(); ++i) {
        ManagedObject* object = m_insertedObjects.at(i);
        const EntityDescription& entity = object->entity();
        object->m_pk = newKeys.at(i);
        object->m_inserted = false;
        object->m_committed = object->m_values;
        m_registered[entity.name()].insert(object->m_pk, object);
        StoreObjectChange change { entity.name(), object->m_pk, {} };
        for (int a = 0; a < entity.attributeCount(); ++a)
            change.values.insert(entity.attributes().at(a).name, object->m_values[size_t(a)]);
        changes.inserted.append(change);
    }
    for (ManagedObject* object : std::as_const(m_updatedObjects)) {
        const EntityDescription& entity = object->entity();
        StoreObjectChange change { entity.name(), object->m_pk, {} };
        for (int a = 0; a < entity.attributeCount(); ++a) {
            if (!object->m_changed[size_t(a)])
                continue;
            object->m_committed[size_t(a)] = object->m_values[size_t(a)];
            object->m_changed[size_t(a)] = false;
            change.values.insert(entity.attributes().at(a).name, object->m_values[size_t(a)]);
        }
        object->m_registeredUpdate = false;
        // An object with no changed slot leaves the list without being announced.
        if (!change.values.isEmpty())
            changes.updated.append(change);
    }
    for (ManagedObject* object : std::as_const(m_deletedObjects)) {
        // Deleted objects stay in m_owned, so pointers to them remain valid; only the lookup by
        // key is dropped.
        m_registered[object->entity().name()].remove(object->m_pk);
        changes.deleted.append({ object->entity().name(), object->m_pk, {} });
    }
    m_insertedObjects.clear();
    m_updatedObjects.clear();
    m_deletedObjects.clear();

    // Contexts of other threads get their own copy through a queued call.
    // ThreadSanitizer reports the copy and the merge as racing this thread's
    // write: the event post that orders them happens inside Qt, which is not
    // built for the sanitizer. The changes' containers are shared with
    // atomic counts and never written after this point.
    if (!changes.isEmpty())
        emit StoreChangeAnnouncer::instance()->contextDidSave(changes);
    return true;
}

// Runs the caller's work on the raw connection inside one immediate transaction under the
// coordinator's lock; the work reports what it changed through `changes`. If the work returns
// false or the COMMIT fails, everything is rolled back and the work's error is returned, or
// "rolled back" when it gave none.
bool ManagedObjectContext::performWriteTransaction(const TransactionWork& work, QString* errorText)
{
    checkThread("a write transaction");
    auto fail = [&](const QString& text) {
        qWarning() << "object store: transaction failed:" << text;
        if (errorText)
            *errorText = text;
        return false;
    };
    if (!m_db.isOpen())
        return fail(QStringLiteral("the store is not open"));

    StoreChanges changes;
    {
        QMutexLocker locker(m_coordinator);
        if (!QSqlQuery(m_db).exec(QStringLiteral("BEGIN IMMEDIATE")))
            return fail(m_db.lastError().text());
        QString workError;
        // The work runs inside the open transaction; this method commits or rolls back after it.
        bool ok = work(m_db, changes, workError);
        if (ok) {
            QSqlQuery commit(m_db);
            ok = commit.exec(QStringLiteral("COMMIT"));
            if (!ok)
                workError = commit.lastError().text();
        }
        if (!ok) {
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
            return fail(workError.isEmpty() ? QStringLiteral("rolled back") : workError);
        }
    }
    m_coordinator->checkpointSoon(m_storePath);
    // Rows the work updated may be loaded here with old values, so each registered one is
    // refreshed into a fault, which also drops its unsaved edits. Rows the work inserted or
    // deleted are not touched here.
    for (const StoreObjectChange& change : std::as_const(changes.updated)) {
        if (ManagedObject* object = registeredObject(change.entityName, change.objectID))
            refreshObject(object);
    }
    // Anything the work put in these two fields is replaced, so that this context's own merge
    // recognises and skips the announcement.
    changes.storePath = m_storePath;
    changes.contextId = m_id;
    if (!changes.isEmpty())
        emit StoreChangeAnnouncer::instance()->contextDidSave(changes);
    return true;
}

// Runs through the announcer on the main thread. Saves from this context and changes to other
// stores are ignored. Updated values replace the committed copy, and the current value of each
// slot the holder has not changed. Faults are skipped because they will read the store on first
// access, and rows not registered here are ignored. Inserted rows are not merged.
void ManagedObjectContext::mergeChangesFromContextDidSave(const StoreChanges& changes)
{
    // This is called before any check, so it also runs for announcements that are then ignored.
    changes.handOff.taken();
    checkThread("merging");
    if (changes.contextId == m_id || changes.storePath != m_storePath)
        return;
    for (const StoreObjectChange& change : changes.updated) {
        ManagedObject* object = registeredObject(change.entityName, change.objectID);
        if (!object || object->m_fault)
            continue;
        const EntityDescription& entity = object->entity();
        for (auto it = change.values.constBegin(); it != change.values.constEnd(); ++it) {
            const int index = entity.indexOfAttribute(it.key());
            // Attribute names the entity does not have are skipped.
            if (index < 0)
                continue;
            object->m_committed[size_t(index)] = it.value();
            if (!object->m_changed[size_t(index)])
                object->m_values[size_t(index)] = it.value();
        }
    }
    // A row deleted elsewhere counts as deleted here too. It leaves the registry and both pending
    // lists, so this context's save neither updates it nor deletes it again; the object stays
    // owned and its pointer stays valid.
    for (const StoreObjectChange& change : changes.deleted) {
        ManagedObject* object = registeredObject(change.entityName, change.objectID);
        if (!object)
            continue;
        m_registered[change.entityName].remove(change.objectID);
        if (object->m_registeredUpdate) {
            object->m_registeredUpdate = false;
            m_updatedObjects.removeOne(object);
        }
        m_deletedObjects.removeOne(object);
        object->m_deleted = true;
    }
}

} // namespace platform
