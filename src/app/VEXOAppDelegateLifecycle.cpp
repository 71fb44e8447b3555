// The application delegate's lifecycle: background, URLs handed to the app,
// the Sina Weibo answers and the push registration.

#include "app/VEXOAppDelegate.h"

#include "common/VEXOScreenMakers.h"

#include "state/VEXOAppGlobalData.h"
#include "app/VEXORootViewController.h"
#include "library/VEXODownloadManager.h"
#include "platform/NotificationCenter.h"
#include "platform/OutsideServiceSettings.h"
#include "platform/QQClient.h"
#include "platform/RemoteNotifications.h"
#include "platform/ShareClient.h"
#include "platform/TabletWindow.h"
#include "platform/UserDefaults.h"
#include "service/VEXOPushmessageService.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QUrl>
#include <QWindow>
#include <QWindowStateChangeEvent>

Q_DECLARE_LOGGING_CATEGORY(lcAppDelegate)


// Foreground and background -------------------------------------------------

void VEXOAppDelegate::applicationDidBecomeActive()
{
    // The older Sina Weibo handle would hear of it here while no share is
    // under way (comicShareType 0); nothing in the app sets that handle.
}

int VEXOAppDelegate::backgroundSeconds()
{
    bool ok = false;
    const int seconds = platform::UserDefaults::standard().value(QStringLiteral("BackgroundTaskSeconds")).toInt(&ok);
    return (ok && seconds >= 0) ? seconds : 180;
}

void VEXOAppDelegate::applicationDidEnterBackground()
{
    m_inBackground = true;
    platform::RemoteNotifications& notifications = platform::RemoteNotifications::shared();
    if (notifications.applicationIconBadgeNumber() >= 1)
        notifications.setApplicationIconBadgeNumber(0);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("ApplicationExitNotification"));

    // Downloads run on for the granted time; then they are cancelled unless
    // the app has come back meanwhile. A task already running keeps its
    // deadline.
    if (m_bgTask != 0)
        return;
    m_bgTask = ++m_lastBgTask;
    m_backgroundDeadline.start(backgroundSeconds() * 1000);
}

void VEXOAppDelegate::applicationWillTerminate()
{
    // Closing the window is how a desktop leaves the app, and nothing is
    // saved at exit otherwise: what going to the background keeps (the
    // reader's place, its history and recent reads) is kept here too, while
    // the screens that hold it are still there. A quit after the close has
    // nothing more to save.
    if (m_leavingSaved)
        return;
    m_leavingSaved = true;
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("ApplicationExitNotification"));
}

void VEXOAppDelegate::applicationWillEnterForeground()
{
    // The background task runs on to its deadline, which then spares the
    // downloads.
    m_inBackground = false;
}

void VEXOAppDelegate::endBackgroundTask(bool cancelDownloads)
{
    if (m_bgTask == 0)
        return;
    if (cancelDownloads)
        cancelAllDownloads();
    m_backgroundDeadline.stop();
    m_bgTask = 0;
}

void VEXOAppDelegate::cancelAllDownloads()
{
    qCInfo(lcAppDelegate) << "background time used up: downloads stop";
    if (m_dlm)
        m_dlm->cancelAllDownload();
}

bool VEXOAppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (m_window && watched == m_window->windowHandle() && !m_firstFrameDone) {
        switch (event->type()) {
        case QEvent::Expose:
            // Queued: the exposure draws and shows the first frame first.
            if (m_window->windowHandle()->isExposed())
                QTimer::singleShot(0, this, &VEXOAppDelegate::afterFirstFrame);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
            // A person who acts before that queued call finds the start
            // done: the store, the shelf and the download engine are there.
            afterFirstFrame();
            break;
        default:
            break;
        }
    }
    if (watched == m_window && event->type() == QEvent::Close)
        applicationWillTerminate();
    if (watched == m_window && event->type() == QEvent::Show)
        m_leavingSaved = false;
    // A minimised window is an app in the background.
    if (watched == m_window && event->type() == QEvent::WindowStateChange) {
        const bool minimized = m_window->windowState() & Qt::WindowMinimized;
        const bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
        if (minimized && !was && !m_inBackground) {
            applicationDidEnterBackground();
        } else if (!minimized && was && m_inBackground) {
            applicationWillEnterForeground();
            applicationDidBecomeActive();
        }
    }
    return QObject::eventFilter(watched, event);
}

