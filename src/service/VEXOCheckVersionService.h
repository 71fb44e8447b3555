#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Asks for the newest version and whether purchases are switched off:
// "v3/app/ios/pad/version/newVersion", GET, "target" = the application's
// name and "from" = the build version. `returnData` is the reply's
// "data"."returnData" object when "code" is 1 and "data"."stateCode" is 1;
// otherwise none. It holds "from", "auto_update", "update_content", "name".
class VEXOCheckVersionService : public VEXOHttpBaseWebService {
public:
    // Takes the application's name (main thread).
    VEXOCheckVersionService();

    QString target() const { return m_target; }
    void setTarget(const QString& target) { m_target = target; }

    const std::optional<QJsonObject>& returnData() const { return m_returnData; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_target;
    std::optional<QJsonObject> m_returnData;
};
