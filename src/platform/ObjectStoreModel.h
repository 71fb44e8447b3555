#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {

class ManagedObject;

// Attribute types of stored entities and how they lie in the file: texts as
// TEXT, integers as INTEGER, booleans as 0/1, dates as whole seconds since
// 1970. An absent value is NULL.
enum class AttributeType { Text, Integer, Boolean, Date };

struct AttributeDescription {
    QString name;
    AttributeType type = AttributeType::Text;
};

// One entity: a table named as the entity with one column per attribute and
// the primary-key column `ManagedObjectModel::primaryKeyColumn()`.
class EntityDescription {
public:
    using Factory = std::function<std::unique_ptr<ManagedObject>()>;

    EntityDescription(QString name, QList<AttributeDescription> attributes, Factory factory);

    const QString& name() const { return m_name; }
    const QList<AttributeDescription>& attributes() const { return m_attributes; }
    int attributeCount() const { return int(m_attributes.size()); }
    AttributeType attributeType(int index) const { return m_attributes.at(index).type; }
    // -1 when the entity has no such attribute.
    int indexOfAttribute(const QString& name) const;
    std::unique_ptr<ManagedObject> newObject() const;

    // Brings a value into the form the store keeps in memory for that type:
    // an invalid QVariant when absent, else QString, qlonglong, bool or a
    // QDateTime cut to whole seconds.
    static QVariant normalise(AttributeType type, const QVariant& value);

private:
    QString m_name;
    QList<AttributeDescription> m_attributes;
    Factory m_factory;
};

struct SortDescriptor {
    QString key;
    bool ascending = true;
};

// The predicate of a fetch template: all rows, rows whose attribute equals
// the variable, or rows whose attribute is one of the variable's list.
struct TemplatePredicate {
    enum class Kind { All, Equals, In };
    Kind kind = Kind::All;
    QString attribute;
    QString variable;
};

struct FetchRequestTemplate {
    QString name;
    QString entityName;
    TemplatePredicate predicate;
};

// A fetch made from a template with its variables substituted. The values
// are kept apart from the query text and are always bound.
class FetchRequest {
public:
    FetchRequest() = default;

    bool isValid() const { return m_entity != nullptr; }
    const EntityDescription* entity() const { return m_entity; }
    TemplatePredicate::Kind predicateKind() const { return m_kind; }
    // The attribute the predicate tests, -1 for all rows.
    int predicateAttribute() const { return m_attribute; }
    // The substituted values, normalised to the attribute's type.
    const QVariantList& predicateValues() const { return m_values; }

    const QList<SortDescriptor>& sortDescriptors() const { return m_sort; }
    void setSortDescriptors(const QList<SortDescriptor>& sort) { m_sort = sort; }

    // True when `values` (one per attribute of the entity) satisfy the
    // predicate.
    bool matches(const std::vector<QVariant>& values) const;

private:
    friend class ManagedObjectModel;
    const EntityDescription* m_entity = nullptr;
    TemplatePredicate::Kind m_kind = TemplatePredicate::Kind::All;
    int m_attribute = -1;
    QVariantList m_values;
    QList<SortDescriptor> m_sort;
};

// One numbered step of the file's schema. Steps run in order inside one
// transaction each, and the file's `PRAGMA user_version` records the last
// step done, so a later release can add steps without losing stored data.
struct SchemaMigration {
    int version = 0;
    QStringList statements;
};

// The data model of a store: its entities, its named fetch templates and the
// migrations that build its tables. Immutable once made.
class ManagedObjectModel {
public:
    ManagedObjectModel(QList<EntityDescription> entities, QList<FetchRequestTemplate> templates,
        QList<SchemaMigration> migrations);

    static QString primaryKeyColumn() { return QStringLiteral("pk"); }

    const QList<EntityDescription>& entities() const { return m_entities; }
    const EntityDescription* entity(const QString& name) const;
    const FetchRequestTemplate* fetchRequestTemplate(const QString& name) const;
    const QList<SchemaMigration>& migrations() const { return m_migrations; }
    // The version a store reaches after every migration.
    int schemaVersion() const;

    // The request of the named template with its variables substituted. An
    // "In" variable takes a QStringList or QVariantList, an "Equals" variable
    // one value. An unknown template or a missing variable gives an invalid
    // request (logged), which fetches nothing.
    FetchRequest fetchRequestFromTemplate(const QString& name, const QVariantMap& variables) const;

private:
    QList<EntityDescription> m_entities;
    QList<FetchRequestTemplate> m_templates;
    QList<SchemaMigration> m_migrations;
};

} // namespace platform
