#pragma once

#include "model/VEXODownloadChapterInfoDTO.h"
#include "model/VEXOPageInfoDTO.h"
#include "model/VEXOPageScrambler.h"
#include "platform/ThreadHandOff.h"
#include "service/VEXOHttpBaseWebService.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

// What a download task needs besides its chapter and page, copied on the
// main thread when the engine makes the task: workers never read the shared
// user, app status or configuration, which the main thread may change.
struct VEXODownloadTaskSnapshot {
    QString databasePath;
    // Base URL, login key, version and device id of the requests.
    VEXOHttpBaseWebService::CommonItems commonItems;
    // The scrambler's keys of the install's scrambler numbers, made once
    // for every page.
    std::shared_ptr<const VEXOPageScrambler::Keys> scramblerKeys;
};

// One task's report to the engine. Every report names the head generation
// the task was made for, so that the engine can drop reports of a chapter
// that was stopped (and perhaps started again) meanwhile.
struct VEXODownloadTaskReport {
    quint64 generation = 0;
    VEXODownloadChapterInfoDTO chapter;
    // Page and page-comment tasks: their page.
    VEXOPageInfoDTO page;
    // Page-list task: the pages whose image, and whose comment list, are
    // still to fetch, in page order.
    QList<VEXOPageInfoDTO> pageTaskList;
    QList<VEXOPageInfoDTO> tucaoTaskList;
    // The ids of the chapter's page list (what completes the chapter).
    QStringList pageIds;
    // The task's item completed the chapter (or found it finished).
    bool completesChapter = false;
    // The report of the item stored last, which made the chapter durable
    // and wrote its finishing row (or failed to): it ends the chapter.
    bool lastItem = false;
    // A failure because the disk is full: the engine pauses the whole queue
    // rather than going on to the next chapter.
    bool outOfSpace = false;
};

// The shared line between the engine (main thread) and its tasks (workers):
// the generations whose tasks may still work, and the way back to the
// engine. A generation is one start of one chapter; more than one is live
// at a time when a chapter's last items are still on their way while the
// next chapter's page list and items are already asked for. The engine cuts
// the line before it goes away, so a task that ends late never reaches a
// destroyed engine.
class VEXODownloadTaskLink {
public:
    explicit VEXODownloadTaskLink(QObject* engine)
        : m_engine(engine)
    {
    }

    bool isLive(quint64 generation) const
    {
        std::lock_guard lock(m_liveMutex);
        return generation != 0 && std::find(m_live.cbegin(), m_live.cend(), generation) != m_live.cend();
    }
    void addLive(quint64 generation)
    {
        std::lock_guard lock(m_liveMutex);
        if (generation != 0 && std::find(m_live.cbegin(), m_live.cend(), generation) == m_live.cend())
            m_live.push_back(generation);
    }
    // The generation's tasks stop at their next look and record nothing.
    void dropLive(quint64 generation)
    {
        std::lock_guard lock(m_liveMutex);
        m_live.erase(std::remove(m_live.begin(), m_live.end(), generation), m_live.end());
    }
    void dropAllLive()
    {
        std::lock_guard lock(m_liveMutex);
        m_live.clear();
    }

    // Queues `fn` to run on the engine's (main) thread without waiting;
    // dropped once the line is cut. Calls are handled in the order they
    // were sent.
    //
    // The call object is made here, on the worker, and run later on the
    // engine's thread; the hand-off (Qt's event queue lock) is inside Qt,
    // invisible to ThreadSanitizer, and is told to it (handedOff). The
    // worker keeps no reference to what it posts.
    template <typename Fn>
    void post(Fn&& fn)
    {
        std::lock_guard lock(m_mutex);
        if (m_engine)
            QMetaObject::invokeMethod(m_engine, platform::handedOff(std::forward<Fn>(fn)), Qt::QueuedConnection);
    }

    void cut()
    {
        std::lock_guard lock(m_mutex);
        m_engine = nullptr;
        dropAllLive();
    }

private:
    mutable std::mutex m_liveMutex;
    std::vector<quint64> m_live;
    std::mutex m_mutex;
    QObject* m_engine;
};
