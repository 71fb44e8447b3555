#pragma once

#include "model/VEXORecommentDTO.h"
#include "model/VEXOSlideComicDTO.h"
#include "service/VEXOHttpBaseWebService.h"

#include <QList>

// The thirty comics of one home tab with the banner slides:
// "ios/pad/list.php", GET, "argname"/"argval" "sort" and the sort's text
// (category 3) or "serial" and the serial state's text with "con" "2"
// (category 2), no filter for another category; always "from" "appstore4",
// "page" "0", "size" "30", "slide" "1". Reads the "data" comics into
// `recommentArray` and the "slide_data" slides into `slideArray` (both
// emptied at the start of every parse).
class VEXOGetRcommentService : public VEXOHttpBaseWebService {
public:
    int comicCategory() const { return m_comicCategory; }
    void setComicCategory(int comicCategory) { m_comicCategory = comicCategory; }
    int comicSort() const { return m_comicSort; }
    void setComicSort(int comicSort) { m_comicSort = comicSort; }
    int comicSerial() const { return m_comicSerial; }
    void setComicSerial(int comicSerial) { m_comicSerial = comicSerial; }

    const QList<VEXORecommentDTO>& recommentArray() const { return m_recommentArray; }
    const QList<VEXOSlideComicDTO>& slideArray() const { return m_slideArray; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

    // One banner slide of a reply: texts as texts (anything else reads as
    // ""), "sort" an integer, "type" the text "0" for a comic slide and
    // anything else for a link slide.
    static VEXOSlideComicDTO slideWithReply(const QJsonObject& item);

private:
    int m_comicCategory = 3;
    int m_comicSort = 5;
    int m_comicSerial = 0;
    QList<VEXORecommentDTO> m_recommentArray;
    QList<VEXOSlideComicDTO> m_slideArray;
};
