#include "app/VEXOAppDelegate.h"

#include "account/VEXOPaymentOrders.h"

#include "state/VEXOAppGlobalData.h"
#include "app/VEXOLocalDataNotice.h"
#include "platform/DamagedFile.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "state/VEXOSystemConfig.h"
#include "state/VEXOUserConfig.h"
#include "common/VEXOAlertQueue.h"
#include "common/VEXOUtility.h"
#include "library/VEXODownloadDeletion.h"
#include "library/VEXODownloadRebuild.h"
#include "library/VEXODownloadRepair.h"
#include "library/VEXODownloadManager.h"
#include "platform/AlertView.h"
#include "platform/AppLanguage.h"
#include "platform/FeedbackClient.h"
#include "platform/FirstFrame.h"
#include "platform/ImageLibrary.h"
#include "platform/Fonts.h"
#include "platform/NotificationCenter.h"
#include "platform/OutsideServiceSettings.h"
#include "platform/ProgressHUD.h"
#include "platform/ReachabilityProbe.h"
#include "platform/ShareClient.h"
#include "platform/StatisticsClient.h"
#include "platform/TabletWindow.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "service/NetworkReachability.h"
#include "service/Reachability.h"
#include "service/VEXOAutoLoginService.h"
#include "service/VEXOCheckVersionService.h"
#include "service/VEXOPushmessageService.h"
#include "model/VEXOReplyValue.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>
#include <QWindow>

Q_LOGGING_CATEGORY(lcAppDelegate, "inkfox.app")

namespace {

// A text field of a reply: the empty text (not "none") when it is missing,
// null or not a text.
QString textField(const QJsonObject& object, const QString& key)
{
    const QString value = VEXOReplyValue::text(object, key);
    return value.isNull() ? QStringLiteral("") : value;
}

QPointer<VEXOAppDelegate>& theDelegate()
{
    static QPointer<VEXOAppDelegate> delegate;
    return delegate;
}

} // namespace

VEXOAppDelegate::VEXOAppDelegate(QObject* parent)
    : QObject(parent)
{
    theDelegate() = this;
    VEXOApplicationShell::setShared(this);
    m_backgroundDeadline.setSingleShot(true);
    connect(&m_backgroundDeadline, &QTimer::timeout, this, [this] { endBackgroundTask(m_inBackground); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        switch (state) {
        case Qt::ApplicationActive:
            if (m_inBackground)
                applicationWillEnterForeground();
            applicationDidBecomeActive();
            break;
        case Qt::ApplicationHidden:
        case Qt::ApplicationSuspended:
            if (!m_inBackground)
                applicationDidEnterBackground();
            break;
        default:
            break;
        }
    });
    // A quit that did not come through the window's close (a session's end,
    // a quit asked by the program) saves as the close does.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &VEXOAppDelegate::applicationWillTerminate);
}

VEXOAppDelegate::~VEXOAppDelegate()
{
    // Gone before its first frame: what waited for it is not held back for
    // ever.
    if (!m_firstFrameDone && platform::FirstFrame::isHeld())
        platform::FirstFrame::release();
    if (&VEXOApplicationShell::shared() == this)
        VEXOApplicationShell::setShared(nullptr);
    Reachability::removeBlockObserver(m_siteReturn);
    delete m_window;
}

VEXOAppDelegate* VEXOAppDelegate::sharedDelegate()
{
    return theDelegate();
}

// Start-up --------------------------------------------------------------------

