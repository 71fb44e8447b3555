#pragma once

#include "model/VEXOSortDTO.h"
#include "service/VEXOHttpBaseWebService.h"

#include <QList>

// One page of the category list: "ios/pad/list.php", GET, "argname" and
// "argval" by `comicCategory` (0 "theme", 1 "cate", 2 "serial", 3 "sort",
// with the value's request text; neither for any other category), "from"
// "appstore4", "page", "size". Reads "total" into `totalCount` and the
// "data" comics into `comicList` (emptied at the start of every parse).
class VEXOSortWebService : public VEXOHttpBaseWebService {
public:
    // VEXOComicCategory: which filter the next request carries.
    int comicCategory() const { return m_comicCategory; }
    void setComicCategory(int comicCategory) { m_comicCategory = comicCategory; }
    int comicTheme() const { return m_comicTheme; }
    void setComicTheme(int comicTheme) { m_comicTheme = comicTheme; }
    int comicType() const { return m_comicType; }
    void setComicType(int comicType) { m_comicType = comicType; }
    int comicSerial() const { return m_comicSerial; }
    void setComicSerial(int comicSerial) { m_comicSerial = comicSerial; }
    int comicSort() const { return m_comicSort; }
    void setComicSort(int comicSort) { m_comicSort = comicSort; }
    // The page number, from 0.
    int page() const { return m_page; }
    void setPage(int page) { m_page = page; }
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }

    int totalCount() const { return m_totalCount; }
    const QList<VEXOSortDTO>& comicList() const { return m_comicList; }

    // The "argname" and "argval" the current category sends; empty texts
    // when it sends none.
    QString argName() const;
    QString argValue() const;

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

    // One comic of a list reply. Ids and names are texts (anything else
    // reads as ""); the popularity and the update time accept numbers and
    // numeric texts alike.
    static VEXOSortDTO comicWithReply(const QJsonObject& item);

private:
    int m_comicCategory = 1;
    int m_comicTheme = 1;
    int m_comicType = 1;
    int m_comicSerial = 0;
    int m_comicSort = 0;
    int m_page = 0;
    int m_size = 30;
    int m_totalCount = 0;
    QList<VEXOSortDTO> m_comicList;
};
