/*
 * Converts one top-page preview between its "top4" reply element and its archive object. fromReply
 * reads the server's snake_case keys, while toArchive and fromArchive use their own camelCase
 * keys, so those two must change together.
 */
#include "model/VEXOComicTopInfoDTO.h"

#include "model/VEXORecordArchive.h"
#include "model/VEXOReplyValue.h"

VEXOComicTopInfoDTO VEXOComicTopInfoDTO::fromReply(const QJsonObject& item)
{
    VEXOComicTopInfoDTO top;
    // The comic id is read from the element itself, and "location" fills urlLocation.
    top.m_comicId = VEXOReplyValue::text(item, QStringLiteral("comic_id"));
    top.m_chapterId = VEXOReplyValue::text(item, QStringLiteral("chapter_id"));
    top.m_urlLocation = VEXOReplyValue::text(item, QStringLiteral("location"));
    return top;
}

QJsonObject VEXOComicTopInfoDTO::toArchive() const
{
    using namespace VEXORecordArchive;
    QJsonObject archive;
    archive.insert(QStringLiteral("comicId"), fromText(m_comicId));
    archive.insert(QStringLiteral("chapterId"), fromText(m_chapterId));
    archive.insert(QStringLiteral("urlLocation"), fromText(m_urlLocation));
    return archive;
}

VEXOComicTopInfoDTO VEXOComicTopInfoDTO::fromArchive(const QJsonObject& archive)
{
    VEXOComicTopInfoDTO top;
    // Reads the keys that toArchive writes, so a key renamed in one must be renamed in the other.
    top.m_comicId = VEXORecordArchive::text(archive, QStringLiteral("comicId"));
    top.m_chapterId = VEXORecordArchive::text(archive, QStringLiteral("chapterId"));
    top.m_urlLocation = VEXORecordArchive::text(archive, QStringLiteral("urlLocation"));
    return top;
}
