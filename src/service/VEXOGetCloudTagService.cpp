/*
 * Fetches the search screen's hot keywords and turns each reply item into a tag record holding its
 * text and its search count.
 */
#include "service/VEXOGetCloudTagService.h"

#include "model/VEXOReplyValue.h"

#include <QJsonArray>

QString VEXOGetCloudTagService::path() const
{
    return QStringLiteral("ios/pad/hot_keywords.php");
}

QVariantMap VEXOGetCloudTagService::parameter() const
{
    return { { QStringLiteral("num"), m_num } };
}

void VEXOGetCloudTagService::parseResponseString(const QString& text)
{
    // Emptied first, so a reply that is not an object leaves an empty list rather than the
    // previous one.
    m_tagList.clear();
    const std::optional<QJsonObject> parsed = jsonObjectFromText(text);
    expectObjectReply(parsed, QStringLiteral("data"));
    const QJsonObject reply = parsed.value_or(QJsonObject());
    for (const QJsonValue& value : VEXOReplyValue::list(reply, QStringLiteral("data"))) {
        const QJsonObject item = VEXOReplyValue::object(value);
        VEXOCloudTagDTO tag;
        // A count: a number reads as its digits, like a numeric text.
        const QJsonValue num = item.value(QStringLiteral("search_num"));
        // Going through a 64-bit integer keeps a count such as 1234567 as "1234567" instead of an
        // exponent form like "1.23457e+06".
        tag.setCloudNum(num.isDouble() ? QString::number(VEXOReplyValue::integer64(num)) : VEXOReplyValue::text(num));
        tag.setCloudTag(VEXOReplyValue::text(item, QStringLiteral("tag")));
        m_tagList.append(tag);
    }
}
