/*
 * Requests one chapter's page list, optionally in WebP form, and keeps the parsed reply for the
 * page-list reader.
 */
#include "service/VEXOGetChapterInfoService.h"

QString VEXOGetChapterInfoService::path() const
{
    return QStringLiteral("ios/pad/chapter_127.php");
}

QVariantMap VEXOGetChapterInfoService::parameter() const
{
    return {
        { QStringLiteral("chapter_id"), m_chapterId },
        { QStringLiteral("webp"), m_isWebp ? QStringLiteral("1") : QStringLiteral("0") },
    };
}

void VEXOGetChapterInfoService::parseResponseString(const QString& text)
{
    m_chapterData = jsonObjectFromText(text);
    expectObjectReply(m_chapterData, QStringLiteral("data"));
}
