// Linked into every program of the ThreadSanitizer build with the rest of
// this library (CMakeLists.txt).
//
// Qt's implicitly shared data (texts, byte arrays, lists, maps, hashes, a
// connection's slot object, a weak pointer's count) keeps its count of
// owners in the first word of the block it allocated, and the last owner
// to drop it frees the block. Where a drop is inlined into our code the
// sanitizer sees the count's atomic decrement, which releases; where the
// last drop runs inside Qt's library (a variant, a model's row, an event
// Qt deletes) the decrement that acquires is out of its sight, and the
// free looked to it as racing every earlier owner's drop on another thread.
//
// The ordering is told where the block goes: the sanitizer calls this hook
// on every free, before it records the free, and the freeing thread takes
// what was released on the block's first word. Only releases made at that
// very address count, so a block nobody counted or locked there is not
// touched; a block of ours whose first member is an atomic or a mutex is
// freed as ordered after what was released through that member, which is
// what its owner's drop does anyway. Nothing else is hidden: a destructor
// of ours that runs on the dropping thread is watched as any code is.

#include <sanitizer/tsan_interface.h>

#include <cstddef>

// The sanitizers' allocator hooks (their runtime defines the function; the
// compiler's headers of this version do not declare it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onMalloc)(const volatile void* block, std::size_t size), void (*onFree)(const volatile void* block));

namespace {

void allocated(const volatile void*, std::size_t) { }

void freed(const volatile void* block)
{
    if (block)
        __tsan_acquire(const_cast<void*>(block));
}

[[maybe_unused]] const bool installed = __sanitizer_install_malloc_and_free_hooks(allocated, freed) != 0;

} // namespace
