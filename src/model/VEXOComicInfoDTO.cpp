/*
 * Parses the comic-detail reply into a full comic record and converts that record to and from its
 * JSON archive form. fromComicReply reads the scalar fields from the reply's "comic" object. It
 * reads the nested chapters and top entries from the reply's top-level "chapter_list" and "top4"
 * arrays, building each chapter through VEXOChapterInfoDTO::fromReply. toArchive and fromArchive
 * write and read the same key names, nesting both lists through the archive list helpers. Serial
 * status and read order go through zeroOrOne on both paths; accredit goes through accreditMark
 * only when read from an archive.
 */
#include "model/VEXOComicInfoDTO.h"

#include "model/VEXORecordArchive.h"
#include "model/VEXOReplyValue.h"

namespace {

// A flag that only 0 and 1 may take; any other value leaves the field at 0.
int zeroOrOne(int value)
{
    // Examples: 1 stays 1, while 2 or -1 become 0.
    return (value == 0 || value == 1) ? value : 0;
}

int accreditMark(int value)
{
    // Keeps 0, 1 and 2, the three VEXOComicAccredit values; 3 or -1 become 0.
    return (value >= 0 && value <= 2) ? value : 0;
}

} // namespace

std::optional<VEXOComicInfoDTO> VEXOComicInfoDTO::fromComicReply(const QJsonObject& reply, const QString& comicId,
                                                                 ReplyFields fields)
{
    using namespace VEXOReplyValue;
    const QJsonValue comicValue = reply.value(QStringLiteral("comic"));
    // The only failure: a missing or non-object "comic" gives no record, while every other missing
    // field falls back to the helpers' defaults.
    if (!comicValue.isObject())
        return std::nullopt;
    const QJsonObject comic = comicValue.toObject();

    VEXOComicInfoDTO info;
    // The id comes from the caller, not the reply, and the same id is given to every chapter
    // below.
    info.m_comicId = comicId;
    info.m_name = text(comic, QStringLiteral("name"));
    info.m_authorName = text(comic, QStringLiteral("author_name"));
    info.m_coverUrl = text(comic, QStringLiteral("cover"));
    info.m_oriCoverUrl = text(comic, QStringLiteral("ori"));
    // Theme and type are kept as the reply's raw "theme_ids" and "group_ids" texts, not split into
    // flags.
    info.m_theme = text(comic, QStringLiteral("theme_ids"));
    info.m_serialStatus = zeroOrOne(integer(comic, QStringLiteral("series_status")));
    info.m_readOrder = zeroOrOne(integer(comic, QStringLiteral("read_order")));
    info.m_nameFirstLetter = text(comic, QStringLiteral("first_letter"));
    info.m_comicDescription = text(comic, QStringLiteral("description"));
    info.m_clickTotal = integer(comic, QStringLiteral("click_total"));
    info.m_tucaoTotal = integer(comic, QStringLiteral("total_tucao"));
    info.m_ticketTotal = integer(comic, QStringLiteral("total_ticket"));
    info.m_is_vip = integer(comic, QStringLiteral("is_vip"));
    info.m_type = text(comic, QStringLiteral("group_ids"));
    info.m_lastUpdateChapterId = text(comic, QStringLiteral("last_update_chapter_id"));
    info.m_lastUpdateChapterName = text(comic, QStringLiteral("last_update_chapter_name"));
    info.m_lastUpdateTime = time(comic, QStringLiteral("last_update_time"));

    // The chapter list sits beside "comic" at the reply's top level, not inside the comic object.
    const QJsonArray chapters = list(reply, QStringLiteral("chapter_list"));
    info.m_chapterList.reserve(chapters.size());
    for (const QJsonValue& chapter : chapters) {
        if (chapter.isObject()) {
            // The index counts only accepted objects, so skipped elements leave no gap; for
            // example, [object, 5, object] gives indices 0 and 1.
            const int index = int(info.m_chapterList.size());
            info.m_chapterList.append(VEXOChapterInfoDTO::fromReply(chapter.toObject(), comicId, index));
        }
    }

    // With any other field choice, the comment total, thread texts and top list keep their
    // default-constructed values.
    if (fields == ReplyFields::All) {
        info.m_commentTotal = integer(comic, QStringLiteral("comment_total"));
        // A "thread" that is not an object gives both texts empty.
        const QJsonObject thread = object(comic, QStringLiteral("thread"));
        info.m_threadName = text(thread, QStringLiteral("name"));
        info.m_thread_id = text(thread, QStringLiteral("thread_id"));

        // Also read from the reply's top level; non-object entries are skipped.
        const QJsonArray tops = list(reply, QStringLiteral("top4"));
        for (const QJsonValue& top : tops) {
            if (top.isObject())
                info.m_topList.append(VEXOComicTopInfoDTO::fromReply(top.toObject()));
        }
    }
    return info;
}

