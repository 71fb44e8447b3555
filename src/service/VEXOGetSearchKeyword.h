#pragma once

#include "model/VEXOSearchListDTO.h"
#include "service/VEXOHttpBaseWebService.h"

#include <QList>

// A search: "ios/pad/search.php", GET, "q" (the keyword as the user gave it;
// the request base escapes it once), "page", "from" "appstore4". Reads
// "total" into `countTotal` and the "data" comics into `searchArray`
// (emptied at the start of every parse).
class VEXOGetSearchKeyword : public VEXOHttpBaseWebService {
public:
    int page() const { return m_page; }
    void setPage(int page) { m_page = page; }
    QString keywordString() const { return m_keywordString; }
    void setKeywordString(const QString& keywordString) { m_keywordString = keywordString; }

    int countTotal() const { return m_countTotal; }
    const QList<VEXOSearchListDTO>& searchArray() const { return m_searchArray; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    int m_page = 0;
    QString m_keywordString;
    int m_countTotal = 0;
    QList<VEXOSearchListDTO> m_searchArray;
};
