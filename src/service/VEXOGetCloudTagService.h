#pragma once

#include "model/VEXOCloudTagDTO.h"
#include "service/VEXOHttpBaseWebService.h"

#include <QList>

// The hot keywords of the search screen: "ios/pad/hot_keywords.php", GET,
// "num" (15). Reads the "data" items ("tag", "search_num") into `tagList`,
// emptied at the start of every parse.
class VEXOGetCloudTagService : public VEXOHttpBaseWebService {
public:
    int num() const { return m_num; }
    const QList<VEXOCloudTagDTO>& tagList() const { return m_tagList; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    int m_num = 15;
    QList<VEXOCloudTagDTO> m_tagList;
};
