#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Synchronises the shelf with the web site: "ios/pad/fav.php", POST, "data"
// = the standard Base64 text of the UTF-8 bytes of `comicIdsDate` (records
// "comicId|add|seconds||" or one "comicId|delete|seconds||"). `data` is the
// reply object ("code", "data" list); none when the reply is not a JSON
// object.
class VEXOBookShelfInfoSynchronizationService : public VEXOHttpBaseWebService {
public:
    QString comicIdsDate() const { return m_comicIdsDate; }
    void setComicIdsDate(const QString& comicIdsDate) { m_comicIdsDate = comicIdsDate; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    int inkfoxHttpMethod() const override { return POST; }
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_comicIdsDate;
    std::optional<QJsonObject> m_data;
};
