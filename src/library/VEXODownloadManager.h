#pragma once

#include "library/VEXODownloadTaskLink.h"
#include "model/VEXODownloadChapterInfoDTO.h"
#include "model/VEXODownloadChapterStatus.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class VEXODownloadHeadState;
class VEXODownloadOperationQueue;

// The offline download engine: a chapter queue whose first entry, the head,
// is the one chapter being downloaded, and an operation queue that starts
// its tasks in the order they were added (the page list first, then every
// missing page image, then every missing comment list) with never more than
// two transfers at once. Tasks report back on the main thread; the engine
// then moves the queue on and posts its notifications.
//
// The queue holds copies of the callers' chapter records, matched by chapter
// id. Each start of a head gets a new generation number that its tasks and
// reports carry: reports of a chapter that was stopped (and perhaps started
// again) are ignored, and a stopped task's late work is not recorded. When
// the head's last task ends without completing or failing it (nothing could
// be recorded), the head fails, so no chapter stays "downloading".
//
// A chapter's end is off the next chapter's path, so that the two transfer
// slots never drain between chapters: the next chapter's page-list task is
// added behind the head's page images, before its comment lists (its
// request goes out as the head's last images are handed out, whether or not
// a worker is free to take its reply), and when that list is in,
// the next chapter's items follow at once, while the head's comment lists
// are still going out. The head's end is taken then, or when its last item
// is stored if that comes first: its remaining items go on, and its
// finishing row is written on the worker of its last item, which then syncs
// its files (the end never waits for the disk; see VEXODownloadHeadState).
// A chapter whose end was taken stays at the front of the queue (it shows
// downloading, the next one waiting) until it is told; the ends of chapters
// are told in queue order, so a chapter that ends while the one before it
// is still arriving waits for it (no longer counted as downloading).
//
// Everything here belongs to the main thread, except cancelAllDownload(),
// which may be called from any thread. Stops and cancels are cooperative: a
// task already running goes on to its end (a blocking transfer is cut only
// at shutdown).
class VEXODownloadManager : public QObject {
    Q_OBJECT
public:
    // The one engine of the app, made on first use (on the main thread) and
    // shut down when the application quits.
    static VEXODownloadManager* shareDownloadManagerObj();

    // The app uses shareDownloadManagerObj(); tests make their own.
    explicit VEXODownloadManager(QObject* parent = nullptr);
    ~VEXODownloadManager() override;

    void beginDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters);
    void beginDownloadChapter(const VEXODownloadChapterInfoDTO& chapter);
    void stopDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters);
    void stopDownloadChapter(const VEXODownloadChapterInfoDTO& chapter);
    // A stop of chapters whose rows and files are being deleted: what they
    // stored is not written to their rows (a row made again for one of them
    // starts from nothing).
    void forgetDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters);
    // Empties the queue and cancels every queued task. Any thread; the work
    // is done on the main thread.
    void cancelAllDownload();

    // 4 for a finished record; else 3 when the queue is empty, 1 when the
    // record is the head, 2 when it waits behind it, 3 otherwise.
    VEXODownloadChapterStatus getDownloadStatusWithDownloadChapter(const VEXODownloadChapterInfoDTO& chapter) const;
    // The same rule for a given queue (head first).
    static VEXODownloadChapterStatus downloadStatus(const QList<VEXODownloadChapterInfoDTO>& queue,
        const VEXODownloadChapterInfoDTO& chapter);

    // The chapter queue, head first.
    QList<VEXODownloadChapterInfoDTO> downloadChaperList() const { return m_queue; }

    void postDownloadCountChangeNotification();

    // Clears the queue, writes what the stopped chapters stored to their
    // rows, as a stop does, cuts every blocking transfer of the workers and
    // joins them, all within `timeoutMs`. A worker waiting for the disk (a
    // finished chapter's files being synced) is left to end by itself: the
    // next start checks that chapter. The engine does nothing afterwards.
    // Runs at application quit for the shared engine (within what is left
    // of the quit's time), and on destruction. False when a worker that was
    // not waiting for the disk, or a write, did not end in time.
    bool shutdown(int timeoutMs = 2000);

    // Tasks of the operation queue and of the row writer that wait or run
    // (of any generation).
    int operationCount() const;
    // The operation queue's worker threads running now: none until the
    // first download, none after shutdown().
    int startedWorkerCount() const;

    // The root screen's view, where the engine looks for an open comic page
    // (tag 300000) and an open download detail panel (tag 300001) before it
    // posts their notifications. Both are laid on the root view itself.
    void setRootView(QWidget* rootView) { m_rootView = rootView; }

    // Task reports (main thread).
    void getDownloadTaskFinish(const VEXODownloadTaskReport& report);
    void getDownloadTaskFail(const VEXODownloadTaskReport& report);
    void downloadPageTaskFinish(const VEXODownloadTaskReport& report);
    void downloadPageTaskFail(const VEXODownloadTaskReport& report);
    void downloadTucaoTaskFinish(const VEXODownloadTaskReport& report);
    void downloadTucaoTaskFail(const VEXODownloadTaskReport& report);
    void downloadChapterTaskFinish(const VEXODownloadTaskReport& report);
    // The head's last item is stored; its task now writes the finishing
    // row, and the next chapter may start.
    void downloadChapterItemsStored(const VEXODownloadTaskReport& report);
    // Every page and page-comment task ends with this one (after its report).
    void downloadItemTaskEnded(const VEXODownloadTaskReport& report);

    // The generation of the current start of the chapter being downloaded;
    // 0 while none is.
    quint64 headGeneration() const { return m_headGeneration; }

