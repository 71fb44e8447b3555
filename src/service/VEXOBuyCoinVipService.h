#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Orders VIP months or coins: "v3/app/ios/pad/pay/alipay", GET, with
// "android_id" (the install's device id, once more), "product" ("vip" or
// "coin"), "product_num" (months, or yuan) and "rmb" (the price in yuan as
// the purchase screen showed it). `data` is the reply object; on
// data."stateCode" 1 its data."returnData" names the payment page ("url")
// and the order ("order_id"), otherwise data."message" says why not. None
// when the reply is not a JSON object. The site prices every order itself.
class VEXOBuyCoinVipService : public VEXOHttpBaseWebService {
public:
    QString product() const { return m_product; }
    void setProduct(const QString& product) { m_product = product; }
    int product_num() const { return m_product_num; }
    void setProduct_num(int productNum) { m_product_num = productNum; }
    QString rmb() const { return m_rmb; }
    void setRmb(const QString& rmb) { m_rmb = rmb; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_product;
    int m_product_num = 0;
    QString m_rmb;
    std::optional<QJsonObject> m_data;
};
