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
#include <functional>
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
    // The calls wait in one list, and the engine's thread is woken for the
    // first of them only: the calls that come before it runs are handled in
    // the same turn. Each wake of the main thread for one stored item cost
    // it an event and a pass of its loop, a few hundred a second at full
    // speed, on the cores the downloads need. The call objects are made
    // here, on the worker, and handed over under the list's lock; the
    // worker keeps no reference to what it posts.
    template <typename Fn>
    void post(Fn&& fn)
    {
        std::lock_guard lock(m_mutex);
        if (!m_engine)
            return;
        m_calls.emplace_back(std::forward<Fn>(fn));
        if (m_calls.size() == 1) {
            // The link lives as long as the engine (which holds it), and a
            // call queued to the engine goes with it. The hand-off of the
            // call object (Qt's event queue lock) is inside Qt, invisible
            // to ThreadSanitizer, and is told to it (handedOff).
            QMetaObject::invokeMethod(m_engine, platform::handedOff([this] { runCalls(); }), Qt::QueuedConnection);
        }
    }

    // Calls posted before the cut are still handled (the engine is there);
    // none is taken after it.
    void cut()
    {
        std::lock_guard lock(m_mutex);
        m_engine = nullptr;
        dropAllLive();
    }

private:
    // Engine's thread: the calls posted so far, in order (a call may post
    // more, which wait for the next turn).
    void runCalls()
    {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(m_mutex);
            calls.swap(m_calls);
        }
        for (const std::function<void()>& call : calls)
            call();
    }

    mutable std::mutex m_liveMutex;
    std::vector<quint64> m_live;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_calls;
    QObject* m_engine;
};
