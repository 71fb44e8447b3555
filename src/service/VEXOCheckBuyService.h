#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Asks whether an order is paid: "v3/app/ios/pad/pay/alipayStatus", GET,
// "order_id". `data` is the reply object; data."stateCode" 2 means paid,
// and data."returnData" then holds the refreshed sign-in record ("key" and
// "user"). None when the reply is not a JSON object.
class VEXOCheckBuyService : public VEXOHttpBaseWebService {
public:
    QString order_id() const { return m_order_id; }
    void setOrder_id(const QString& orderId) { m_order_id = orderId; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_order_id;
    std::optional<QJsonObject> m_data;
};
