// Linked into every program of the ThreadSanitizer build with the rest of
// this library (CMakeLists.txt).
//
// Memory that only Qt reads and writes, from threads of its own beside
// ours (a window's backing store, platform::touchedByQtAlone), is told to
// the sanitizer as a range whose races are not to be handled. The
// sanitizer keeps that range for the rest of the process and has no call
// that takes it back: memory of ours that later lands at the same address
// (a buffer of the backing store's size, once the window closed) would be
// watched no more. So a told range is never given to anything else: when
// the picture that holds it goes, its block is kept (a small one, which the
// sanitizer's allocator would hand out again at once) or, once freed, its
// pages are reserved with no access and no memory behind them (a large
// one, which the allocator maps and unmaps on its own). A window resized
// or closed thus gives back its memory, not its addresses.

#include "QtAloneMemory.h"

#include <QImage>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

// The sanitizer's own annotation, as in platform/ThreadHandOff.h.
extern "C" void AnnotateBenignRaceSized(
    const char* file, int line, const volatile void* memory, unsigned long size, const char* description);

namespace {

struct Told {
    const void* begin;
    unsigned long bytes;
};

std::mutex g_mutex;
std::atomic<bool> g_anyTold { false };

// Ranges told and still held by a picture. Never destroyed: pictures go
// until the process's very end.
std::vector<Told>& told()
{
    static auto* const ranges = new std::vector<Told>;
    return *ranges;
}

// Large ranges whose picture went while their pages were still mapped (an
// X11 store's shared memory, detached after its picture): reserved as soon
// as they are free.
std::vector<Told>& pending()
{
    static auto* const ranges = new std::vector<Told>;
    return *ranges;
}

// Blocks below this size come from the sanitizer allocator's size classes,
// reused as soon as they are freed; larger ones are mapped on their own.
constexpr unsigned long kMappedOnTheirOwn = 128 * 1024;

bool keptOutOfUse(const Told& told)
{
    const auto page = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<unsigned long>(told.begin);
    const unsigned long first = begin / page * page;
    const unsigned long end = (begin + told.bytes + page - 1) / page * page;
    void* reserved = mmap(reinterpret_cast<void*>(first), end - first, PROT_NONE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (reserved == MAP_FAILED)
        return false;
    if (reserved != reinterpret_cast<void*>(first)) { // a kernel without MAP_FIXED_NOREPLACE
        munmap(reserved, end - first);
        return false;
    }
    return true;
}

void reservePendingLocked()
{
    auto& ranges = pending();
    ranges.erase(std::remove_if(ranges.begin(), ranges.end(), keptOutOfUse), ranges.end());
}

} // namespace

// Called by platform::touchedByQtAlone (declared there).
extern "C" void inkfoxTellQtAlone(const void* begin, unsigned long bytes)
{
    std::lock_guard lock(g_mutex);
    reservePendingLocked();
    auto& ranges = told();
    const bool known = std::any_of(
        ranges.begin(), ranges.end(), [&](const Told& t) { return t.begin == begin && t.bytes == bytes; });
    if (known)
        return;
    AnnotateBenignRaceSized(__FILE__, __LINE__, begin, bytes, "Qt's own memory");
    ranges.push_back({ begin, bytes });
    g_anyTold.store(true, std::memory_order_release);
}

namespace tsanhandoff {

ToldGoing imageGoing(QImage* image)
{
    if (!g_anyTold.load(std::memory_order_acquire) || !image->isDetached())
        return {};
    const void* begin = image->constBits();
    if (!begin)
        return {};
    std::lock_guard lock(g_mutex);
    auto& ranges = told();
    const auto it = std::find_if(ranges.begin(), ranges.end(), [&](const Told& t) { return t.begin == begin; });
    if (it == ranges.end())
        return {};
    const Told going = *it;
    ranges.erase(it);
    if (going.bytes < kMappedOnTheirOwn) {
        // Kept: the picture's block (and its data) is never freed.
        new QImage(*image);
        return {};
    }
    return { going.begin, going.bytes };
}

void imageGone(const ToldGoing& going)
{
    if (!going.begin || keptOutOfUse({ going.begin, going.bytes }))
        return;
    std::lock_guard lock(g_mutex);
    pending().push_back({ going.begin, going.bytes });
}

} // namespace tsanhandoff
