#pragma once

#include "model/VEXOBookMarkDTO.h"
#include "platform/TableViewCell.h"

namespace platform {
class Label;
class RemoteImageView;
}

// A row of the reader's bookmark list: the comic's cover in its frame, the
// comic's name, where the mark lies ("comic_chapter_第n页", pages counted
// from 1) and the day it was added.
class VEXOBookmarkPanelCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kCoverTag = 6001;
    static constexpr int kNameTag = 6002;
    static constexpr int kPlaceTag = 6003;
    static constexpr int kBottomLineTag = 6004;
    static constexpr int kDateTag = 6005;
    // The height of a row whose texts fit beside the cover; a long comic
    // name makes its row taller.
    static constexpr int kRowHeight = 122;
    // A comic name longer than this many lines ends its last one with "...".
    static constexpr int kNameLines = 3;

    explicit VEXOBookmarkPanelCell(QWidget* parent = nullptr);

    void setBookmark(const VEXOBookMarkDTO& record, int listWidth);
    // The height of the row of `record` in a list `listWidth` wide: the
    // cover and every text whole, never less than kRowHeight.
    static int rowHeight(const VEXOBookMarkDTO& record, int listWidth);
    const VEXOBookMarkDTO& bookmark() const { return m_record; }

    // "comicId_chapterName_第n页" with the page counted from 1.
    static QString placeText(const VEXOBookMarkDTO& record);

    platform::RemoteImageView* cover() const { return m_cover; }
    platform::Label* nameLabel() const { return m_name; }
    platform::Label* placeLabel() const { return m_place; }
    platform::Label* dateLabel() const { return m_date; }

private:
    VEXOBookMarkDTO m_record;
    platform::RemoteImageView* m_cover = nullptr;
    platform::Label* m_name = nullptr;
    platform::Label* m_place = nullptr;
    platform::Label* m_date = nullptr;
    QWidget* m_bottomLine = nullptr;
};
