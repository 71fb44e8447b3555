/*
 * Builds page comments from the page-comment reply and converts them to and from the archive
 * object kept in a downloaded page's file. fromReply reads one reply item through textOrNumber and
 * the VEXOReplyValue helpers, and listFromTucaoReply feeds it each object of the reply's "list".
 * toArchive and fromArchive write and read the same eleven keys through VEXORecordArchive.
 */
#include "model/VEXOTucao.h"

#include "model/VEXORecordArchive.h"
#include "model/VEXOReplyValue.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Comment ids and author fields come as texts or as numbers; a number is
// kept as its decimal text so that it still names the comment.
QString textOrNumber(const QJsonObject& item, const QString& key)
{
    const QJsonValue value = item.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Below 9.0e15 a whole double is an exact integer, so the cast loses nothing: 12345.0
        // gives "12345", while 1.5 or 1e20 take the 17-digit form.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    // A missing key, null, bool, array or object gives a null text.
    return QString();
}

} // namespace

VEXOTucao VEXOTucao::fromReply(const QJsonObject& item)
{
    using namespace VEXOReplyValue;
    VEXOTucao t;
    t.m_tucaoId = textOrNumber(item, QStringLiteral("tucao_id"));
    t.m_content = textOrNumber(item, QStringLiteral("content"));
    t.m_userId = textOrNumber(item, QStringLiteral("user_id"));
    t.m_nickName = textOrNumber(item, QStringLiteral("nickname"));
    t.m_height = integer(item, QStringLiteral("height"));
    t.m_width = integer(item, QStringLiteral("width"));
    t.m_x = integer(item, QStringLiteral("x"));
    t.m_y = integer(item, QStringLiteral("y"));
    t.m_color = integer(item, QStringLiteral("color"));
    t.m_back = integer(item, QStringLiteral("back"));
    t.m_updateTime = dateFromSeconds(integer64(item, QStringLiteral("ceate_time")));
    return t;
}

QList<VEXOTucao> VEXOTucao::listFromTucaoReply(const QJsonValue& reply)
{
    QList<VEXOTucao> list;
    if (!reply.isObject())
        return list;
    const QJsonArray items = VEXOReplyValue::list(reply.toObject(), QStringLiteral("list"));
    // Sized for every item, although items that are not objects are skipped.
    list.reserve(items.size());
    for (const QJsonValue& item : items) {
        if (item.isObject())
            list.append(fromReply(item.toObject()));
    }
    return list;
}

// The dates and texts go through the archive helpers; the six integers are stored as plain JSON
// numbers.
QJsonObject VEXOTucao::toArchive() const
{
    using namespace VEXORecordArchive;
    QJsonObject a;
    a.insert(QStringLiteral("tucaoId"), fromText(m_tucaoId));
    a.insert(QStringLiteral("content"), fromText(m_content));
    a.insert(QStringLiteral("updateTime"), fromDate(m_updateTime));
    a.insert(QStringLiteral("userId"), fromText(m_userId));
    a.insert(QStringLiteral("nickName"), fromText(m_nickName));
    a.insert(QStringLiteral("color"), m_color);
    a.insert(QStringLiteral("back"), m_back);
    a.insert(QStringLiteral("height"), m_height);
    a.insert(QStringLiteral("width"), m_width);
    a.insert(QStringLiteral("x"), m_x);
    a.insert(QStringLiteral("y"), m_y);
    return a;
}

// Reads back the keys toArchive writes; a missing integer key reads as 0.
VEXOTucao VEXOTucao::fromArchive(const QJsonObject& a)
{
    using namespace VEXORecordArchive;
    VEXOTucao t;
    t.m_tucaoId = text(a, QStringLiteral("tucaoId"));
    t.m_content = text(a, QStringLiteral("content"));
    t.m_updateTime = date(a, QStringLiteral("updateTime"));
    t.m_userId = text(a, QStringLiteral("userId"));
    t.m_nickName = text(a, QStringLiteral("nickName"));
    t.m_color = integer(a, QStringLiteral("color"));
    t.m_back = integer(a, QStringLiteral("back"));
    t.m_height = integer(a, QStringLiteral("height"));
    t.m_width = integer(a, QStringLiteral("width"));
    t.m_x = integer(a, QStringLiteral("x"));
    t.m_y = integer(a, QStringLiteral("y"));
    return t;
}
