#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace devsite {

// The site's own SQLite file. One connection, used on the thread that opened
// it. Every statement takes its values as bound parameters.
class Store {
public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool open(const QString& file, QString* error);
    void close();

    // Runs one statement with positional "?" values; the query is active on
    // success. Failures are printed with the statement (never the values).
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) const;
    bool exec(const QString& sql, const QVariantList& values = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;

    bool transaction() const;
    bool commit() const;
    void rollback() const;

    QString meta(const QString& key) const;
    void setMeta(const QString& key, const QString& value) const;

private:
    QString m_connection;
};

} // namespace devsite
