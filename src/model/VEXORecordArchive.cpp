/*
 * Writes and reads single archive fields, turning null texts and invalid dates into JSON null and
 * reading any value of the wrong kind as a null text, an invalid date or 0.
 */
#include "model/VEXORecordArchive.h"

#include "model/VEXOReplyValue.h"

namespace VEXORecordArchive {

QJsonValue fromText(const QString& text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QString text(const QJsonObject& archive, const QString& key)
{
    const QJsonValue value = archive.value(key);
    return value.isString() ? value.toString() : QString();
}

QJsonValue fromDate(const QDateTime& date)
{
    return date.isValid() ? QJsonValue(date.toSecsSinceEpoch()) : QJsonValue(QJsonValue::Null);
}

QDateTime date(const QJsonObject& archive, const QString& key)
{
    const QJsonValue value = archive.value(key);
    if (!value.isDouble())
        return QDateTime();
    return VEXOReplyValue::dateFromSeconds(VEXOReplyValue::integer64(value));
}

int integer(const QJsonObject& archive, const QString& key)
{
    const QJsonValue value = archive.value(key);
    // Unlike reply fields, a number stored as text ("12") reads as 0 here.
    return value.isDouble() ? VEXOReplyValue::integer(value) : 0;
}

} // namespace VEXORecordArchive
