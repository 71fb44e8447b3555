#pragma once

#include "service/VEXOHttpBaseWebService.h"
#include "service/VEXOSignInResult.h"

// Registers a new site account. By account name: "v3/app/ios/pad/member/reg"
// with "username", "password" and "device_id"; by phone (isPhoneReg):
// "v3/app/ios/pad/member/mobilereg" with "mobile" (the number), "code",
// "password" and "device_id". Sent as a form POST so the password never
// stands in a URL. The reply is the newer form; the key and the user are
// read only for stateCode 1. The device id is the one of the request's
// common items.
class VEXOCreateMoHuSheUserService : public VEXOHttpBaseWebService {
public:
    QString userName() const { return m_userName; }
    void setUserName(const QString& userName) { m_userName = userName; }
    QString userPassword() const { return m_userPassword; }
    void setUserPassword(const QString& userPassword) { m_userPassword = userPassword; }
    QString verificationCode() const { return m_verificationCode; }
    void setVerificationCode(const QString& code) { m_verificationCode = code; }
    bool isPhoneReg() const { return m_isPhoneReg; }
    void setIsPhoneReg(bool on) { m_isPhoneReg = on; }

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
    QString m_userPassword;
    QString m_verificationCode;
    bool m_isPhoneReg = false;
    VEXOSignInResult m_result;
};
