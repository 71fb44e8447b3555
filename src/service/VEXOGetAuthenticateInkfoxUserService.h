#pragma once

#include "service/VEXOHttpBaseWebService.h"
#include "service/VEXOSignInResult.h"

// Signs in with the site's own account: "ios/pad/login.php", "username" and
// "password". The password travels in a form POST body, never in the URL.
// The reply is the older form ("code", "message", "key", "user" at the top
// level); every field is read whatever the code.
class VEXOGetAuthenticateInkfoxUserService : public VEXOHttpBaseWebService {
public:
    QString userName() const { return m_userName; }
    void setUserName(const QString& userName) { m_userName = userName; }
    QString password() const { return m_password; }
    void setPassword(const QString& password) { m_password = password; }

    const VEXOSignInResult& result() const { return m_result; }
    int code() const { return m_result.code; }
    QString message() const { return m_result.message; }
    QString key() const { return m_result.key; }
    const std::optional<QJsonObject>& data() const { return m_result.data; }

    QString path() const override;
    int inkfoxHttpMethod() const override { return POST; }
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_userName;
    QString m_password;
    VEXOSignInResult m_result;
};
