#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Registers the device's notification token for a user:
// "ios/pad/token.php", GET, "token", "appid", "user_id". `data` is the reply
// object (nothing reads it); none when the reply is not a JSON object.
class VEXOPushmessageService : public VEXOHttpBaseWebService {
public:
    QString userId() const { return m_userId; }
    void setUserId(const QString& userId) { m_userId = userId; }
    QString appId() const { return m_appId; }
    void setAppId(const QString& appId) { m_appId = appId; }
    QString ipadToken() const { return m_ipadToken; }
    void setIpadToken(const QString& ipadToken) { m_ipadToken = ipadToken; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_userId;
    QString m_appId;
    QString m_ipadToken;
    std::optional<QJsonObject> m_data;
};
