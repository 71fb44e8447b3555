#include "service/VEXOGetComicBasicInfoService.h"

#include "model/VEXOReplyValue.h"

#include <QJsonArray>

QString VEXOGetComicBasicInfoService::path() const
{
    return QStringLiteral("ios/pad/comic_127.php");
}

QVariantMap VEXOGetComicBasicInfoService::parameter() const
{
    return { { QStringLiteral("comic_id"), m_comicId } };
}

void VEXOGetComicBasicInfoService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
    // A comic record is usable only with its comic and its chapter list.
    expectObjectReply(m_data, QStringLiteral("chapter_list"));
    if (m_data && !m_data->value(QStringLiteral("comic")).isObject())
        markReplyUnusable();
    else if (m_data && !isWholeRecord(*m_data))
        markReplyUnusable();
}

bool VEXOGetComicBasicInfoService::isWholeRecord(const QJsonObject& reply) const
{
    // A record of empty fields names no comic: shown, it would be a comic
    // without a title whose nameless chapters offer to be read and
    // downloaded under no id.
    if (m_comicId.isEmpty())
        return false;
    const QJsonObject comic = VEXOReplyValue::object(reply, QStringLiteral("comic"));
    if (VEXOReplyValue::text(comic, QStringLiteral("name")).isEmpty())
        return false;
    for (const QJsonValue& chapter : VEXOReplyValue::list(reply, QStringLiteral("chapter_list"))) {
        if (VEXOReplyValue::text(chapter.toObject(), QStringLiteral("chapter_id")).isEmpty())
            return false;
    }
    return true;
}
