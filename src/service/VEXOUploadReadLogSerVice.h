#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Uploads a batch of the reading log: "ios/pad/image_log.php", POST,
// "image_ids" = the standard Base64 text of the UTF-8 bytes of `image_ids`
// (a JSON text built by the reading screen). `json` is the reply object;
// none when the reply is not a JSON object.
class VEXOUploadReadLogSerVice : public VEXOHttpBaseWebService {
public:
    QString image_ids() const { return m_image_ids; }
    void setImage_ids(const QString& image_ids) { m_image_ids = image_ids; }

    const std::optional<QJsonObject>& json() const { return m_json; }

    QString path() const override;
    int inkfoxHttpMethod() const override { return POST; }
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_image_ids;
    std::optional<QJsonObject> m_json;
};
