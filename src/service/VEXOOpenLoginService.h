#pragma once

#include "service/VEXOHttpBaseWebService.h"
#include "service/VEXOSignInResult.h"

// Signs in with a QQ or Sina Weibo authorisation:
// "v3/app/ios/pad/member/openLogin", GET, "open_id", "access_token",
// "site_mark" ("qq" or "sina") and "open_name" (only when set; nothing sets
// it). The reply is the newer form; the key and the user are read only for
// stateCode 1.
class VEXOOpenLoginService : public VEXOHttpBaseWebService {
public:
    QString open_id() const { return m_openId; }
    void setOpen_id(const QString& openId) { m_openId = openId; }
    QString access_token() const { return m_accessToken; }
    void setAccess_token(const QString& accessToken) { m_accessToken = accessToken; }
    QString site_mark() const { return m_siteMark; }
    void setSite_mark(const QString& siteMark) { m_siteMark = siteMark; }
    QString open_name() const { return m_openName; }
    void setOpen_name(const QString& openName) { m_openName = openName; }

    const VEXOSignInResult& result() const { return m_result; }
    int code() const { return m_result.code; }
    QString message() const { return m_result.message; }
    QString key() const { return m_result.key; }
    const std::optional<QJsonObject>& data() const { return m_result.data; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_openId;
    QString m_accessToken;
    QString m_siteMark;
    QString m_openName;
    VEXOSignInResult m_result;
};