bool VEXOAppDelegate::didFinishLaunching()
{
    // What can wait for the first frame waits for it (see afterFirstFrame).
    platform::FirstFrame::hold();
    // Chinese whatever the desktop speaks, before the first widget.
    platform::AppLanguage::install();
    // Where the services answer: the application server (a setting).
    const QUrl server(VEXOSystemConfig::getWebServiceUrlBase());
    NetworkReachability::setDefaultMonitorUrl(server);
    platform::OutsideServiceSettings::setServiceBaseUrl(server);
    platform::OutsideServiceSettings::setStorageFolder(VEXOUtility::getSupportDataDirectory());

    // 1, 2. The statistics and sharing clients, and Sina Weibo.
    tallyosdk();
    platform::WeiboClient& weibo = platform::WeiboClient::shared();
    // The Weibo client's diagnostics only when the settings ask for them.
    weibo.enableDebugMode(platform::OutsideServiceSettings::value(QStringLiteral("WeiboDebugMode"))
        == QLatin1String("1"));
    weibo.registerApp(platform::OutsideServiceSettings::weiboAppKey());
    weibo.setResponseDelegate(this);
    m_launchSteps << QStringLiteral("outside services");

    // 3. The folders.
    VEXOUtility::createUserDataDirectory();
    VEXOUtility::createSupportDataDirectory();
    VEXOUtility::createComicBookDirectory();
    m_launchSteps << QStringLiteral("folders");

    // 4.
    m_isTucao = false;
    m_isWeiboLogin = false;
    m_weiboLoginArr.clear();

    // 5. The window: the tablet's screen.
    m_window = new platform::TabletWindow;
    m_window->installEventFilter(this);

    // 7. The global data's records (the app status and the user), and one
    // more start counted. The object store (6) waits for the first frame
    // (see openStore): nothing the first frame shows reads it. The login key
    // waits for the first frame too: the secret store may have to start the
    // system keychain first, and nothing in the first frame needs the key.
    VEXOAppGlobalData::readLoginKeyLater();
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    m_appStatus = &global.appStatus();
    // Files found empty are lost records only where the app has run before.
    platform::LocalDataLosses::shared().setHomeRanBefore(m_appStatus->appOpenCount() > 0);
    // Counted now, written once the first frame is out: the write syncs the
    // file to the disk, which must not hold up the first frame.
    m_appStatus->setAppOpenCount(m_appStatus->appOpenCount() + 1);
    m_launchSteps << QStringLiteral("global data");
    // The reading preferences are read now, so that damage to them is found
    // and told with the other losses at start, not when a screen first asks.
    VEXOUserConfig::shareUserConfigInstance();
    prefetchBackground(m_appStatus->backgroundString());

    // 10. The root screen in the window, shown.
    m_rootViewController = new VEXORootViewController;
    m_window->setRootView(m_rootViewController);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_launchSteps << QStringLiteral("root screen");

    // 11. Once the first frame is on the screen: the window's first
    // exposure draws it, and what is queued then runs after that. A
    // person's first touch or key comes after it in any case (see
    // eventFilter).
    if (QWindow* handle = m_window->windowHandle())
        handle->installEventFilter(this);
    m_firstFrameFallback.setSingleShot(true);
    connect(&m_firstFrameFallback, &QTimer::timeout, this, &VEXOAppDelegate::afterFirstFrame);
    m_firstFrameFallback.start(1000);
    qCInfo(lcAppDelegate) << "start-up done";
    return true;
}

void VEXOAppDelegate::afterFirstFrame()
{
    if (m_firstFrameDone)
        return;
    m_firstFrameDone = true;
    m_firstFrameFallback.stop();
    if (QWindow* handle = m_window ? m_window->windowHandle() : nullptr)
        handle->removeEventFilter(this);
    openStore();
    // Records lost or set aside at start (and later) are told once.
    new VEXOLocalDataNotice(this);
    // 9. The rating prompt on exactly the twentieth start, once the window
    // is there to carry it.
    if (m_appStatus->appOpenCount() == 20)
        showRatingPrompt();
    platform::FirstFrame::release();
    VEXOAppGlobalData::shareAppGlobalData().saveAppStatusLater();
    emit firstFrameShown();
    if (VEXOAppGlobalData::shareAppGlobalData().readLoginKey()) {
        m_launchSteps << QStringLiteral("login key");
        // The user view shows the stored user now that its key is known.
        if (VEXOAppGlobalData::shareAppGlobalData().user().isLogin())
            platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));
    }
    autoLogin();
}

void VEXOAppDelegate::openStore()
{
    // 6. The object store, before the shelf and the download rows, which
    // read it.
    VEXODatabaseManager::initializeDB(VEXOPersistenceManager::dbFile());
    m_launchSteps << QStringLiteral("object store");
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    if (!global.hasBookShelfManager())
        VEXOBookShelfManager::installInto(global, VEXOPersistenceManager::getPersistenceManager());
    m_launchSteps << QStringLiteral("bookshelf");

    // 8. The download engine, before any screen that reaches it; its
    // notices go to the status bar. Pages scrambled with numbers since lost
    // are noise: their chapters go back to be downloaded again first.
    {
        VEXODatabaseManager db;
        // Chapters on disk whose rows were lost with the store are listed
        // again (or removed when they cannot be).
        VEXODownloadRebuild::rebuildRowsFromDisk(db);
        VEXODownloadDeletion::forgetPagesOfLostScrambler(db, global);
    }
    m_dlm = VEXODownloadManager::shareDownloadManagerObj();
    connect(m_dlm, &VEXODownloadManager::statusBarNotice, this, [](const QString& text, bool failed) {
        if (failed)
            VEXOUtility::noticeFailureWithStatusBarWithString(text);
        else
            VEXOUtility::noticeWithStatusBarWithString(text);
    });
    // A full disk pauses every download: said in an alert, which stays
    // until read (status-bar notices are off while purchases are).
    connect(m_dlm, &VEXODownloadManager::diskFull, this,
        [](const QString& text) { VEXOUtility::requestAtlerMessage(text, QStringLiteral("温馨提醒"), nullptr); });
    m_dlm->setRootView(m_rootViewController);
    // Chapters finished as the last run ended, before their files were on
    // the disk, are checked (off the main thread).
    VEXODownloadRepair::checkUnsyncedChapters(*m_dlm);
    m_launchSteps << QStringLiteral("download manager");
}

