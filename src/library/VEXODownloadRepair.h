#pragma once

#include <QString>
#include <QStringList>

class VEXODatabaseManager;
class VEXODownloadManager;

// A downloaded chapter the reader could not read (its page list or a page
// image does not load) is taken back to be downloaded again without losing
// what is still good:
// 1. off the main thread, every page image and comment list its row counts
//    as done is read back (a page image as the reader reads it, by the
//    page-image rule), and the page list is read;
// 2. on the main thread, under the store lock, the row is no longer
//    finished, its done lists keep only what checked out, and the comic's
//    counters are set again from its chapter rows; a page list that does
//    not read is removed, so the next download asks the site for it;
// 3. the download screens hear of it ("DownloadUpdateNotification" from the
//    engine) and offer the chapter as paused; when asked, it is queued.
// Repairs of one chapter that overlap are one repair. Main thread.
class VEXODownloadRepair {
public:
    VEXODownloadRepair() = delete;

    static void repair(VEXODownloadManager& engine, const QString& comicId, const QString& chapterId,
        bool downloadAgain);

    // The chapters the last run finished but whose files it had not synced
    // when it ended (a crash, a kill, a power cut, a close while a sync was
    // slow): off the main thread, each is checked as step 1 checks it; one
    // whose every stored item checks out is synced and keeps its finish,
    // one that lost anything is repaired as above (not queued again). Run
    // once at start, once the engine is there.
    static void checkUnsyncedChapters(VEXODownloadManager& engine);

    // What of a chapter's stored items still reads. Any thread.
    struct Checked {
        QStringList pageIds;  // done page images that check out, in their order
        QStringList tucaoIds; // done comment lists that check out, in their order
        bool pageListReads = false;
    };
    static Checked checkChapter(const QString& comicId, const QString& chapterId, const QStringList& pageIds,
        const QStringList& tucaoIds, int encryptHighId, int encryptLowId);

    // Step 2 for a checked chapter; false when the chapter has no row or the
    // store refused.
    static bool keepWhatChecksOut(VEXODatabaseManager& db, const QString& comicId, const QString& chapterId,
        const Checked& checked);
};
