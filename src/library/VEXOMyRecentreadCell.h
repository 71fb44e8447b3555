#pragma once

#include "library/VEXOBookshelfPlaceCell.h"
#include "model/VEXORecendReadDTO.h"

namespace platform {
class Label;
}

// Told that a recent-read row's delete button was tapped.
class VEXOMyRecentreadCellDelegate {
public:
    virtual ~VEXOMyRecentreadCellDelegate() = default;
    virtual void deleteARecentRead(const VEXORecendReadDTO& record) = 0;
};

// A row of the recent-read list: the comic's cover and name, "更新日期:"
// with the day it was last read and "最后阅读:" with the chapter.
class VEXOMyRecentreadCell : public VEXOBookshelfPlaceCell {
    Q_OBJECT
public:
    static constexpr int kDividerTag = 611;
    static constexpr int kDateCaptionTag = 612;

    explicit VEXOMyRecentreadCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    // Not owned; the recent-read list sets itself.
    void setDelegate(VEXOMyRecentreadCellDelegate* delegate) { m_delegate = delegate; }
    void layoutRecendRead(const VEXORecendReadDTO& record);
    void setRecendRead(const VEXORecendReadDTO& record);
    const VEXORecendReadDTO& recendRead() const { return m_recendRead; }

protected:
    void placeLines(const QRectF& name) override;
    void deleteTapped() override;

private:
    platform::Label* m_dateCaption = nullptr;
    VEXORecendReadDTO m_recendRead;
    VEXOMyRecentreadCellDelegate* m_delegate = nullptr;
};
