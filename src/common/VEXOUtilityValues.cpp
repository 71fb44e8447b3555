// VEXOUtility: disk and folder sizes, identifiers, escapers, null helpers,
// checks and the network probe.

#include "common/VEXOUtility.h"

#include "platform/DiskSpace.h"
#include "platform/HttpRequest.h"
#include "platform/MainThread.h"
#include "platform/ReachabilityProbe.h"
#include "platform/TimeOutScale.h"
#include "service/NetworkReachability.h"
#include "service/Reachability.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUrl>
#include <QUuid>

namespace {

// The longest the main thread waits for a network answer, once, before the
// monitor knows anything.
constexpr int kMainThreadProbeMs = 100;

// The file system of the app's home folder (of its nearest existing parent
// while the folder is not made yet).
QStorageInfo homeStorage()
{
    QString path = VEXOUtility::getAppHomeDirectory();
    while (!path.isEmpty() && !QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return QStorageInfo(path.isEmpty() ? QDir::rootPath() : path);
}

bool matchesWhole(const QRegularExpression& expression, const QString& text)
{
    return expression.match(text).hasMatch();
}

QRegularExpression whole(const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

} // namespace

qint64 VEXOUtility::totalDiskSpace()
{
    return homeStorage().bytesTotal();
}

qint64 VEXOUtility::freeDiskSpace()
{
    // The room this program may still fill, the same figure the download
    // and save checks go by: blocks the system keeps for itself are not
    // the reader's, and a screen that counted them would promise space a
    // download is then refused.
    return platform::DiskSpace::bytesAvailable(VEXOUtility::getAppHomeDirectory());
}

float VEXOUtility::fileSizeOfDir(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return 0;
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return float(double(total) / 1048576.0);
}

QString VEXOUtility::generateUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString VEXOUtility::urlParameterEscape(const QString& text)
{
    return QString::fromLatin1(platform::percentEncode(text));
}

QString VEXOUtility::encodeUrlParameter(const QString& text)
{
    // Reserved characters may stand in a URL; everything else that is not
    // unreserved is escaped, "%" included.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'();:@&=+$,/?#[]")));
}

QJsonValue VEXOUtility::isDataNSNull(const QJsonValue& value)
{
    return value.isNull() ? QJsonValue(QStringLiteral("")) : value;
}

QJsonValue VEXOUtility::isNSArrayNull(const QJsonValue& value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

bool VEXOUtility::isValidataEmail(const QString& text)
{
    static const QRegularExpression email =
        whole(QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}"));
    return matchesWhole(email, text);
}

bool VEXOUtility::isValidataPhoneNumber(const QString& text)
{
    static const QRegularExpression patterns[] = {
        whole(QStringLiteral("1(3[4-9]|47|5[017-9]|78|8[2-478])\\d{8}")),
        whole(QStringLiteral("1(33|34|53|77|8[019])\\d{8}")),
        whole(QStringLiteral("1(3[0-2]|45|5[256]|76|8[56])\\d{8}")),
        whole(QStringLiteral("170\\d{8}")),
    };
    for (const QRegularExpression& pattern : patterns) {
        if (matchesWhole(pattern, text))
            return true;
    }
    return false;
}

bool VEXOUtility::isNumberOnlyString(const QString& text)
{
    if (text.isNull())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool VEXOUtility::isNumberAndLetterString(const QString& text)
{
    static const QRegularExpression lettersAndDigits =
        whole(QStringLiteral("(?=.*[A-Za-z])(?=.*[0-9])[A-Za-z0-9]+"));
    return matchesWhole(lettersAndDigits, text);
}

bool VEXOUtility::isExistenceNetwork()
{
    bool known = false;
    // Also asks the monitor for a fresh probe in the background.
    const int status = Reachability::lastKnownStatus(&known);
    if (!known) {
        if (platform::isMainThread()) {
            // Nothing known yet: a probe bounded to a short time answers,
            // never a yes by default. Its result is remembered, so the main
            // thread waits at most once, before the monitor's first answer.
            const QUrl server = NetworkReachability::defaultMonitorUrl();
            const quint16 port = quint16(server.port(server.scheme() == QLatin1String("https") ? 443 : 80));
            const std::optional<quint32> last = platform::ReachabilityProbe::lastKnownFlags(server.host(), port);
            const quint32 flags = last ? *last
                                       : platform::ReachabilityProbe::probeBounded(server.host(), port, platform::scaledTimeOut(kMainThreadProbeMs));
            const int probed = NetworkReachability::networkStatusForFlags(flags);
            return probed == NetworkReachability::ReachableViaWiFi
                || probed == NetworkReachability::ReachableViaWWAN;
        }
        auto reachability = NetworkReachability::reachabilityForInternetConnection();
        if (!reachability)
            return false;
        const int probed = reachability->currentReachabilityStatus();
        return probed == NetworkReachability::ReachableViaWiFi
            || probed == NetworkReachability::ReachableViaWWAN;
    }
    return status == NetworkReachability::ReachableViaWiFi
        || status == NetworkReachability::ReachableViaWWAN;
}

void VEXOUtility::probeNetworkAfresh(QObject* owner, std::function<void(bool reachable)> answer)
{
    const QUrl server = NetworkReachability::defaultMonitorUrl();
    // A probe of its own: one of the monitor's may be under way already,
    // started before the network came back.
    auto* probe = new platform::ReachabilityProbe(server.host(), NetworkReachability::portOf(server), owner);
    QObject::connect(probe, &platform::ReachabilityProbe::probed, owner,
        [probe, answer = std::move(answer)](quint32 flags) {
            probe->deleteLater();
            // The monitor looks again too, so that its observers hear of it.
            Reachability::lastKnownStatus();
            const int status = NetworkReachability::networkStatusForFlags(flags);
            if (answer)
                answer(status == NetworkReachability::ReachableViaWiFi
                    || status == NetworkReachability::ReachableViaWWAN);
        });
    probe->probeNow();
}

bool VEXOUtility::isSiteKnownAway()
{
    const QUrl server = NetworkReachability::defaultMonitorUrl();
    const std::optional<quint32> flags
        = platform::ReachabilityProbe::lastKnownFlags(server.host(), NetworkReachability::portOf(server));
    return flags && NetworkReachability::networkStatusForFlags(*flags) == NetworkReachability::NotReachable;
}

void VEXOUtility::askNetworkForRequest(QObject* owner, std::function<void(bool reachable)> answer)
{
    if (!owner || !answer)
        return;
    bool known = false;
    const int status = Reachability::lastKnownStatus(&known);
    if (known && (status == NetworkReachability::ReachableViaWiFi || status == NetworkReachability::ReachableViaWWAN)) {
        answer(true);
        return;
    }
    // The mark of an ask under way; it goes with its owner.
    static const QString kAsking = QStringLiteral("askingNetworkForRequest");
    if (owner->findChild<QObject*>(kAsking, Qt::FindDirectChildrenOnly))
        return;
    auto* asking = new QObject(owner);
    asking->setObjectName(kAsking);
    probeNetworkAfresh(asking, [asking, answer = std::move(answer)](bool reachable) {
        asking->setObjectName(QString());
        asking->deleteLater();
        answer(reachable);
    });
}
