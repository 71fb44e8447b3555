#pragma once

#ifdef INKFOX_HAVE_DEVSITE

#include "common/VEXOUtility.h"
#include "platform/ReachabilityProbe.h"
#include "service/NetworkReachability.h"
#include "support/TestWaits.h"
#include "support/StandInSite.h"

#include <QTest>
#include <QUrl>

namespace testsupport {

// Whether the app's last look at its server found nothing there. Only the
// remembered answer is read: asking the app (isExistenceNetwork) would send
// it to look again.
inline bool appBelievesTheSiteAway()
{
    const QUrl server = NetworkReachability::defaultMonitorUrl();
    const std::optional<quint32> flags
        = platform::ReachabilityProbe::lastKnownFlags(server.host(), NetworkReachability::portOf(server));
    return flags && NetworkReachability::networkStatusForFlags(*flags) == NetworkReachability::NotReachable;
}

// The site goes away until the app has seen it, then comes back on its port
// with the same content. The app has not looked again since (its monitor
// looks every 20 s), so it still believes there is no network: the moment a
// person finds just after the network returns. The empty text when it went
// so, else what went wrong.
inline QString takeTheSiteAwayAndBack(StandInSite& site)
{
    site.stop();
    if (!QTest::qWaitFor([] { return !VEXOUtility::isExistenceNetwork(); }, testsupport::waitMs(10000)))
        return QStringLiteral("the app never saw the site go");
    // Each question also sets off a look in the background: the last one
    // ends (refused) while the site is still down.
    QTest::qWait(300);
    if (!appBelievesTheSiteAway())
        return QStringLiteral("the app does not remember the site as away");
    if (!site.startAgain())
        return QStringLiteral("the site did not come back: ") + site.errorString();
    if (!appBelievesTheSiteAway())
        return QStringLiteral("the app looked again before the tap");
    return {};
}

} // namespace testsupport

#endif
