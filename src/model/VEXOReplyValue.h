#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// How every reply parser reads a field of a web-service reply. The server is
// loose about types (ids arrive as texts or numbers, counts as numbers or
// numeric texts, lists as null), so each kind of field has one reading here
// and no parser makes up its own.
namespace VEXOReplyValue {

// A text field: the text itself; the empty text for anything that is not a
// JSON string (null, missing, a number, a boolean, an array or an object).
// Ids are read this way, so an id sent as a number reads as "".
QString text(const QJsonValue& value);
QString text(const QJsonObject& object, const QString& key);

// An integer field: a JSON number (truncated toward zero) or a text holding a
// number ("12", " 12 ", "-3", "7.9"); true reads as 1. Null, missing, false
// and anything else read as 0. Values beyond the 32-bit range are clamped,
// and so is a number text beyond every range ("1e999").
int integer(const QJsonValue& value);
int integer(const QJsonObject& object, const QString& key);
// The same without the 32-bit clamp (times, sizes).
qint64 integer64(const QJsonValue& value);
qint64 integer64(const QJsonObject& object, const QString& key);

// A list field: the array; anything that is not a JSON array counts as absent
// and reads as the empty list.
QJsonArray list(const QJsonValue& value);
QJsonArray list(const QJsonObject& object, const QString& key);

// An object field: the object; anything else reads as the empty object.
// Callers that must tell "no object" from "an empty object" check
// QJsonValue::isObject() themselves.
QJsonObject object(const QJsonValue& value);
QJsonObject object(const QJsonObject& object, const QString& key);

// A time field: whole seconds since 1970 read as an integer (so null or
// missing is 0, the start of 1970), as a UTC date; a time beyond the dates
// a date holds reads as the latest (or earliest) one.
QDateTime time(const QJsonValue& value);
QDateTime time(const QJsonObject& object, const QString& key);
QDateTime dateFromSeconds(qint64 seconds);

} // namespace VEXOReplyValue
