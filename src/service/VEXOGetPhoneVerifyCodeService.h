#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Asks the site to text a registration code to a mobile number:
// "v3/app/ios/pad/member/getmessage", GET, "mobile". `code` is
// "data"."stateCode" (1 sent), `message` "data"."message"; 0 and the empty
// text when the reply is not a JSON object.
class VEXOGetPhoneVerifyCodeService : public VEXOHttpBaseWebService {
public:
    QString phoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(const QString& phoneNumber) { m_phoneNumber = phoneNumber; }

    int code() const { return m_code; }
    QString message() const { return m_message; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_phoneNumber;
    int m_code = 0;
    QString m_message;
};
