#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Signs the stored user in again at start-up:
// "v3/app/ios/pad/member/autologin", GET, "v" = buildVersion (set by the
// caller) and "from" = "appstore4"; the login key travels with the common
// items while the user is signed in. `data` is the reply object (envelope
// "code", "data" with "stateCode", "message" and "returnData" holding "key"
// and "user"); none when the reply is not a JSON object.
class VEXOAutoLoginService : public VEXOHttpBaseWebService {
public:
    QString buildVersion() const { return m_buildVersion; }
    void setBuildVersion(const QString& buildVersion) { m_buildVersion = buildVersion; }
    QString recommendVersion() const { return m_recommendVersion; }
    void setRecommendVersion(const QString& recommendVersion) { m_recommendVersion = recommendVersion; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_buildVersion;
    QString m_recommendVersion;
    std::optional<QJsonObject> m_data;
};
