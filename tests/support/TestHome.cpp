#include "support/TestHome.h"

#include "platform/UserDefaults.h"

#include <QtGlobal>

namespace testsupport {

TestHome::TestHome()
{
    m_hadPrevious = qEnvironmentVariableIsSet("INKFOX_HOME");
    m_previous = qgetenv("INKFOX_HOME");
    qputenv("INKFOX_HOME", m_dir.path().toLocal8Bit());
}

TestHome::~TestHome()
{
    // The settings still on their way are written before the folder goes,
    // and do not make it again.
    platform::UserDefaults::standard().flush();
    if (m_hadPrevious)
        qputenv("INKFOX_HOME", m_previous);
    else
        qunsetenv("INKFOX_HOME");
}

} // namespace testsupport
