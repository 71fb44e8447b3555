#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// The field encoding shared by the archivable records: every field under a
// key equal to its field name; texts as strings (null for an absent text),
// dates as whole seconds since 1970 (null for none), integers as numbers,
// lists as arrays of the nested records' own archives. Reading is forgiving:
// a missing key or a value of another kind gives an absent text, no date, 0
// or an empty list, never a failure.
namespace VEXORecordArchive {

QJsonValue fromText(const QString& text);
QString text(const QJsonObject& archive, const QString& key);

QJsonValue fromDate(const QDateTime& date);
QDateTime date(const QJsonObject& archive, const QString& key);

int integer(const QJsonObject& archive, const QString& key);

template <typename Record>
QJsonArray fromList(const QList<Record>& records)
{
    QJsonArray array;
    for (const Record& record : records)
        array.append(record.toArchive());
    return array;
}

// Elements that are not objects are skipped.
template <typename Record>
QList<Record> list(const QJsonArray& array)
{
    QList<Record> records;
    records.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (element.isObject())
            records.append(Record::fromArchive(element.toObject()));
    }
    return records;
}

template <typename Record>
QList<Record> list(const QJsonObject& archive, const QString& key)
{
    const QJsonValue value = archive.value(key);
    if (!value.isArray())
        return {};
    return list<Record>(value.toArray());
}

} // namespace VEXORecordArchive
