#pragma once

#include "model/VEXODownloadChapterInfoDTO.h"

#include <QList>
#include <QStringList>

class VEXOAppGlobalData;
class VEXODatabaseManager;
class VEXODownloadManager;

// Deleting downloaded chapters, the one way the download screen and the
// download detail panel both do it:
// 1. the engine lets go of the chapters it has queued (so no task of theirs
//    records anything afterwards);
// 2. under the store lock, in one transaction, their rows go and the
//    comics' eight counters are set again from the chapter rows that stay
//    (so they match the rows, whatever happened before, and are never
//    below 0);
// 3. their folders go, strictly inside the comic-book folder; a chapter
//    whose ids cannot name a folder loses its row and no files.
// When the store refuses on a full disk, the folders go first (that frees
// the room the store needs) and the rows are tried once more.
// Chapters without a row are left alone. Main thread.
class VEXODownloadDeletion {
public:
    VEXODownloadDeletion() = delete;

    // The ids of the chapters whose rows were deleted. `*refused` is set when
    // the store refused: their rows stay (logged), for the caller to tell.
    static QStringList deleteChapters(VEXODatabaseManager& db, VEXODownloadManager& engine,
        const QStringList& chapterIds, bool* refused = nullptr);

    // When the page-scrambling numbers had to be drawn anew, every page
    // downloaded before would read as noise. Start-up calls this before the
    // engine runs: all chapter rows become unfinished with no page or comment
    // done (they stay in the list, to be downloaded again), the counters
    // follow, the chapters' folders go (off the main thread), and the numbers
    // in use are recorded as those of the downloads. Nothing when the numbers
    // still match. The number of chapters reset.
    static int forgetPagesOfLostScrambler(VEXODatabaseManager& db, VEXOAppGlobalData& global);
};
