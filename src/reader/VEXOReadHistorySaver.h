#pragma once

#include "model/VEXOBookShelf.h"
#include "model/VEXOChapterInfoDTO.h"
#include "model/VEXOComicInfoDTO.h"
#include "model/VEXOPageInfoDTO.h"

#include <optional>

class VEXODatabaseManager;

// What the reading screen keeps of a reading when it is left: the comic's
// read history and the recent reads (at most 30), and the shelf entry's
// latest-read chapter. Main thread.
class VEXOReadHistorySaver {
public:
    VEXOReadHistorySaver() = delete;

    static constexpr int kMaxRecentReads = 30;

    // Upserts the comic's read history row and its recent-read row; a new
    // recent read pushes the oldest out when 30 or more are stored. False
    // when any of it could not be stored (what was not stays as stored).
    static bool saveReadHistoryInfo(VEXODatabaseManager& db, const VEXOComicInfoDTO& comic,
        const VEXOChapterInfoDTO& chapter, const VEXOPageInfoDTO& page);

    // The shelf entry after reading the chapter: the latest-read chapter
    // moves only forward (by the integer value of the ids, as the shelf
    // compares them), and reading the comic's last chapter clears the
    // not-read and update marks.
    static VEXOBookShelf updatedShelfEntry(VEXOBookShelf entry, const QString& chapterId,
        const QString& chapterName, const std::optional<VEXOComicInfoDTO>& comic);
};
