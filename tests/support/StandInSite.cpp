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
    m_lastPort = port();
    m_seed = seed;
    m_testControls = testControls;
    qputenv("INKFOX_APP_SERVER", appBaseUrl().toEncoded());
    qputenv("INKFOX_PAY_SERVER", payBaseUrl().toEncoded());
    return true;
}

bool StandInSite::startAgain()
{
    // A port of 0 means start() never succeeded, so there is no port to come back on.
    return m_lastPort != 0 && devsite::DevSite::start(m_lastPort, folder.path(), m_seed, m_testControls);
}

} // namespace testsupport

#endif
