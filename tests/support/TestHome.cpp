#include "support/TestHome.h"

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
    if (m_hadPrevious)
        qputenv("INKFOX_HOME", m_previous);
    else
        qunsetenv("INKFOX_HOME");
}

} // namespace testsupport
