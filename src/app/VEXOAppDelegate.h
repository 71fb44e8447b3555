#pragma once

#include "common/VEXORootScreen.h"
#include "common/VEXOViewTags.h"
#include "platform/AlertView.h"
#include "platform/RemoteNotifications.h"
#include "platform/WeiboClient.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QUrl;
class ReachabilityObserverEntity;
class VEXOAppStatus;
class VEXOAutoLoginService;
class VEXOCheckVersionService;
class VEXODownloadManager;
class VEXOPushmessageService;
class VEXORootViewController;

namespace platform {
class TabletWindow;
}

// The application's delegate: owns the one window and the root screen, runs
// the start-up sequence, signs the stored user in again, asks for a newer
// version and whether purchases are off, registers for remote notifications,
// lets downloads run on for a while in the background, routes URLs handed
// to the app, and offers every screen a window-wide busy indicator and a
// timed notice. Other components reach the root screen and a few shared
// flags through sharedDelegate(). Main thread only.
class VEXOAppDelegate : public QObject,
                        public VEXOApplicationShell,
                        public VEXOHttpBaseWebServiceDelegate,
                        public platform::AlertViewDelegate,
                        public platform::WeiboClientDelegate,
                        public platform::RemoteNotificationsDelegate {
    Q_OBJECT
public:
    static constexpr int kBusyIndicatorTag = VEXOViewTag::kBusyIndicator;
    // The source application that marks the browser's return from the web
    // payment page.
    static constexpr char kBrowserSourceApplication[] = "com.apple.mobilesafari";
    // Which start-up alert was shown last.
    enum AlertType { UpdateAlert = 0, RatingAlert = 1 };

    explicit VEXOAppDelegate(QObject* parent = nullptr);
    ~VEXOAppDelegate() override;

    // The application's delegate while one exists.
    static VEXOAppDelegate* sharedDelegate();

    // ---- Lifecycle ----
    // The start-up sequence; true.
    bool didFinishLaunching();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    // The window is closing, or the app quits: saves what entering the
    // background saves, once for each leaving.
    void applicationWillTerminate();
    // A URL handed to the app by another application (`sourceApplication`
    // names it). The text is the URL as given. True when a handler took it.
    bool openURL(const QString& urlText, const QString& sourceApplication);
    // The older form without a source: offered to the sharing client only.
    bool handleOpenURL(const QString& urlText);
    // A message a later start of the app handed over ({"activate", "url",
    // "source"}): the window comes to the front and the URL is opened.
    void handOver(const QJsonObject& message);

    // ---- Offered to every screen ----
    // The window-wide busy indicator (tag 19870319) until closeOrvoProgressHUD;
    // a second call while one is shown only changes its text.
    void showOrvoProgressHUD(const QString& text) override;
    void closeOrvoProgressHUD() override;
    // A text notice over the window that hides itself after `seconds`.
    void openOrvoProgressHUDView(const QString& text, int seconds) override;

    platform::TabletWindow* window() const { return m_window; }
    VEXORootViewController* rootViewController() const { return m_rootViewController; }
    VEXOAppStatus* appStatus() const { return m_appStatus; }
    int alertType() const { return m_alertType; }
    // The download engine.
    VEXODownloadManager* dlm() const { return m_dlm; }

    bool isTucao() const override { return m_isTucao; }
    void setIsTucao(bool on) override { m_isTucao = on; }
    bool isWeiboLogin() const override { return m_isWeiboLogin; }
    void setIsWeiboLogin(bool on) override { m_isWeiboLogin = on; }
    // Comic id, chapter id and page id of the reading screen that closed
    // itself for a Sina Weibo sign-in.
    QStringList& weiboLoginArr() override { return m_weiboLoginArr; }
    int comicShareType() const override { return m_comicShareType; }
    void setComicShareType(int type) override { m_comicShareType = type; }

    VEXOAutoLoginService* autoLoginService() const { return m_autoLoginService.get(); }
    VEXOCheckVersionService* checkVersionService() const { return m_checkVersionService.get(); }
    // The background task begun when the app left the foreground; 0 none.
    int bgTask() const { return m_bgTask; }
    bool isInBackground() const { return m_inBackground; }

    // The steps of the start-up sequence done so far, in order.
    QStringList launchSteps() const { return m_launchSteps; }

    // The scheme of the app's own payment-return URL ("inkfox" unless set):
    // only a URL of that scheme is the web payment page's return, whatever
    // application hands it over.
    void setPaymentReturnScheme(const QString& scheme) { m_paymentReturnScheme = scheme; }

    // ---- The delegate's own steps ----
    // Starts decoding, on workers, the pictures every first frame shows
    // (the content background, the dock's): called before the application
    // object is made, so that they decode while it connects to the display.
    static void prefetchFirstFramePictures();
    // Starts decoding the chosen background picture on a worker.
    void prefetchBackground(const QString& chosen);
    void tallyosdk();
    void autoLogin();
    void initPush();
    void push(const QString& token);

    // A newer server version than the app's, compared by dotted numbers.
    // The device token's hexadecimal digits: its description without the
    // angle brackets and spaces.
    static QString deviceTokenText(const QByteArray& deviceToken);
    // How long downloads may run on after the app left the foreground.
    static int backgroundSeconds();

    // ---- Callbacks ----
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;
    void alertView(platform::AlertView* alertView, int buttonIndex) override;
    void didReceiveWeiboRequest() override { }
    void didReceiveWeiboResponse(const platform::WeiboResponse& response) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken) override;
    void didFailToRegisterForRemoteNotificationsWithError(const QString& error) override;

