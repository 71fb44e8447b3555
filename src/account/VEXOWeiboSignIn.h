#pragma once

#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>

class VEXOOpenLoginService;
class VEXOUserViewController;

// The Sina Weibo sign-in of the login screens. There is one for the whole
// run, so a single observer of "WeiBoSignInSucess" exists however often the
// button is tapped. It outlives the login screen: a sign-in asked for inside
// the reader without the Weibo app goes on after the reader has closed
// itself (and its user panel with it) for the authorisation; the answer then
// signs the user in and opens the reader again where it was.
class VEXOWeiboSignIn : public QObject, public VEXOHttpBaseWebServiceDelegate {
    Q_OBJECT
public:
    static VEXOWeiboSignIn& shared();
    ~VEXOWeiboSignIn() override;

    // Waits for the authorisation's answer on behalf of `screen`. Without
    // the detour the wait ends when the screen goes away; with it the wait
    // goes on.
    void listen(VEXOUserViewController* screen, bool detour);
    bool isListening() const { return m_listening; }
    VEXOOpenLoginService* openLoginService() const { return m_service.get(); }

    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

private:
    explicit VEXOWeiboSignIn(QObject* parent);
    void stopListening();
    void authorised(const QString& accessToken, const QString& userId);

    QPointer<VEXOUserViewController> m_screen;
    QMetaObject::Connection m_screenGone;
    bool m_listening = false;
    std::unique_ptr<VEXOOpenLoginService> m_service;
};
