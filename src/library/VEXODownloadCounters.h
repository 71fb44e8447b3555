#pragma once

#include "model/VEXODownloadChapterInfoDTO.h"
#include "model/VEXODownloadComicInfoDTO.h"

#include <QList>

// A comic's eight download counters as its chapter rows give them: the
// finished chapters, their pages and kilobytes; the unfinished chapters,
// their pages and kilobytes, and the page images and comment lists they
// have stored. Values below 0 in a row count as 0.
class VEXODownloadCounters {
public:
    VEXODownloadCounters() = delete;

    // `comic` with its counters replaced by those of `chapters`.
    static VEXODownloadComicInfoDTO fromChapters(VEXODownloadComicInfoDTO comic,
        const QList<VEXODownloadChapterInfoDTO>& chapters);

    // A total taken wide, as the int counters hold it: chapters with the
    // server's huge counts add up to the largest int, never round to a
    // negative total.
    static int saturated(qint64 total);
};
