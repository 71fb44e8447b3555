#pragma once

#include "library/VEXODownloadOperation.h"
#include "library/VEXODownloadTaskLink.h"

#include <functional>
#include <optional>

class VEXODownloadManager;

// The page-list task of a chapter, the head's or, added behind the head's
// items, the next one's: finds the chapter's pages (its
// "chapterInfo.txt", or the page-list request when the file is missing or
// empty) and which of them still lack their image or their comment list,
// and reports to the engine on the main thread.
//
// Page ids become file names and are kept in comma-joined lists, so a page
// list with an empty id, a repeated id, an id with "," or one that the file
// store refuses is a failed page list; nothing of it is written.
class VEXOGetDownloadTask : public VEXODownloadOperation {
public:
    VEXOGetDownloadTask(const VEXODownloadChapterInfoDTO& chapter, const VEXODownloadTaskSnapshot& snapshot,
        std::shared_ptr<VEXODownloadTaskLink> link, quint64 generation);

    void setTarget(VEXODownloadManager* target) { m_target = target; }
    VEXODownloadManager* target() const { return m_target; }
    quint64 generation() const { return m_generation; }
    const VEXODownloadChapterInfoDTO& downloadChapterInfoDTO() const { return m_chapter; }

    // Filled during the run.
    const QList<VEXOPageInfoDTO>& pageTaskList() const { return m_pageTaskList; }
    const QList<VEXOPageInfoDTO>& tucaoTaskList() const { return m_tucaoTaskList; }

    void main(VEXODownloadWorkerContext& worker) override;
    void mainFailed() override { reportFail(); }
    // The page-list request, sent in its turn ahead of the worker, unless
    // the chapter's page list is stored already (the worker then reads it).
    // Behind the head's images it goes out as their last one does, not
    // when a worker is done checking theirs: the line held no request
    // while it waited, and both slots stood idle at every chapter's start.
    std::optional<VEXODownloadNetwork::Prepared> preparedTransfer() const override;

    // The chapter's page list: the stored file when it holds pages, else the
    // reply of the page-list request, saved to the file (also when empty).
    // None when the request failed or the list is unusable.
    std::optional<QList<VEXOPageInfoDTO>> getPageInfo(VEXODownloadWorkerContext& worker);

    // True when every id is usable as a file name and a list entry: not
    // empty, no ",", accepted by the file store, none repeated.
    static bool hasUsablePageIds(const QList<VEXOPageInfoDTO>& pages);

    // The page-list request for `chapter`, run blocking in a transfer slot:
    // none when it failed or `isLive` turned false before it went out.
    static std::optional<QList<VEXOPageInfoDTO>> requestPageList(VEXODownloadWorkerContext& worker,
        const VEXODownloadChapterInfoDTO& chapter, const VEXODownloadTaskSnapshot& snapshot,
        const std::function<bool()>& isLive);

private:
    void reportFail();

    VEXODownloadChapterInfoDTO m_chapter;
    VEXODownloadTaskSnapshot m_snapshot;
    std::shared_ptr<VEXODownloadTaskLink> m_link;
    quint64 m_generation;
    // The page list could not be stored for lack of space.
    bool m_outOfSpace = false;
    VEXODownloadManager* m_target = nullptr;
    QList<VEXOPageInfoDTO> m_pageTaskList;
    QList<VEXOPageInfoDTO> m_tucaoTaskList;
};