// m_accredit is written too, although fromComicReply never sets it, so a record built from a reply
// archives its default.
QJsonObject VEXOComicInfoDTO::toArchive() const
{
    using namespace VEXORecordArchive;
    QJsonObject archive;
    archive.insert(QStringLiteral("comicId"), fromText(m_comicId));
    archive.insert(QStringLiteral("name"), fromText(m_name));
    archive.insert(QStringLiteral("nameFirstLetter"), fromText(m_nameFirstLetter));
    archive.insert(QStringLiteral("authorName"), fromText(m_authorName));
    archive.insert(QStringLiteral("comicDescription"), fromText(m_comicDescription));
    archive.insert(QStringLiteral("theme"), fromText(m_theme));
    archive.insert(QStringLiteral("type"), fromText(m_type));
    archive.insert(QStringLiteral("coverUrl"), fromText(m_coverUrl));
    archive.insert(QStringLiteral("oriCoverUrl"), fromText(m_oriCoverUrl));
    archive.insert(QStringLiteral("lastUpdateTime"), fromDate(m_lastUpdateTime));
    archive.insert(QStringLiteral("lastUpdateChapterId"), fromText(m_lastUpdateChapterId));
    archive.insert(QStringLiteral("lastUpdateChapterName"), fromText(m_lastUpdateChapterName));
    archive.insert(QStringLiteral("thread_id"), fromText(m_thread_id));
    archive.insert(QStringLiteral("threadName"), fromText(m_threadName));
    archive.insert(QStringLiteral("accredit"), m_accredit);
    archive.insert(QStringLiteral("readOrder"), m_readOrder);
    archive.insert(QStringLiteral("serialStatus"), m_serialStatus);
    archive.insert(QStringLiteral("ticketTotal"), m_ticketTotal);
    archive.insert(QStringLiteral("tucaoTotal"), m_tucaoTotal);
    archive.insert(QStringLiteral("clickTotal"), m_clickTotal);
    archive.insert(QStringLiteral("commentTotal"), m_commentTotal);
    archive.insert(QStringLiteral("is_vip"), m_is_vip);
    // Chapters and top entries are nested as lists of their own archive objects.
    archive.insert(QStringLiteral("chapterList"), fromList(m_chapterList));
    archive.insert(QStringLiteral("topList"), fromList(m_topList));
    return archive;
}

// Reads the same keys toArchive writes, applying the same clamps as the reply path.
VEXOComicInfoDTO VEXOComicInfoDTO::fromArchive(const QJsonObject& archive)
{
    using namespace VEXORecordArchive;
    VEXOComicInfoDTO info;
    info.m_comicId = text(archive, QStringLiteral("comicId"));
    info.m_name = text(archive, QStringLiteral("name"));
    info.m_nameFirstLetter = text(archive, QStringLiteral("nameFirstLetter"));
    info.m_authorName = text(archive, QStringLiteral("authorName"));
    info.m_comicDescription = text(archive, QStringLiteral("comicDescription"));
    info.m_theme = text(archive, QStringLiteral("theme"));
    info.m_type = text(archive, QStringLiteral("type"));
    info.m_coverUrl = text(archive, QStringLiteral("coverUrl"));
    info.m_oriCoverUrl = text(archive, QStringLiteral("oriCoverUrl"));
    info.m_lastUpdateTime = date(archive, QStringLiteral("lastUpdateTime"));
    info.m_lastUpdateChapterId = text(archive, QStringLiteral("lastUpdateChapterId"));
    info.m_lastUpdateChapterName = text(archive, QStringLiteral("lastUpdateChapterName"));
    info.m_thread_id = text(archive, QStringLiteral("thread_id"));
    info.m_threadName = text(archive, QStringLiteral("threadName"));
    // Range checks run again on load, so an archive holding an out-of-range value, such as
    // serialStatus 2, loads as 0, just as a reply would.
    info.m_accredit = accreditMark(integer(archive, QStringLiteral("accredit")));
    info.m_readOrder = zeroOrOne(integer(archive, QStringLiteral("readOrder")));
    info.m_serialStatus = zeroOrOne(integer(archive, QStringLiteral("serialStatus")));
    info.m_ticketTotal = integer(archive, QStringLiteral("ticketTotal"));
    info.m_tucaoTotal = integer(archive, QStringLiteral("tucaoTotal"));
    info.m_clickTotal = integer(archive, QStringLiteral("clickTotal"));
    info.m_commentTotal = integer(archive, QStringLiteral("commentTotal"));
    info.m_is_vip = integer(archive, QStringLiteral("is_vip"));
    // Chapters come back in stored order with their stored indices; they are not renumbered as in
    // fromComicReply.
    info.m_chapterList = list<VEXOChapterInfoDTO>(archive, QStringLiteral("chapterList"));
    info.m_topList = list<VEXOComicTopInfoDTO>(archive, QStringLiteral("topList"));
    return info;
}
