/*
 * Copies a full comic record's like-named fields into the light record and adds the caller's shelf
 * flag; name becomes comicName.
 */
#include "model/VEXOComicDTO.h"

#include "model/VEXOComicInfoDTO.h"

VEXOComicDTO VEXOComicDTO::fromComicInfo(const VEXOComicInfoDTO& info, bool isInBookshelf, bool copyThread)
{
    VEXOComicDTO comic;
    comic.m_comicId = info.comicId();
    comic.m_comicName = info.name();
    comic.m_authorName = info.authorName();
    comic.m_comicDescription = info.comicDescription();
    comic.m_theme = info.theme();
    comic.m_type = info.type();
    comic.m_isInBookshelf = isInBookshelf;
    comic.m_serialStatus = info.serialStatus();
    comic.m_coverUrl = info.coverUrl();
    comic.m_oriCoverUrl = info.oriCoverUrl();
    comic.m_clickTotal = info.clickTotal();
    comic.m_tucaoTotal = info.tucaoTotal();
    comic.m_ticketTotal = info.ticketTotal();
    comic.m_is_vip = info.is_vip();
    // When copyThread is false, threadName and thread_id keep the empty texts of the
    // default-constructed record.
    if (copyThread) {
        comic.m_threadName = info.threadName();
        comic.m_thread_id = info.thread_id();
    }
    return comic;
}