void VEXOAppDelegate::prefetchFirstFramePictures()
{
    // The content background is the largest of them: a thread of its own;
    // the dock's many small ones on another. The root screen then finds
    // them decoded (or waits for a decode under way) and the main thread
    // decodes no picture before the first frame.
    platform::ImageLibrary::prefetch({ QStringLiteral("commonbackground.png") });
    platform::ImageLibrary::prefetch(VEXODockView::pictureNames());
}

void VEXOAppDelegate::prefetchBackground(const QString& chosen)
{
    // The window's background is known once the app status is read: a
    // worker decodes it while the root screen is built. The root screen
    // names the built-in backgrounds so; a reader's own wallpaper is read
    // by the root screen.
    platform::ImageLibrary::prefetch(
        { QStringLiteral("big%1.jpg").arg(chosen.isEmpty() ? QStringLiteral("one") : chosen) });
}

void VEXOAppDelegate::tallyosdk()
{
    const QString key = platform::OutsideServiceSettings::statisticsAppKey();
    platform::StatisticsClient::shared().startWithAppkey(key, 0, platform::OutsideServiceSettings::channelId());
    platform::ShareClient& share = platform::ShareClient::shared();
    share.setAppKey(key);
    share.setSinaSsoOpen(true, platform::OutsideServiceSettings::shareRedirectUrl());
}

void VEXOAppDelegate::showRatingPrompt()
{
    m_alertType = RatingAlert;
    auto* alert = new platform::AlertView(QStringLiteral("温馨提醒"), QStringLiteral("你喜欢这个应用吗？"), this,
        QString(), { QStringLiteral("喜欢"), QStringLiteral("不喜欢") }, m_window);
    // Each start-up alert carries its own kind, so both can be open at once
    // (behind a notice of lost records they come one after the other).
    alert->setTag(RatingAlert);
    VEXOAlertQueue::show(alert);
}

void VEXOAppDelegate::autoLogin()
{
    // The probe answers asynchronously: the main thread never waits for it.
    const QUrl server = NetworkReachability::defaultMonitorUrl();
    auto* probe = new platform::ReachabilityProbe(server.host(), NetworkReachability::portOf(server), this);
    connect(probe, &platform::ReachabilityProbe::probed, this, [this, probe](quint32 flags) {
        probe->deleteLater();
        const int status = NetworkReachability::networkStatusForFlags(flags);
        const bool reachable = status == NetworkReachability::ReachableViaWiFi
            || status == NetworkReachability::ReachableViaWWAN;
        if (reachable) {
            sendStartupRequests();
        } else {
            openOrvoProgressHUDView(QStringLiteral("网络断开，检查网络设置"), 2);
            platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));
            sendStartupRequestsWhenTheSiteReturns();
        }
        emit startupNetworkChecked(reachable);
    });
    probe->probeNow();
    // Later probes of the app have the monitor's answer at hand.
    Reachability::startDefaultMonitor();
}

void VEXOAppDelegate::sendStartupRequests()
{
    m_autoLoginService = std::make_unique<VEXOAutoLoginService>();
    m_autoLoginService->setBuildVersion(VEXOSystemConfig::buildVersion());
    // The answer speaks of the sign-in this key stands for (none without one).
    m_autoLoginKey = VEXOAppGlobalData::shareAppGlobalData().user().key();
    m_autoLoginService->asynchronousRequestWithDelegate(this);
    m_checkVersionService = std::make_unique<VEXOCheckVersionService>();
    m_checkVersionService->asynchronousRequestWithDelegate(this);
}

