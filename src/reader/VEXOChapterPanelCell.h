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
    static constexpr int kRowHeight = 45;

    explicit VEXOChapterPanelCell(QWidget* parent = nullptr);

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
