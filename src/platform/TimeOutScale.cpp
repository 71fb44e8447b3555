/*
 * Multiplies a time-out in sanitizer builds by a factor read once from the environment, clamped to
 * 1..100; the factor is 1 when the value is unset or not a number. Other builds return the
 * time-out unchanged.
 */
#include "platform/TimeOutScale.h"

#include <QtGlobal>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define INKFOX_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define INKFOX_SANITIZER_BUILD 1
#endif
#endif

namespace platform {

int scaledTimeOut(int ms)
{
#ifdef INKFOX_SANITIZER_BUILD
    static const int scale = [] {
        bool ok = false;
        const int given = qEnvironmentVariableIntValue("INKFOX_SANITIZER_TIME_SCALE", &ok);
        return ok ? qBound(1, given, 100) : 1;
    }();
    return ms * scale;
#else
    return ms;
#endif
}

} // namespace platform
