/*
 * Keeps a stored row's attribute slots. Every read and write first fills a fault from the context.
 * A write is normalised for the slot's attribute type and dropped when it equals the current
 * value; a real change marks the slot for the next save and tells the context. The typed getters
 * and setters all pass through primitiveValue and setPrimitiveValue, so an invalid variant stands
 * for an absent value throughout.
 */
#include "platform/ManagedObject.h"

#include "platform/ManagedObjectContext.h"

#include <algorithm>

namespace platform {

ManagedObject::~ManagedObject() = default;

bool ManagedObject::isUpdated() const
{
    // An inserted row is written whole on save and never gets change marks, so it never counts as
    // updated.
    return !m_inserted && std::find(m_changed.begin(), m_changed.end(), true) != m_changed.end();
}

void ManagedObject::fireFault() const
{
    if (m_fault && m_context)
        m_context->fulfillFault(const_cast<ManagedObject*>(this));
}

QVariant ManagedObject::primitiveValue(int index) const
{
    fireFault();
    if (index < 0 || size_t(index) >= m_values.size())
        return {};
    return m_values[size_t(index)];
}

void ManagedObject::setPrimitiveValue(int index, const QVariant& value)
{
    fireFault();
    if (index < 0 || size_t(index) >= m_values.size())
        return;
    const QVariant normalised = EntityDescription::normalise(m_entity->attributeType(index), value);
    QVariant& slot = m_values[size_t(index)];
    // Validity must agree as well as the values, so a change between absent and present is never
    // skipped.
    if (slot.isValid() == normalised.isValid() && slot == normalised)
        return;
    slot = normalised;
    if (!m_inserted)
        m_changed[size_t(index)] = true;
    if (m_context)
        m_context->objectDidChange(this);
}

QString ManagedObject::textValue(int index) const
{
    return primitiveValue(index).toString();
}

int ManagedObject::integerValue(int index) const
{
    return int(primitiveValue(index).toLongLong());
}

bool ManagedObject::boolValue(int index) const
{
    return primitiveValue(index).toBool();
}

QDateTime ManagedObject::dateValue(int index) const
{
    return primitiveValue(index).toDateTime();
}

void ManagedObject::setTextValue(int index, const QString& value)
{
    setPrimitiveValue(index, value.isNull() ? QVariant() : QVariant(value));
}

void ManagedObject::setIntegerValue(int index, int value)
{
    setPrimitiveValue(index, QVariant(qlonglong(value)));
}

void ManagedObject::setBoolValue(int index, bool value)
{
    setPrimitiveValue(index, QVariant(value));
}

void ManagedObject::setDateValue(int index, const QDateTime& value)
{
    setPrimitiveValue(index, value.isValid() ? QVariant(value) : QVariant());
}

} // namespace platform