void VEXOAppDelegate::sendStartupRequestsWhenTheSiteReturns()
{
    // Without the start's two requests the reader's coins, level and VIP
    // state stay those of the last run, a key the site no longer takes goes
    // on being sent, and whether purchases are on stays unknown (a first
    // start keeps search and the boys' love list out of the dock). The
    // monitor tells when the site answers again (it looks every 20 s, and
    // whenever a screen asks afresh): then they go out once, as at a start.
    if (m_siteReturn)
        return;
    m_siteReturn = Reachability::addObserver(this, [this](int status) {
        if (status != NetworkReachability::ReachableViaWiFi && status != NetworkReachability::ReachableViaWWAN)
            return;
        Reachability::removeBlockObserver(m_siteReturn);
        m_siteReturn.reset();
        if (m_autoLoginService || m_checkVersionService)
            return;
        sendStartupRequests();
    });
}

// Answers ---------------------------------------------------------------------

void VEXOAppDelegate::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    if (service && service == m_autoLoginService.get()) {
        autoLoginAnswered(error);
        return;
    }
    if (service && service == m_checkVersionService.get()) {
        checkVersionAnswered(error);
        m_checkVersionService.reset();
        return;
    }
    for (auto it = m_pushServices.begin(); it != m_pushServices.end(); ++it) {
        if (it->get() == service) {
            if (!error.isEmpty())
                qCInfo(lcAppDelegate) << "push token registration failed:" << error;
            m_pushServices.erase(it);
            return;
        }
    }
}

void VEXOAppDelegate::autoLoginAnswered(const QString& error)
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    // A sign-in or sign-out while the request was out (the site came back
    // as the person signed in) is newer than the answer: it stays.
    const bool sameSignIn = global.user().key() == m_autoLoginKey;
    if (error.isEmpty() && !sameSignIn)
        qCInfo(lcAppDelegate) << "auto-login answered for a sign-in that changed meanwhile: not applied";
    if (error.isEmpty() && sameSignIn) {
        VEXOUser& user = global.user();
        const std::optional<QJsonObject>& reply = m_autoLoginService->data();
        const QJsonValue dataValue = reply ? reply->value(QStringLiteral("data")) : QJsonValue();
        const QJsonObject data = dataValue.toObject();
        const int stateCode = dataValue.isObject() ? VEXOReplyValue::integer(data, QStringLiteral("stateCode")) : 0;
        const QJsonObject returnData = VEXOReplyValue::object(data, QStringLiteral("returnData"));
        // An answer without a usable key signs nobody in, whatever its code.
        const std::optional<QString> key = stateCode == 1
            ? VEXOUser::loginKeyFromReply(returnData.value(QStringLiteral("key")))
            : std::nullopt;
        if (!key) {
            // Refused: the user becomes a guest.
            user.setKey(std::nullopt);
            user.setNickName(QString());
            user.setFaceImage(QString());
            user.setUserId(QString());
            user.setUserType(1);
        } else {
            VEXOUtility::noticeWithStatusBarWithString(QStringLiteral("自动登录成功!"));
            const QJsonObject info = VEXOReplyValue::object(returnData, QStringLiteral("user"));
            user.setSiteName(textField(info, QStringLiteral("site")));
            if (user.siteName() == QLatin1String("qq")) {
                // A QQ account keeps the nickname of its QQ sign-in.
                const QVariant qq = platform::UserDefaults::standard()
                                        .value(QStringLiteral("QQLoginData"))
                                        .toMap()
                                        .value(QStringLiteral("QQLoginnickName"));
                user.setNickName(qq.typeId() == QMetaType::QString ? qq.toString() : QStringLiteral(""));
            } else {
                user.setNickName(textField(info, QStringLiteral("nickname")));
            }
            user.setKey(key);
            user.setUserId(textField(info, QStringLiteral("user_id")));
            user.setUserName(textField(info, QStringLiteral("username")));
            user.setVipUser(textField(info, QStringLiteral("group_user")));
            user.setFaceImage(textField(info, QStringLiteral("face")));
            user.setLevel(VEXOReplyValue::integer(
                info, user.vipUser() == QLatin1String("0") ? QStringLiteral("level") : QStringLiteral("vip_level")));
            user.setTicket(VEXOReplyValue::integer(info, QStringLiteral("ticket")));
            // The site's balance, where the answer carries one: a user
            // record lost to damage would otherwise show no coins until the
            // next purchase.
            const QJsonValue coin = info.value(QStringLiteral("coin"));
            if (coin.isDouble() || (coin.isString() && !coin.toString().trimmed().isEmpty()))
                user.setUserCoin(VEXOReplyValue::integer(coin));
        }
        // Told once the answer is kept on disk, with every save asked before
        // it (the disk writer keeps their order).
        global.saveUserLater(this, [signedIn = user.isLogin()](bool) {
            qCInfo(lcAppDelegate) << "auto-login answered:" << (signedIn ? "signed in" : "signed out");
        });
    }
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));
    initPush();
    // An order paid after the last run ended (or while the app was away)
    // is told now that the user is known.
    VEXOPaymentOrders::shared().checkAtStart();
}