signals:
    // A status-bar notice ("'name'下载完成!" ...); the start-up shows it
    // through the app's notice. `failed` marks a chapter that failed or was
    // paused, which the notice shows with the failure mark, never with the
    // tick of a finished one.
    void statusBarNotice(const QString& text, bool failed);
    // The queue was paused because the disk is full (after the notice
    // above); the start-up shows it as an alert, which stays until read.
    void diskFull(const QString& text);

private:
    enum class HeadEnd { PageListFailed, Finished, PageFailed, TucaoFailed, DiskFull };

    // A chapter at the front of the queue whose end was taken but not told
    // yet: its last items arriving or its finishing row on its way (not
    // done), or done and waiting for the chapters before it to be told.
    struct Ending {
        quint64 generation = 0;
        // The items of a chapter whose finish the engine keeps wanted; null
        // for a chapter that ended otherwise.
        std::shared_ptr<VEXODownloadHeadState> state;
        bool done = false;
        HeadEnd end = HeadEnd::Finished;
        // DiskFull: the failure was a page's (the notifications' type).
        bool pageFailure = false;
    };

    // A task could not write for lack of space: every queued chapter is
    // paused where it stopped (nothing is lost; starting them again after
    // freeing space goes on from there) and the reader is told
    // "存储空间不足" rather than of a failed download. Chapters before it
    // whose last items are on their way still finish.
    void pauseForFullDisk(const VEXODownloadTaskReport& report);

    // Stops the chapters; `forget`: their rows and files are going.
    void stopChapters(const QList<VEXODownloadChapterInfoDTO>& chapters, bool forget);
    bool isHeadReport(const VEXODownloadTaskReport& report) const;
    // A report of the next chapter's early page-list task.
    bool isNextReport(const VEXODownloadTaskReport& report) const;
    // The ending of the report's start not done yet, or null.
    Ending* endingOf(const VEXODownloadTaskReport& report);
    // Index in m_queue of the chapter being downloaded (it may be past the
    // end): the chapters before it are ending.
    qsizetype workingIndex() const { return m_endings.size(); }
    // Starts the chapter after the ending ones, if any.
    void startHead();
    // Adds the next chapter's page-list task behind the head's page images
    // (once they are queued), unless it is there already.
    void startNext();
    // The next chapter's early start is no longer wanted.
    void dropNext();
    // The head's end is taken (its items go on, its finish stays wanted)
    // and the chapter after it becomes the head: the one started early, or
    // a new start.
    void takeHeadEnd();
    // A report of the next chapter's page-list task takes the head's end
    // first: from then on it is the head's report.
    void takeNextFor(const VEXODownloadTaskReport& report);
    // The chapter being downloaded ends with `end`: its work stops, the
    // next chapter starts and the ends are told as far as they can be.
    void removeHead(HeadEnd end, bool pageFailure = false);
    // Tells the done ends at the front of the queue, in order, and takes
    // them out of it.
    void tellEndings();
    void tellEnd(const Ending& ending);
    // The finishes still to come are no longer wanted (a stop, a
    // cancel, the shutdown).
    void dropEndings();
    // The ending is no longer wanted: its tasks stop, its finish is not
    // written, what it kept and did not write yet is written.
    void dropEnding(const Ending& ending);
    void stopWorkingHead();
    VEXODownloadTaskSnapshot snapshot() const;
    void postProgress(const QString& name, const VEXODownloadChapterInfoDTO& chapter, const QString& type);
    bool isComicHomePageOpen() const;
    bool isDownloadDetailOpenUnfinished() const;
    // The root view's child with the tag (300000 or 300001), or null.
    QWidget* openView(int tag) const;

    QList<VEXODownloadChapterInfoDTO> m_queue;
    std::unique_ptr<VEXODownloadOperationQueue> m_taskQueue;
    std::shared_ptr<VEXODownloadTaskLink> m_link;
    quint64 m_headGeneration = 0;
    quint64 m_lastGeneration = 0;
    // Page and page-comment tasks of the head's generation still to end.
    int m_outstanding = 0;
    bool m_itemsQueued = false;
    bool m_shutDown = false;
    QPointer<QWidget> m_rootView;
    // The scrambler's keys of the numbers they were made from.
    mutable std::shared_ptr<const VEXOPageScrambler::Keys> m_scramblerKeys;
    mutable int m_keysHighId = 0;
    mutable int m_keysLowId = 0;
    // The head's items while they download (null before its page list).
    std::shared_ptr<VEXODownloadHeadState> m_headState;
    // The generation of the chapter after the head, whose page-list task
    // was added behind the head's items (0: none).
    quint64 m_nextGeneration = 0;
    // The queue's first chapters, whose download is over, in queue order.
    QList<Ending> m_endings;
    // Writes the kept items of the head, and of the chapters whose end was
    // taken, to their rows on a thread of its own, so a write is never stuck
    // behind transfers: within the interval of the first unwritten item
    // (the timer), and when the head is stopped.
    std::unique_ptr<VEXODownloadOperationQueue> m_writer;
    QTimer m_writeTimer;
    void writeHeadItems();
    bool hasUnwrittenItems() const;
    // Queues the write of what `state` kept and has not written yet.
    void writeStored(const std::shared_ptr<VEXODownloadHeadState>& state);
    // The queue without the chapters whose end is done but not told yet
    // (they wait behind a chapter whose end is not done): the chapters
    // the reader sees downloading or waiting.
    QList<VEXODownloadChapterInfoDTO> activeQueue() const;
};
