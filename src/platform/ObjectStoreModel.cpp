/*
 * Implements the entity, fetch-request and model types of an object store. Entities and templates
 * are found by linear search on their names. fetchRequestFromTemplate resolves a template to its
 * entity and tested attribute, and stores the substituted variables normalised to that attribute's
 * type, each distinct value once for an "In" predicate. FetchRequest::matches later compares one
 * row's values, given per attribute index, against those stored values.
 */
#include "platform/ObjectStoreModel.h"

#include "platform/ManagedObject.h"

#include <QDateTime>
#include <QDebug>
#include <QSet>

namespace platform {

EntityDescription::EntityDescription(QString name, QList<AttributeDescription> attributes, Factory factory)
    : m_name(std::move(name))
    , m_attributes(std::move(attributes))
    , m_factory(std::move(factory))
{
}

int EntityDescription::indexOfAttribute(const QString& name) const
{
    for (int i = 0; i < m_attributes.size(); ++i) {
        if (m_attributes.at(i).name == name)
            return i;
    }
    return -1;
}

std::unique_ptr<ManagedObject> EntityDescription::newObject() const
{
    return m_factory();
}

// Example: a QDateTime 1000.7 s after 1970 is cut to 1000 s, and a plain number 1000 is read as
// seconds. For a Boolean, a non-bool value goes through toLongLong, so 0 gives false and 2 gives
// true.
QVariant EntityDescription::normalise(AttributeType type, const QVariant& value)
{
    // An absent value stays an invalid QVariant, which matches() never counts as a match.
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case AttributeType::Text:
        return QVariant(value.toString());
    case AttributeType::Integer:
        return QVariant(value.toLongLong());
    case AttributeType::Boolean:
        return QVariant(value.typeId() == QMetaType::Bool ? value.toBool() : value.toLongLong() != 0);
    case AttributeType::Date: {
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            if (!dt.isValid())
                return {};
            return QVariant(QDateTime::fromSecsSinceEpoch(dt.toSecsSinceEpoch()));
        }
        return QVariant(QDateTime::fromSecsSinceEpoch(value.toLongLong()));
    }
    }
    // Reached only for a type value outside the four enumerators.
    return {};
}

bool FetchRequest::matches(const std::vector<QVariant>& values) const
{
    if (m_kind == TemplatePredicate::Kind::All)
        return true;
    // `values` must hold one entry per attribute of the entity; at() throws std::out_of_range when
    // the index lies past its end.
    const QVariant& v = values.at(size_t(m_attribute));
    if (!v.isValid())
        return false;
    for (const QVariant& wanted : m_values) {
        // The wanted values were normalised when the request was made, so an Integer variable
        // given as "5" is 5 here and equals a row value of 5.
        if (v == wanted)
            return true;
    }
    return false;
}

ManagedObjectModel::ManagedObjectModel(QList<EntityDescription> entities,
    QList<FetchRequestTemplate> templates, QList<SchemaMigration> migrations)
    : m_entities(std::move(entities))
    , m_templates(std::move(templates))
    , m_migrations(std::move(migrations))
{
}

const EntityDescription* ManagedObjectModel::entity(const QString& name) const
{
    for (const EntityDescription& e : m_entities) {
        if (e.name() == name)
            return &e;
    }
    return nullptr;
}

const FetchRequestTemplate* ManagedObjectModel::fetchRequestTemplate(const QString& name) const
{
    for (const FetchRequestTemplate& t : m_templates) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

int ManagedObjectModel::schemaVersion() const
{
    // Starting at 0 makes a model with no migrations version 0.
    int v = 0;
    for (const SchemaMigration& m : m_migrations)
        v = std::max(v, m.version);
    return v;
}

FetchRequest ManagedObjectModel::fetchRequestFromTemplate(const QString& name,
    const QVariantMap& variables) const
{
    // A default request has no entity and so is invalid; each early return below hands it back
    // that way.
    FetchRequest request;
    const FetchRequestTemplate* t = fetchRequestTemplate(name);
    if (!t) {
        qWarning() << "object store: no fetch template named" << name;
        return request;
    }
    const EntityDescription* e = entity(t->entityName);
    if (!e) {
        qWarning() << "object store: template" << name << "names an unknown entity";
        return request;
    }
    const TemplatePredicate& p = t->predicate;
    if (p.kind != TemplatePredicate::Kind::All) {
        const int attribute = e->indexOfAttribute(p.attribute);
        // An unknown attribute is logged the same way as a missing variable.
        if (attribute < 0 || !variables.contains(p.variable)) {
            qWarning() << "object store: template" << name << "lacks its variable" << p.variable;
            return request;
        }
        const AttributeType type = e->attributeType(attribute);
        const QVariant raw = variables.value(p.variable);
        if (p.kind == TemplatePredicate::Kind::Equals) {
            request.m_values.append(EntityDescription::normalise(type, raw));
        } else {
            // A QStringList is turned into a list of text items; any other value goes through
            // toList(), so a single non-list value gives whatever that conversion yields.
            const QVariantList list = raw.typeId() == QMetaType::QStringList
                ? [&] {
                      QVariantList l;
                      for (const QString& s : raw.toStringList())
                          l.append(s);
                      return l;
                  }()
                : raw.toList();
            // Duplicates are told apart by the text of the normalised value: for an Integer
            // attribute, "7" and 7 both become 7 and are kept once. Items that normalise to absent
            // are dropped, so a list of nulls leaves no values and the request matches nothing.
            QSet<QString> seen;
            for (const QVariant& item : list) {
                QVariant value = EntityDescription::normalise(type, item);
                if (!value.isValid())
                    continue;
                const QString key = value.toString();
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                request.m_values.append(value);
            }
        }
        // An "All" request keeps attribute -1.
        request.m_attribute = attribute;
    }
    request.m_kind = p.kind;
    request.m_entity = e;
    return request;
}

} // namespace platform
