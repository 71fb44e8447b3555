#pragma once

#include "library/VEXODownloadHeadState.h"
#include "library/VEXODownloadOperation.h"
#include "library/VEXODownloadTaskLink.h"
#include "model/VEXOTucao.h"
#include "service/VEXOTucaoFetch.h"
#include "store/VEXODownloadProgressStore.h"
#include "store/VEXOPageImageCheck.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

class VEXODownloadManager;
class VEXODatabaseManager;

// What the page task and the page-comment task share: one page of the head
// chapter, the head's items in memory (its page ids among them), the way
// back to the engine, and the last step (note the stored item, write the
// row when it is due, and report).
class VEXODownloadItemTask : public VEXODownloadOperation {
public:
    void setTarget(VEXODownloadManager* target) { m_target = target; }
    VEXODownloadManager* target() const { return m_target; }
    quint64 generation() const { return m_head->generation(); }
    const VEXODownloadChapterInfoDTO& downloadChapter() const { return m_chapter; }
    const VEXOPageInfoDTO& page() const { return m_page; }

    void mainFailed() override { report(false, false, false, m_lastItem); }

    // Whether a write that failed at `path` failed for lack of space: what
    // is left there is under the reserve (platform::DiskSpace).
    static bool isDiskFullAt(const QString& path);

    // Syncs a chapter's files (its page list, every page image and comment
    // list of `pageIds`) and its folder to the disk, and nothing else: waits
    // for those the file syncer is syncing, syncs the others at once.
    static bool syncChapter(const QString& comicId, const QString& chapterId, const QStringList& pageIds);

protected:
    VEXODownloadItemTask(const VEXODownloadChapterInfoDTO& chapter, const VEXOPageInfoDTO& page,
        std::shared_ptr<VEXODownloadHeadState> head, const VEXODownloadTaskSnapshot& snapshot);

    // The chapter is still the one being downloaded (not stopped since the
    // task was made).
    bool isLive() const { return m_head->isLive(); }
    // The chapter folder's path (the page-list task made the folder), or
    // empty when the ids are unusable.
    QString chapterFolder() const;

    // syncChapter for the task's chapter.
    bool syncChapterFolder() const;

    // Notes the page as done for `kind` in the head's items and writes the
    // row when that is due; reports the finish (and the chapter's
    // completion) or the failure. An item stored after its chapter was
    // stopped is written here and reported to the screens. The item that
    // completes the chapter first tells the engine that every item is
    // stored, so that the next chapter starts while this one ends; then it
    // writes the finishing row at once and reports, and only then syncs the
    // chapter's files (syncFinishedChapter).
    void recordAndReport(VEXODownloadWorkerContext& worker, VEXODownloadProgressStore::ItemKind kind);
    // The chapter this task finished: its files to the disk, then its mark
    // of a chapter finished before that away.
    void syncFinishedChapter(VEXODownloadWorkerContext& worker);
    void report(bool success, bool completesChapter, bool outOfSpace = false, bool lastItem = false);

    VEXODownloadChapterInfoDTO m_chapter;
    VEXOPageInfoDTO m_page;
    // The head's items, and with them the start of the head the task
    // belongs to.
    std::shared_ptr<VEXODownloadHeadState> m_head;
    VEXODownloadTaskSnapshot m_snapshot;
    VEXODownloadManager* m_target = nullptr;
    // This task stored the chapter's last item: its report ends the chapter.
    bool m_lastItem = false;

    // The engine's answers to this kind of item: its finish and its failure.
    using ReportHandler = void (VEXODownloadManager::*)(const VEXODownloadTaskReport&);

private:
    virtual ReportHandler finishHandler() const = 0;
    virtual ReportHandler failHandler() const = 0;
};

// The page task: fetches one page image (three attempts), scrambles it for
// this install and stores it as "<page id>.png" in the chapter folder.
// An attempt counts only with a 2xx reply whose bytes are a whole image.
class VEXODownloadPageTask : public VEXODownloadItemTask {
public:
    VEXODownloadPageTask(const VEXODownloadChapterInfoDTO& chapter, const VEXOPageInfoDTO& page,
        std::shared_ptr<VEXODownloadHeadState> head, const VEXODownloadTaskSnapshot& snapshot);

    void main(VEXODownloadWorkerContext& worker) override;
    // The image's request, sent ahead of the worker.
    std::optional<VEXODownloadNetwork::Prepared> preparedTransfer() const override;

    static constexpr int kAttempts = 3;
    // Larger replies are not page images.
    static constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;

    // The page's bytes, or none after the attempts failed. Each attempt
    // holds a transfer slot for its transfer only, not for the check.
    std::optional<QByteArray> fetchImage(VEXODownloadWorkerContext& worker) const;

    // The shared page-image check (VEXOPageImageCheck): JPEG pages by
    // libjpeg-turbo, PNG pages by their structure (chunk CRCs, IEND last),
    // WebP by the image reader. Any thread.
    static bool isWholeImage(const QByteArray& bytes) { return VEXOPageImageCheck::isWholeImage(bytes); }

    // Writes `first` and then `rest` as `file`, whole or not at all (a part
    // file renamed into place), and hands it to the file syncer without
    // waiting for its sync.
    static bool writeWhole(const QString& file, QByteArrayView first, QByteArrayView rest = {});

private:
    // The request of one attempt at the page's image.
    static platform::HttpRequest imageRequest(const QString& url);

    ReportHandler finishHandler() const override;
    ReportHandler failHandler() const override;
};

// The page-comment task: fetches one page's comments (up to three runs of
// the page-comment request, 100 comments) and stores them as
// "<page id>.txt" in the chapter folder.
class VEXODownloadTucaoTask : public VEXODownloadItemTask {
public:
    VEXODownloadTucaoTask(const VEXODownloadChapterInfoDTO& chapter, const VEXOPageInfoDTO& page,
        std::shared_ptr<VEXODownloadHeadState> head, const VEXODownloadTaskSnapshot& snapshot);

    void main(VEXODownloadWorkerContext& worker) override;
    // The first run of the comment request, sent ahead of the worker.
    std::optional<VEXODownloadNetwork::Prepared> preparedTransfer() const override;

    static constexpr int kRuns = VEXOTucaoFetch::kSends;
    static constexpr int kPageSize = 100;

private:
    ReportHandler finishHandler() const override;
    ReportHandler failHandler() const override;
};