// URLs --------------------------------------------------------------------------

bool VEXOAppDelegate::openURL(const QString& urlText, const QString& sourceApplication)
{
    Q_UNUSED(sourceApplication);
    const QUrl url(urlText);
    // The web payment page's return is known by the app's own scheme, not by
    // what the handing application says it is; and it counts only while a
    // payment is waiting for it.
    if (!m_paymentReturnScheme.isEmpty() && url.scheme().compare(m_paymentReturnScheme, Qt::CaseInsensitive) == 0) {
        if (!VEXOApplicationShell::isPaymentOrderPending()) {
            qCInfo(lcAppDelegate) << "payment return ignored: no payment is waiting";
            return true;
        }
        // The answer: everything after "<scheme>:" and the "//" that may
        // follow, percent escapes decoded as UTF-8.
        QString rest = urlText.mid(url.scheme().size() + 1);
        if (rest.startsWith(QLatin1String("//")))
            rest = rest.mid(2);
        const QString answer = QUrl::fromPercentEncoding(rest.toUtf8());
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("safariSuccess"), nullptr, { { QStringLiteral("object"), answer } });
        return true;
    }
    if (platform::ShareClient::shared().handleOpenURL(url))
        return true;
    if (platform::QQClient::handleOpenURL(url))
        return true;
    return platform::WeiboClient::shared().handleOpenURL(url, this);
}

void VEXOAppDelegate::handOver(const QJsonObject& message)
{
    if (m_window) {
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
    }
    const QString handed = message.value(QStringLiteral("url")).toString();
    if (!handed.isEmpty())
        openURL(handed, message.value(QStringLiteral("source")).toString());
}

bool VEXOAppDelegate::handleOpenURL(const QString& urlText)
{
    return platform::ShareClient::shared().handleOpenURL(QUrl(urlText));
}

// Sina Weibo ---------------------------------------------------------------------

void VEXOAppDelegate::didReceiveWeiboResponse(const platform::WeiboResponse& response)
{
    if (response.kind == platform::WeiboResponse::Kind::Authorize) {
        if (response.statusCode == 0) {
            platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("WeiBoSignInSucess"), nullptr,
                { { QStringLiteral("accessToken"), response.accessToken },
                    { QStringLiteral("userID"), response.userID } });
        }
        return;
    }
    // Back from a Sina Weibo detour: the reader opens again where it was.
    if (m_weiboLoginArr.size() < 3 || !m_rootViewController)
        return;
    QWidget* reader = VEXOScreenMakers::makeReadHomePage(m_weiboLoginArr.at(0), m_weiboLoginArr.at(1), m_weiboLoginArr.at(2));
    if (!reader)
        return;
    m_rootViewController->presentViewController(reader, true);
    m_isWeiboLogin = false;
}

// Push registration --------------------------------------------------------------

void VEXOAppDelegate::initPush()
{
    platform::RemoteNotifications::shared().registerForRemoteNotificationTypes(
        platform::RemoteNotifications::Badge | platform::RemoteNotifications::Sound
            | platform::RemoteNotifications::Alert,
        this);
}

QString VEXOAppDelegate::deviceTokenText(const QByteArray& deviceToken)
{
    // The token's bytes in lower-case hexadecimal, without separators.
    return QString::fromLatin1(deviceToken.toHex());
}

void VEXOAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken)
{
    const QString token = deviceTokenText(deviceToken);
    if (!token.isEmpty())
        push(token);
}

void VEXOAppDelegate::didFailToRegisterForRemoteNotificationsWithError(const QString& error)
{
    qCInfo(lcAppDelegate) << "remote notifications not registered:" << error;
}

void VEXOAppDelegate::push(const QString& token)
{
    const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
    if (user.userId().isNull())
        return; // no user id (an empty one counts as one)
    auto service = std::make_unique<VEXOPushmessageService>();
    service->setAppId(platform::OutsideServiceSettings::appStoreId());
    service->setIpadToken(token);
    service->setUserId(user.userId());
    service->asynchronousRequestWithDelegate(this);
    m_pushServices.push_back(std::move(service));
}
