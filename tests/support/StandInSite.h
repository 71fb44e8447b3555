#pragma once

#ifdef INKFOX_HAVE_DEVSITE

#include <devsite/DevSite.h>

#include <QTemporaryDir>

namespace testsupport {

namespace detail {
// Listed first among StandInSite's bases so the data folder outlives the site.
struct StandInSiteFolder {
    QTemporaryDir folder;
};
} // namespace detail

// The in-process stand-in site with a data folder of its own. Once started,
// the app's requests go to it (INKFOX_APP_SERVER and INKFOX_PAY_SERVER); both
// variables are cleared when it goes.
class StandInSite : private detail::StandInSiteFolder, public devsite::DevSite {
public:
    StandInSite() = default;
    ~StandInSite() override;

    // Starts on a free port; errorString() tells why it did not.
    bool start(quint32 seed = 1, bool testControls = false);
    // After stop(): starts again on the port it had, with the same content,
    // as a site that was down comes back.
    bool startAgain();

private:
    quint16 m_lastPort = 0;
    quint32 m_seed = 1;
    bool m_testControls = false;
};

} // namespace testsupport

#endif
