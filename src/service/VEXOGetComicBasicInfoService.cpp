#include "service/VEXOGetComicBasicInfoService.h"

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
}
