#pragma once

#include "platform/ObjectStoreModel.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace platform {

class ManagedObjectContext;

// A stored row as one context hands it out. The context owns it; a pointer
// stays valid for the context's lifetime, also after the row is deleted.
// Entity classes derive from it and offer typed accessors over the
// attribute slots; a setter records the change in the context, which writes
// it on its next save.
class ManagedObject {
public:
    virtual ~ManagedObject();
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    const EntityDescription& entity() const { return *m_entity; }
    ManagedObjectContext* managedObjectContext() const { return m_context; }
    // The row's key in the store; 0 while the row is inserted but not saved.
    qint64 objectID() const { return m_pk; }

    bool isInserted() const { return m_inserted; }
    bool isUpdated() const;
    bool isDeleted() const { return m_deleted; }
    // A placeholder whose values are read from the store on first access.
    bool isFault() const { return m_fault; }
    bool hasChanges() const { return m_inserted || m_deleted || isUpdated(); }

    // The current value of an attribute slot (invalid when absent).
    QVariant primitiveValue(int index) const;

protected:
    ManagedObject() = default;

    void setPrimitiveValue(int index, const QVariant& value);

    QString textValue(int index) const;
    int integerValue(int index) const;
    bool boolValue(int index) const;
    QDateTime dateValue(int index) const;
    void setTextValue(int index, const QString& value);
    void setIntegerValue(int index, int value);
    void setBoolValue(int index, bool value);
    void setDateValue(int index, const QDateTime& value);

private:
    friend class ManagedObjectContext;

    void fireFault() const;

    const EntityDescription* m_entity = nullptr;
    ManagedObjectContext* m_context = nullptr;
    qint64 m_pk = 0;
    bool m_fault = false;
    bool m_inserted = false;
    bool m_deleted = false;
    // Set while the object is listed among its context's updated objects.
    bool m_registeredUpdate = false;
    // The values as last read from or written to the store, the values as
    // the holder sees them, and which slots the holder has changed.
    std::vector<QVariant> m_committed;
    std::vector<QVariant> m_values;
    std::vector<bool> m_changed;
};

} // namespace platform
