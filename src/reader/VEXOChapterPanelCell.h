#pragma once

#include "model/VEXOChapterInfoDTO.h"
#include "platform/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
}

// A row of the reader's chapter list: the chapter's title, its page count
// "(nP)", a thin bottom line and the lock badge at the left edge. The row of
// the chapter being read shows white texts on green.
class VEXOChapterPanelCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kTitleTag = 4001;
    static constexpr int kPageCountTag = 4002;
    static constexpr int kBottomLineTag = 4003;
    static constexpr int kBadgeTag = 60000;
    // The height of a row whose title takes one or two lines; a longer
    // title makes its row taller.
    static constexpr int kRowHeight = 45;
    // A title longer than this many lines ends its last one with "...".
    static constexpr int kTitleLines = 4;

    explicit VEXOChapterPanelCell(QWidget* parent = nullptr);

    // The height of the row of `chapter`: its whole title (up to its line
    // limit) with a clear margin above and below, and never less than
    // kRowHeight.
    static int rowHeight(const VEXOChapterInfoDTO& chapter);

    // `badge` is a picture name, or empty for none.
    void setChapter(const VEXOChapterInfoDTO& chapter, bool current, const QString& badge, int listWidth);

    platform::Label* titleLabel() const { return m_title; }
    platform::Label* pageCountLabel() const { return m_pageCount; }
    platform::ImageView* badge() const { return m_badge; }
    bool isCurrent() const { return m_current; }

private:
    platform::Label* m_title = nullptr;
    platform::Label* m_pageCount = nullptr;
    QWidget* m_bottomLine = nullptr;
    platform::ImageView* m_badge = nullptr;
    bool m_current = false;
};