signals:
    // The start-up network probe answered and the start-up requests went
    // out (true) or the offline notice was shown (false).
    void startupNetworkChecked(bool reachable);
    // The window has shown its first frame (or, never drawn, a second has
    // passed): what start-up left for later may run now. Once.
    void firstFrameShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sendStartupRequests();
    // After a start without the site: the auto-login and the version check
    // the start could not send go out once, the first time the site is seen
    // again, and their answers are taken as at a start.
    void sendStartupRequestsWhenTheSiteReturns();
    // What start-up leaves until the window has shown its first frame (or
    // until a person's first touch or key, should one come sooner): the
    // object store with what reads it, the notice of lost records, the
    // rating prompt, the start counted on disk, the stored login key and the
    // auto-login. Runs once.
    void afterFirstFrame();
    // The object store, the shelf and the download engine, in this order.
    void openStore();
    void autoLoginAnswered(const QString& error);
    void checkVersionAnswered(const QString& error);
    void showRatingPrompt();
    void openAppStore();
    void endBackgroundTask(bool cancelDownloads);
    void cancelAllDownloads();
    static QString storeUrl();

    platform::TabletWindow* m_window = nullptr;
    VEXORootViewController* m_rootViewController = nullptr;
    VEXOAppStatus* m_appStatus = nullptr;
    VEXODownloadManager* m_dlm = nullptr; // the process-wide engine, not owned
    int m_alertType = -1;
    int m_bgTask = 0;
    int m_lastBgTask = 0;
    bool m_inBackground = false;
    // The leaving's save is done (the window closed); a window shown again
    // leaves again.
    bool m_leavingSaved = false;
    QTimer m_backgroundDeadline;
    // A window that is never drawn (started minimised) signs in all the same.
    QTimer m_firstFrameFallback;
    bool m_firstFrameDone = false;
    std::unique_ptr<VEXOAutoLoginService> m_autoLoginService;
    // The login key the auto-login carried (none for a guest).
    std::optional<QString> m_autoLoginKey;
    std::unique_ptr<VEXOCheckVersionService> m_checkVersionService;
    std::shared_ptr<ReachabilityObserverEntity> m_siteReturn;
    std::vector<std::unique_ptr<VEXOPushmessageService>> m_pushServices;
    bool m_isTucao = false;
    bool m_isWeiboLogin = false;
    QStringList m_weiboLoginArr;
    int m_comicShareType = 0;
    QString m_paymentReturnScheme = QStringLiteral("inkfox");
    QStringList m_launchSteps;
};
