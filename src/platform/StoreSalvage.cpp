#include "platform/StoreSalvage.h"

#include "platform/MainThread.h"
#include "platform/PersistentStoreCoordinator.h"
#include "platform/WholeFile.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <optional>

namespace platform {

namespace {

// Rows read at once by primary key; a range that fails is read again key
// by key.
constexpr qint64 kRangeSize = 256;

std::atomic<quint64> s_salvageCounter { 0 };

// Table and column names come from the model, never from outside text;
// they are quoted all the same.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A connection to a file, closed and removed with this object.
class Connection {
public:
    explicit Connection(const QString& path)
        : m_name(QStringLiteral("inkfox-store-salvage-%1").arg(++s_salvageCounter))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_open = db.open();
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
};

// A single integer that a query answers, or none when it fails or is NULL.
std::optional<qint64> readNumber(QSqlDatabase db, const QString& statement, const QVariantList& values = {})
{
    QSqlQuery q(db);
    if (!q.prepare(statement))
        return std::nullopt;
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next() || q.value(0).isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = q.value(0).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The columns the damaged table has, or none when its description does not read.
std::optional<QSet<QString>> columnsOf(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        return std::nullopt;
    QSet<QString> columns;
    while (q.next())
        columns.insert(q.value(1).toString());
    if (q.lastError().isValid())
        return std::nullopt;
    return columns;
}

// Rows of `select` (which ends in a condition on the primary key) for the
// bound `values`, as far as they read; `whole` tells whether the read ended
// without an error.
QList<QVariantList> readRows(QSqlDatabase db, const QString& select, const QVariantList& values, int columnCount,
    bool* whole)
{
    *whole = false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(select))
        return {};
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return {};
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columnCount);
        for (int i = 0; i < columnCount; ++i)
            row.append(q.value(i));
        rows.append(row);
    }
    *whole = !q.lastError().isValid();
    return rows;
}

class TableSalvage {
public:
    TableSalvage(QSqlDatabase from, QSqlDatabase to, const EntityDescription& entity, const QStringList& columns)
        : m_from(from)
        , m_name(entity.name())
        , m_table(quoted(entity.name()))
        , m_columnCount(int(columns.size()))
        , m_insert(to)
    {
        QStringList names;
        for (const QString& c : columns)
            names.append(quoted(c));
        m_select = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(names.join(QLatin1Char(',')), m_table);
        const QString marks = QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(QLatin1Char(','));
        m_insertReady = m_insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(m_table, names.join(QLatin1Char(',')), marks));
    }

    SalvageResult run()
    {
        const QString pk = quoted(ManagedObjectModel::primaryKeyColumn());
        // The highest key ever given (the key sequence of the table), or
        // the highest key there is; whichever reads.
        const std::optional<qint64> sequence = readNumber(m_from,
            QStringLiteral("SELECT \"seq\" FROM \"sqlite_sequence\" WHERE \"name\" = ?"), { m_name });
        const std::optional<qint64> highest = readNumber(m_from, QStringLiteral("SELECT max(%1) FROM %2").arg(pk, m_table));
        const std::optional<qint64> lowest = readNumber(m_from, QStringLiteral("SELECT min(%1) FROM %2").arg(pk, m_table));
        if (!m_insertReady)
            return m_result;
        if (!sequence && !highest) {
            // No bound reads: take the rows in key order up to the damage.
            readRange(m_select + QStringLiteral("1 ORDER BY %1").arg(pk), {}, true);
            return m_result;
        }
        const qint64 last = std::max(sequence.value_or(0), highest.value_or(0));
        qint64 from = std::min<qint64>(lowest.value_or(1), 1);
        const QString range = m_select + QStringLiteral("%1 >= ? AND %1 < ? ORDER BY %1").arg(pk);
        const QString nextKey = QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ? ORDER BY %1 LIMIT 1").arg(pk, m_table);
        const QString one = m_select + QStringLiteral("%1 = ?").arg(pk);
        while (from <= last) {
            // Straight to the next row where the table reads that far.
            QSqlQuery probe(m_from);
            if (probe.prepare(nextKey)) {
                probe.addBindValue(from);
                if (probe.exec()) {
                    if (probe.next())
                        from = std::max(from, probe.value(0).toLongLong());
                    else if (!probe.lastError().isValid())
                        break; // no row with a higher key
                }
            }
            const qint64 to = from + kRangeSize;
            if (!readRange(range, { from, to })) {
                for (qint64 key = from; key < to && key <= last; ++key) {
                    if (!readRange(one, { key }))
                        ++m_result.skipped;
                }
            }
            from = to;
        }
        return m_result;
    }

