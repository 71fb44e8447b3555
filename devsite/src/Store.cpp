/*
 * Wraps one named Qt SQL connection to an SQLite file. Each Store gets a distinct connection name
 * from a process-wide counter, and every call looks the connection up by that name. open replaces
 * any earlier connection. run prepares, binds and executes each statement, and exec, scalar and
 * the meta helpers are built on it.
 */
#include "Store.h"

#include <QAtomicInt>
#include <QDebug>
#include <QSqlError>

namespace devsite {

namespace {
// Atomic, so stores created on different threads still get distinct names.
QAtomicInt connectionCounter;
}

Store::Store()
    : m_connection(QStringLiteral("inkfox_devsite_%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

Store::~Store()
{
    close();
}

bool Store::open(const QString& file, QString* error)
{
    // Any earlier connection under this name is removed first, so reopening starts from a fresh
    // registration.
    close();
    {
        // The handle lives in its own scope, because removeDatabase must only run when no
        // QSqlDatabase copy is alive.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(file);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            // Releases this handle before the removal, for the same reason.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            return false;
        }
    }
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    return true;
}

void Store::close()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        // false looks up the connection without opening it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlQuery Store::run(const QString& sql, const QVariantList& values) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.prepare(sql)) {
        qWarning().noquote() << "devsite: cannot prepare" << sql << ":" << query.lastError().text();
        // A failed prepare returns an inactive query, which exec and scalar read as failure.
        return query;
    }
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        qWarning().noquote() << "devsite: statement failed" << sql << ":" << query.lastError().text();
    return query;
}

bool Store::exec(const QString& sql, const QVariantList& values) const
{
    return run(sql, values).isActive();
}

QVariant Store::scalar(const QString& sql, const QVariantList& values) const
{
    QSqlQuery query = run(sql, values);
    // An empty result or a failure gives an invalid QVariant, which meta turns into an empty
    // string.
    if (query.isActive() && query.next())
        return query.value(0);
    return {};
}

bool Store::transaction() const
{
    return QSqlDatabase::database(m_connection, false).transaction();
}

bool Store::commit() const
{
    return QSqlDatabase::database(m_connection, false).commit();
}

void Store::rollback() const
{
    QSqlDatabase::database(m_connection, false).rollback();
}

QString Store::meta(const QString& key) const
{
    return scalar(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {key}).toString();
}

void Store::setMeta(const QString& key, const QString& value) const
{
    exec(QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)"), {key, value});
}

} // namespace devsite