void VEXOAppDelegate::checkVersionAnswered(const QString& error)
{
    if (!error.isEmpty() || !m_checkVersionService->returnData())
        return;
    const QJsonObject returnData = *m_checkVersionService->returnData();
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    const int purchasesOff = global.appStatus().fromAppStore();
    global.appStatus().setFromAppStore(VEXOReplyValue::integer(returnData, QStringLiteral("from")));
    global.appStatus().setAutoUpdate(VEXOReplyValue::integer(returnData, QStringLiteral("auto_update")));
    global.saveAppStatusLater();
    if (m_rootViewController && global.appStatus().fromAppStore() != purchasesOff)
        m_rootViewController->purchasesFlagChanged();
    if (global.appStatus().autoUpdate() != 1)
        return;
    const QString name = VEXOReplyValue::text(returnData, QStringLiteral("name"));
    const QString content = VEXOReplyValue::text(returnData, QStringLiteral("update_content"));
    if (name.isEmpty() || !VEXOSystemConfig::isNewerVersion(name, VEXOSystemConfig::appVersion()))
        return;
    m_alertType = UpdateAlert;
    auto* alert = new platform::AlertView(QStringLiteral("更新提示"), content, this, QString(),
        { QStringLiteral("立即更新"), QStringLiteral("稍后更新") }, m_window);
    alert->setTag(UpdateAlert);
    VEXOAlertQueue::show(alert);
}

void VEXOAppDelegate::alertView(platform::AlertView* alertView, int buttonIndex)
{
    // The answer goes by the alert that was answered, not by the one shown
    // last.
    const int kind = alertView ? alertView->tag() : -1;
    if (buttonIndex == 0 && (kind == UpdateAlert || kind == RatingAlert)) {
        openAppStore();
    } else if (buttonIndex == 1 && kind == RatingAlert) {
        platform::FeedbackClient::showFeedback(m_rootViewController, platform::OutsideServiceSettings::statisticsAppKey());
    }
}

QString VEXOAppDelegate::storeUrl()
{
    const QString setting = platform::OutsideServiceSettings::appStoreUrl();
    if (!setting.isEmpty())
        return setting;
    // The program's page on the stand-in site.
    return VEXOSystemConfig::getWebServiceUrlBase() + QStringLiteral("z/app/mobile/ipad.html");
}

void VEXOAppDelegate::openAppStore()
{
    const QUrl url(storeUrl());
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

// Busy indicator and notices --------------------------------------------------

void VEXOAppDelegate::showOrvoProgressHUD(const QString& text)
{
    if (!m_window)
        return;
    if (auto* shown = qobject_cast<platform::ProgressHUD*>(platform::viewWithTag(m_window, kBusyIndicatorTag))) {
        shown->setLabelText(text);
        shown->raise();
        return;
    }
    auto* hud = new platform::ProgressHUD(m_window);
    platform::setTag(hud, kBusyIndicatorTag);
    hud->setLabelText(text);
    hud->setLabelFont(platform::Fonts::helveticaBold(15));
    hud->show(true);
}

void VEXOAppDelegate::closeOrvoProgressHUD()
{
    if (!m_window)
        return;
    QWidget* shown = platform::viewWithTag(m_window, kBusyIndicatorTag);
    if (!shown)
        return;
    shown->hide();
    shown->setParent(nullptr);
    shown->deleteLater();
}

void VEXOAppDelegate::openOrvoProgressHUDView(const QString& text, int seconds)
{
    if (!m_window)
        return;
    auto* hud = new platform::ProgressHUD(m_window);
    hud->setMode(platform::ProgressHUD::Mode::Text);
    hud->setLabelText(text);
    hud->setLabelFont(platform::Fonts::helveticaBold(13));
    hud->show(true);
    hud->hide(true, seconds);
}
