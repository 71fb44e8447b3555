#pragma once

#include "service/VEXOHttpBaseWebService.h"

// The VIP price and its discount rules: "v3/app/ios/phone/vip/vipDiscount",
// GET, no parameters of its own. `data` is the reply object; its
// data."returnData" holds "amount" (yuan per month) and "rule" (a list of
// {"min", "max", "discount"}). None when the reply is not a JSON object.
class VEXOSafariPayService : public VEXOHttpBaseWebService {
public:
    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    void parseResponseString(const QString& text) override;

private:
    std::optional<QJsonObject> m_data;
};
