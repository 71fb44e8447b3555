/*
 * Builds chapter rows for the chapter list and download panel from the comic record's chapters,
 * and orders them by chapter index. fromChapterInfo copies the chapter's fields and leaves status
 * and percent at their defaults. sortedByChapterIndex orders a copy through chapterIndexCompare.
 */
#include "model/VEXODownloadChapterDTO.h"

#include "model/VEXOChapterInfoDTO.h"

#include <algorithm>

VEXODownloadChapterDTO VEXODownloadChapterDTO::fromChapterInfo(const VEXOChapterInfoDTO& chapter)
{
    VEXODownloadChapterDTO row;
    row.m_chapterId = chapter.chapterId();
    row.m_name = chapter.name();
    row.m_pass_time = chapter.pass_time();
    // The chapter's image count and size become the row's download totals.
    row.m_downloadImageCount = chapter.imageCount();
    row.m_downloadImageSize = chapter.imageSize();
    row.m_chapterIndex = chapter.index();
    row.m_buyed = chapter.buyed();
    row.m_type = chapter.type();
    row.m_is_view = chapter.is_view();
    row.m_price = chapter.price();
    return row;
}

int VEXODownloadChapterDTO::chapterIndexCompare(const VEXODownloadChapterDTO& other) const
{
    if (m_chapterIndex < other.m_chapterIndex)
        return -1;
    return m_chapterIndex > other.m_chapterIndex ? 1 : 0;
}

QList<VEXODownloadChapterDTO> VEXODownloadChapterDTO::sortedByChapterIndex(QList<VEXODownloadChapterDTO> rows,
                                                                           bool ascending)
{
    // For indexes 2, 0, 1 the comparator gives 0, 1, 2 ascending and 2, 1, 0 descending.
    // stable_sort needs a strict less-than, so equal indexes must return false here.
    std::stable_sort(rows.begin(), rows.end(),
                     [ascending](const VEXODownloadChapterDTO& a, const VEXODownloadChapterDTO& b) {
                         const int order = a.chapterIndexCompare(b);
                         return ascending ? order < 0 : order > 0;
                     });
    return rows;
}
