// Linked into every program of the AddressSanitizer build (CMakeLists.txt).
//
// GCC links UndefinedBehaviorSanitizer as a runtime of its own beside
// AddressSanitizer's. Beside it, UndefinedBehaviorSanitizer reads no
// log_path: its reports go to the program's standard error, where a suite
// that runs the app as a child, or the end-to-end road, never shows them
// to the run's reader. This gives it the log_path of UBSAN_OPTIONS when
// the program starts, so its reports land in the logs
// scripts/lsan-reports reads, with AddressSanitizer's.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

std::string logPathOption(const char* options)
{
    const std::string all(options ? options : "");
    const std::string key = "log_path=";
    std::string path;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find(':', at);
        if (end == std::string::npos)
            end = all.size();
        if (all.compare(at, key.size(), key) == 0)
            path = all.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return path;
}

__attribute__((constructor)) void sendUndefinedBehaviourToTheLog()
{
    const std::string path = logPathOption(std::getenv("UBSAN_OPTIONS"));
    if (path.empty())
        return;
    void* runtime = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!runtime)
        return;
    // The runtime's own copy of the setter: the one the program would find
    // first by name is AddressSanitizer's.
    using SetReportPath = void (*)(const char*);
    if (auto set = reinterpret_cast<SetReportPath>(dlsym(runtime, "__sanitizer_set_report_path")))
        set(path.c_str());
}

} // namespace
