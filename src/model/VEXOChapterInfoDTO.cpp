/*
 * Builds chapter records from an element of a comic-detail reply and converts them to and from
 * their JSON archive form. fromReply reads reply keys through VEXOReplyValue, while the archive
 * pair uses VEXORecordArchive and its own key names, such as imageCount in place of the reply's
 * image_total. toArchive and fromArchive handle the same eleven fields, so a field added to the
 * class must be added to both.
 */
#include "model/VEXOChapterInfoDTO.h"

#include "model/VEXORecordArchive.h"
#include "model/VEXOReplyValue.h"

#include <algorithm>

VEXOChapterInfoDTO VEXOChapterInfoDTO::fromReply(const QJsonObject& item, const QString& comicId, int index)
{
    using namespace VEXOReplyValue;
    VEXOChapterInfoDTO chapter;
    chapter.m_comicId = comicId;
    chapter.m_chapterId = text(item, QStringLiteral("chapter_id"));
    chapter.m_name = text(item, QStringLiteral("name"));
    chapter.m_imageCount = integer(item, QStringLiteral("image_total"));
    chapter.m_imageSize = integer(item, QStringLiteral("size"));
    // The position is the caller's count, not a reply field, so it depends on which list elements
    // the caller accepted.
    chapter.m_index = index;
    chapter.m_buyed = integer(item, QStringLiteral("buyed"));
    chapter.m_type = integer(item, QStringLiteral("type"));
    chapter.m_is_view = integer(item, QStringLiteral("is_view"));
    chapter.m_price = integer(item, QStringLiteral("price"));
    const qint32 passTime = integer(item, QStringLiteral("pass_time"));
    const qint32 releaseTime = integer(item, QStringLiteral("release_time"));
    // The later of the two numbers becomes the release time; for example, pass_time missing (0)
    // and release_time 1000 give max 1000, converted from those seconds.
    chapter.m_pass_time = dateFromSeconds(std::max(passTime, releaseTime));
    return chapter;
}

// Keys here must match fromArchive's exactly; "pass_time" and "is_view" keep the reply's snake
// case while the others are camel case.
QJsonObject VEXOChapterInfoDTO::toArchive() const
{
    using namespace VEXORecordArchive;
    QJsonObject archive;
    archive.insert(QStringLiteral("comicId"), fromText(m_comicId));
    archive.insert(QStringLiteral("chapterId"), fromText(m_chapterId));
    archive.insert(QStringLiteral("name"), fromText(m_name));
    archive.insert(QStringLiteral("pass_time"), fromDate(m_pass_time));
    archive.insert(QStringLiteral("imageCount"), m_imageCount);
    archive.insert(QStringLiteral("imageSize"), m_imageSize);
    archive.insert(QStringLiteral("index"), m_index);
    archive.insert(QStringLiteral("buyed"), m_buyed);
    archive.insert(QStringLiteral("type"), m_type);
    archive.insert(QStringLiteral("is_view"), m_is_view);
    archive.insert(QStringLiteral("price"), m_price);
    return archive;
}

// Reads back the eleven keys toArchive writes; the index is restored as stored, not recounted.
VEXOChapterInfoDTO VEXOChapterInfoDTO::fromArchive(const QJsonObject& archive)
{
    using namespace VEXORecordArchive;
    VEXOChapterInfoDTO chapter;
    chapter.m_comicId = text(archive, QStringLiteral("comicId"));
    chapter.m_chapterId = text(archive, QStringLiteral("chapterId"));
    chapter.m_name = text(archive, QStringLiteral("name"));
    chapter.m_pass_time = date(archive, QStringLiteral("pass_time"));
    chapter.m_imageCount = integer(archive, QStringLiteral("imageCount"));
    chapter.m_imageSize = integer(archive, QStringLiteral("imageSize"));
    chapter.m_index = integer(archive, QStringLiteral("index"));
    chapter.m_buyed = integer(archive, QStringLiteral("buyed"));
    chapter.m_type = integer(archive, QStringLiteral("type"));
    chapter.m_is_view = integer(archive, QStringLiteral("is_view"));
    chapter.m_price = integer(archive, QStringLiteral("price"));
    return chapter;
}
