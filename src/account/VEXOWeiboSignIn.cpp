/*
 * A single application-wide object turns a Weibo authorisation answer into a site sign-in. listen
 * records the login screen and subscribes once to the answer notification; outside a detour it
 * also stops listening when that screen is destroyed. When the answer arrives, authorised
 * unsubscribes, sends an open-login request with the token and user id, and shows the progress
 * overlay. requestDidFinishWithService handles the reply, closes the panel and may reopen the
 * reader, then drops the screen and the service.
 */
#include "account/VEXOWeiboSignIn.h"

#include "account/VEXOSignInAnswer.h"
#include "account/VEXOUserRootView.h"
#include "account/VEXOUserViewController.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "platform/NotificationCenter.h"
#include "service/VEXOOpenLoginService.h"

#include <QCoreApplication>

namespace {

const QString kAnswer = QStringLiteral("WeiBoSignInSucess");

} // namespace

VEXOWeiboSignIn& VEXOWeiboSignIn::shared()
{
    // Belongs to the application object, so it goes before the
    // notification centre does.
    static QPointer<VEXOWeiboSignIn> instance;
    // The QPointer goes null if the object is destroyed, and a new one is made on the next call.
    if (!instance)
        instance = new VEXOWeiboSignIn(QCoreApplication::instance());
    return *instance;
}

VEXOWeiboSignIn::VEXOWeiboSignIn(QObject* parent)
    : QObject(parent)
{
}

VEXOWeiboSignIn::~VEXOWeiboSignIn() = default;

void VEXOWeiboSignIn::listen(VEXOUserViewController* screen, bool detour)
{
    // Any earlier screen's destruction link is cut before the new screen is recorded.
    QObject::disconnect(m_screenGone);
    m_screen = screen;
    if (screen && !detour)
        m_screenGone = connect(screen, &QObject::destroyed, this, [this] { stopListening(); });
    // Repeated listen calls only swap the screen; the observer is added once.
    if (m_listening)
        return;
    m_listening = true;
    platform::NotificationCenter::defaultCenter().addObserver(this, kAnswer, [this](const platform::Notification& n) {
        authorised(n.userInfo.value(QStringLiteral("accessToken")).toString(),
            n.userInfo.value(QStringLiteral("userID")).toString());
    });
}

void VEXOWeiboSignIn::stopListening()
{
    QObject::disconnect(m_screenGone);
    if (!m_listening)
        return;
    m_listening = false;
    platform::NotificationCenter::defaultCenter().removeObserver(this, kAnswer);
}

void VEXOWeiboSignIn::authorised(const QString& accessToken, const QString& userId)
{
    // The observer is removed before the request, so a second notification during the sign-in is
    // ignored.
    stopListening();
    m_service = std::make_unique<VEXOOpenLoginService>();
    m_service->setOpen_id(userId);
    m_service->setAccess_token(accessToken);
    m_service->setSite_mark(QStringLiteral("sina"));
    m_service->asynchronousRequestWithDelegate(this);
    VEXOApplicationShell::shared().showOrvoProgressHUD(QStringLiteral("微博登录中..."));
}

void VEXOWeiboSignIn::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    if (service != m_service.get())
        return;
    VEXOApplicationShell& shell = VEXOApplicationShell::shared();
    if (VEXOSignInAnswer::handle(error, m_service->result(), {})) {
        // After a Weibo sign-in the panel always closes; a sign-in that began
        // in the reader opens the reader again at the same page.
        if (m_screen && m_screen->userRootView())
            m_screen->userRootView()->backRootView();
        // The reader reopens only with at least three stored ids; the flag is cleared only on that
        // path.
        if (shell.isWeiboLogin() && shell.weiboLoginArr().size() >= 3) {
            const QStringList ids = shell.weiboLoginArr();
            VEXOScreenMakers::openReadHomePage(ids.at(0), ids.at(1), ids.at(2));
            shell.setIsWeiboLogin(false);
        }
    }
    // The screen is forgotten whatever the outcome, so a later answer cannot reach it.
    m_screen = nullptr;
    shell.closeOrvoProgressHUD();
    m_service.reset(); // the request allows its release from its own answer
}
