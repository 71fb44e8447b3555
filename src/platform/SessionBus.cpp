#include "platform/SessionBus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

namespace platform {

bool SessionBus::keepFromLaunchingOne()
{
    // A bus named by the environment, even one that does not answer, is the
    // desktop's choice.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    // The place the D-Bus library looks at before it launches a bus.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress);
    return true;
}

} // namespace platform