private:
    // Copies the rows of one read; false when it failed, and then nothing
    // is copied unless `keepPartial` (the rows read before the failure).
    bool readRange(const QString& select, const QVariantList& values, bool keepPartial = false)
    {
        bool whole = false;
        const QList<QVariantList> rows = readRows(m_from, select, values, m_columnCount, &whole);
        if (!whole && !keepPartial)
            return false;
        for (const QVariantList& row : rows) {
            for (int i = 0; i < m_columnCount; ++i)
                m_insert.bindValue(i, row.at(i));
            if (m_insert.exec())
                ++m_result.saved;
            else
                ++m_result.skipped;
        }
        return whole;
    }

    QSqlDatabase m_from;
    QString m_name;
    QString m_table;
    QString m_select;
    int m_columnCount = 0;
    QSqlQuery m_insert;
    bool m_insertReady = false;
    SalvageResult m_result;
};

} // namespace

SalvageResult salvageStoreRows(const ManagedObjectModel& model, const QString& damagedPath, const QString& freshPath)
{
    SalvageResult total;
    // Read from a copy: SQLite may write to a file it opens (it applies and
    // drops a log), and the damaged file is kept as it is.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return total;
    // The copy is scratch, gone with the folder: nothing syncs it.
    const QString copy = scratch.filePath(QStringLiteral("damaged.sqlite"));
    if (!copyFileWithoutSync(damagedPath, copy))
        return total;
    if (QFile::exists(damagedPath + QStringLiteral("-wal")))
        copyFileWithoutSync(damagedPath + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));

    Connection from(copy);
    Connection to(freshPath);
    if (!from.isOpen() || !to.isOpen())
        return total;
    QSqlQuery(from.db()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // On the main thread (at start) the rows are saved without a sync, and
    // the log is left for the coordinator's worker to checkpoint with its
    // syncs (see PersistentStoreCoordinator::addPersistentStore). A power
    // cut before that loses no row: the damaged file stays aside, and the
    // store file is not touched before the log is synced.
    if (isMainThread()) {
        // Nor does SQLite checkpoint after the save, which would write the
        // store file from a log not synced yet.
        QSqlQuery(to.db()).exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        QSqlQuery(to.db()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        PersistentStoreCoordinator::keepLogAtClose(to.db());
    }
    // A file cut short counts as damaged whole unless the schema is taken
    // as it is; the copy is only read.
    QSqlQuery(from.db()).exec(QStringLiteral("PRAGMA writable_schema = ON"));
    QSqlDatabase fresh = to.db();
    if (!fresh.transaction())
        return total;
    for (const EntityDescription& entity : model.entities()) {
        const std::optional<QSet<QString>> present = columnsOf(from.db(), entity.name());
        if (!present || !present->contains(ManagedObjectModel::primaryKeyColumn()))
            continue;
        QStringList columns { ManagedObjectModel::primaryKeyColumn() };
        for (const AttributeDescription& attribute : entity.attributes()) {
            if (present->contains(attribute.name))
                columns.append(attribute.name);
        }
        TableSalvage table(from.db(), fresh, entity, columns);
        const SalvageResult result = table.run();
        total.saved += result.saved;
        total.skipped += result.skipped;
    }
    if (!fresh.commit()) {
        qWarning() << "object store: the rows read from the damaged store could not be saved:"
                   << fresh.lastError().text();
        fresh.rollback();
        return {};
    }
    return total;
}

} // namespace platform
