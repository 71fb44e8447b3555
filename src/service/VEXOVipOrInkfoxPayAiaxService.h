#pragma once

#include "service/VEXOHttpBaseWebService.h"

// The older coin order on the payment server: "api/index.php", POST, form
// fields "product" ("coin"), "product_num" (the coins), "total_money" (the
// yuan), "way" ("alipay") and "contact". The money is kept in whole cents.
// `data` is the reply object ("code" 1 accepted, "message"); none when the
// reply is not a JSON object.
class VEXOVipOrInkfoxPayAiaxService : public VEXOHttpBaseWebService {
public:
    QString product() const { return m_product; }
    void setProduct(const QString& product) { m_product = product; }
    int product_num() const { return m_product_num; }
    void setProduct_num(int productNum) { m_product_num = productNum; }
    qint64 total_money_cents() const { return m_total_money_cents; }
    void setTotal_money_cents(qint64 cents) { m_total_money_cents = cents; }
    QString way() const { return m_way; }
    void setWay(const QString& way) { m_way = way; }
    QString contact() const { return m_contact; }
    void setContact(const QString& contact) { m_contact = contact; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    // The payment server's base URL.
    QString baseUrl() const override;
    QString path() const override;
    int inkfoxHttpMethod() const override { return POST; }
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_product;
    int m_product_num = 0;
    qint64 m_total_money_cents = 0;
    QString m_way;
    QString m_contact;
    std::optional<QJsonObject> m_data;
};
