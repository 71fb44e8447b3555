#pragma once

// Holds the app's disk writer (platform::DiskWriter::shared()) busy, as a
// slow disk does, until release() or the end of the hold's life: what is
// asked of the writer meanwhile waits its turn, and its answers wait with
// it. The writer goes on by itself after `limitMs` at the latest, so that
// code which waits for the writer on the main thread ends (late) instead of
// hanging the suite.

#include "platform/DiskWriter.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace testsupport {

class WriterHold {
public:
    explicit WriterHold(int limitMs = 5000)
        : m_go(std::make_shared<std::atomic<bool>>(false))
    {
        platform::DiskWriter::shared().run([go = m_go, limitMs] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
            while (!*go && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return true;
        });
    }
    ~WriterHold() { release(); }
    WriterHold(const WriterHold&) = delete;
    WriterHold& operator=(const WriterHold&) = delete;

    void release() { *m_go = true; }

private:
    std::shared_ptr<std::atomic<bool>> m_go;
};

} // namespace testsupport
