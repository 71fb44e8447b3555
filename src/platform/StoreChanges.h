#pragma once

#include "platform/ThreadHandOff.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace platform {

// One row written by a save: its entity, its key and, for inserts and
// updates, the values written (attribute name -> value; an update carries
// only the attributes it changed).
struct StoreObjectChange {
    QString entityName;
    qint64 objectID = 0;
    QVariantMap values;
};

// What one save of one context wrote to one store file.
struct StoreChanges {
    QString storePath;
    quint64 contextId = 0;
    QList<StoreObjectChange> inserted;
    QList<StoreObjectChange> updated;
    QList<StoreObjectChange> deleted;
    // A save on a worker's context is announced to the main thread's
    // contexts through a queued signal.
    HandOffMark handOff;

    bool isEmpty() const { return inserted.isEmpty() && updated.isEmpty() && deleted.isEmpty(); }
};

} // namespace platform

Q_DECLARE_METATYPE(platform::StoreChanges)
