#include "model/VEXOReplyValue.h"

#include <cmath>
#include <limits>

namespace VEXOReplyValue {

namespace {

// Truncates toward zero and clamps into the 64-bit range; NaN reads as 0.
qint64 fromDouble(double d)
{
    if (std::isnan(d))
        return 0;
    constexpr double lowest = static_cast<double>(std::numeric_limits<qint64>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<qint64>::max());
    if (d <= lowest)
        return std::numeric_limits<qint64>::min();
    if (d >= highest)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(std::trunc(d));
}

qint64 fromText(const QString& raw)
{
    const QString s = raw.trimmed();
    if (s.isEmpty())
        return 0;
    bool ok = false;
    const qint64 whole = s.toLongLong(&ok);
    if (ok)
        return whole;
    const double d = s.toDouble(&ok);
    if (ok && std::isfinite(d))
        return fromDouble(d);
    // A number too large for any type ("1e999", hundreds of digits) is
    // still a number: it reads as the largest one, as a large JSON number
    // does, never as 0.
    if (!ok && std::isinf(d))
        return d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return 0;
}

// The seconds a date can hold: beyond them a date is no date at all.
constexpr qint64 kMostDateSeconds = std::numeric_limits<qint64>::max() / 1000 - 1;

} // namespace

QString text(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString(QLatin1String(""));
}

QString text(const QJsonObject& object, const QString& key)
{
    return text(object.value(key));
}

qint64 integer64(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return fromDouble(value.toDouble());
    case QJsonValue::String:
        return fromText(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

qint64 integer64(const QJsonObject& object, const QString& key)
{
    return integer64(object.value(key));
}

int integer(const QJsonValue& value)
{
    const qint64 v = integer64(value);
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

int integer(const QJsonObject& object, const QString& key)
{
    return integer(object.value(key));
}

QJsonArray list(const QJsonValue& value)
{
    return value.isArray() ? value.toArray() : QJsonArray();
}

QJsonArray list(const QJsonObject& object, const QString& key)
{
    return list(object.value(key));
}

QJsonObject object(const QJsonValue& value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

QJsonObject object(const QJsonObject& object, const QString& key)
{
    return VEXOReplyValue::object(object.value(key));
}

QDateTime dateFromSeconds(qint64 seconds)
{
    // A time beyond what a date holds is the latest (or earliest) date, so
    // that it still compares as far ahead (or far back).
    return QDateTime::fromSecsSinceEpoch(qBound(-kMostDateSeconds, seconds, kMostDateSeconds), Qt::UTC);
}

QDateTime time(const QJsonValue& value)
{
    return dateFromSeconds(integer64(value));
}

QDateTime time(const QJsonObject& object, const QString& key)
{
    return time(object.value(key));
}

} // namespace VEXOReplyValue
