#include "StandInSite.h"

#ifdef INKFOX_HAVE_DEVSITE

namespace testsupport {

StandInSite::~StandInSite()
{
    qunsetenv("INKFOX_APP_SERVER");
    qunsetenv("INKFOX_PAY_SERVER");
}

bool StandInSite::start(quint32 seed, bool testControls)
{
    if (!devsite::DevSite::start(0, folder.path(), seed, testControls))
        return false;
    qputenv("INKFOX_APP_SERVER", appBaseUrl().toEncoded());
    qputenv("INKFOX_PAY_SERVER", payBaseUrl().toEncoded());
    return true;
}

} // namespace testsupport

#endif
