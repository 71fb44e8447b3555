/*
 * Posts the older-style chapter purchase, turning the chapter-id list into compact JSON text, and
 * keeps the parsed reply.
 */
#include "service/VEXOComicBuy_ChapterService.h"

#include <QJsonArray>
#include <QJsonDocument>

QString VEXOComicBuy_ChapterService::path() const
{
    return QStringLiteral("ios/pad/buy_chapter.php");
}

QVariantMap VEXOComicBuy_ChapterService::parameter() const
{
    // Each id becomes a JSON string, so {"12","13"} is sent as ["12","13"]; an empty list is sent
    // as [].
    const QByteArray chapters =
        QJsonDocument(QJsonArray::fromStringList(m_chapterIdArray)).toJson(QJsonDocument::Compact);
    return {
        { QStringLiteral("comic_id"), m_comicId },
        { QStringLiteral("chapter"), QString::fromUtf8(chapters) },
    };
}

void VEXOComicBuy_ChapterService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
}
