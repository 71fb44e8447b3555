// A module with thread-local storage of its own: loaded at run time, each
// thread that touches it gets a block of dynamic thread-local storage
// (tst_leakcheckatexit). Each copy is built with another PROBE_SIZE.
#include <cstdlib>

namespace {

thread_local char block[PROBE_SIZE];
// A block only this thread's storage points to.
thread_local void* held = nullptr;

} // namespace

extern "C" __attribute__((visibility("default"))) char* inkfox_tls_probe_touch()
{
    block[0] = 1;
    if (!held)
        held = std::malloc(4000);
    return block;
}
