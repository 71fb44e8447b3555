#pragma once

#include "service/VEXOHttpBaseWebService.h"

#include <QStringList>

// Asks which shelf comics have news: "ios/pad/check_update.php", POST,
// "post_data" = one record "comicId|updateTime||" per shelf entry (update
// time in whole seconds since 1970), all joined without separator and sent
// as they are. `data` is the reply object ({"data": [...]}, no envelope);
// none when the reply is not a JSON object.
class VEXOCheckComicUpdateService : public VEXOHttpBaseWebService {
public:
    // Two lists of equal length: entry i of one belongs to entry i of the
    // other (extra entries of the longer one are not sent).
    QStringList comicIdList() const { return m_comicIdList; }
    void setComicIdList(const QStringList& comicIdList) { m_comicIdList = comicIdList; }
    QStringList updateTimeList() const { return m_updateTimeList; }
    void setUpdateTimeList(const QStringList& updateTimeList) { m_updateTimeList = updateTimeList; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    // The "post_data" text.
    QString postData() const;

    QString path() const override;
    int inkfoxHttpMethod() const override { return POST; }
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QStringList m_comicIdList;
    QStringList m_updateTimeList;
    std::optional<QJsonObject> m_data;
};
