#pragma once

#include "model/VEXODownloadChapterInfoDTO.h"
#include "model/VEXODownloadChapterStatus.h"

#include <QList>

// What the screens that queue chapters (the comic page) ask of the offline
// download engine, which lives beside them: queue and stop stored chapter
// records and read a record's download state. Start-up registers the
// engine; without one nothing is queued and every record reads as paused
// or finished. Main thread.
class VEXODownloadEngine {
public:
    virtual ~VEXODownloadEngine() = default;

    // Appends the records to the chapter queue in order and starts the head
    // when the queue was empty.
    virtual void beginDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters) = 0;
    // Takes the records' chapters out of the queue.
    virtual void stopDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters) = 0;
    // 4 finished, 1 the queue's head, 2 waiting behind it, 3 otherwise.
    virtual VEXODownloadChapterStatus getDownloadStatusWithDownloadChapter(
        const VEXODownloadChapterInfoDTO& chapter) const
        = 0;

    // A downloaded chapter the reader found damaged (its page list or a page
    // image does not read): it is no longer counted as finished, keeping
    // the pages and comment lists that still check out, so the download
    // screens offer it again; with `downloadAgain` it is queued as well.
    // The files are checked off the main thread.
    virtual void repairDamagedChapter(const QString& comicId, const QString& chapterId, bool downloadAgain)
    {
        Q_UNUSED(comicId);
        Q_UNUSED(chapterId);
        Q_UNUSED(downloadAgain);
    }

    void beginDownloadChapter(const VEXODownloadChapterInfoDTO& chapter) { beginDownloadChapterList({ chapter }); }
    void stopDownloadChapter(const VEXODownloadChapterInfoDTO& chapter) { stopDownloadChapterList({ chapter }); }

    // The registered engine, null when none is.
    static VEXODownloadEngine* shared();
    static void setShared(VEXODownloadEngine* engine);
};
