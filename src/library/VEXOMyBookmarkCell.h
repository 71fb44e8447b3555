#pragma once

#include "library/VEXOBookshelfPlaceCell.h"
#include "model/VEXOBookMarkDTO.h"

// Told that a bookmark row's delete button was tapped.
class VEXOMyBookmarkCellDelegate {
public:
    virtual ~VEXOMyBookmarkCellDelegate() = default;
    virtual void deleteBookMark(const VEXOBookMarkDTO& record) = 0;
};

// A row of the bookmark list: the comic's cover and name, "添加日期:" with
// the day the mark was added and "添加章节:" with the chapter and page.
class VEXOMyBookmarkCell : public VEXOBookshelfPlaceCell {
    Q_OBJECT
public:
    static constexpr int kDividerTag = 601;

    explicit VEXOMyBookmarkCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    // Not owned; the bookmark list sets itself.
    void setDelegate(VEXOMyBookmarkCellDelegate* delegate) { m_delegate = delegate; }
    void layoutBookMark(const VEXOBookMarkDTO& record);
    void setBookMark(const VEXOBookMarkDTO& record);
    const VEXOBookMarkDTO& bookmark() const { return m_bookmark; }

protected:
    void placeLines(const QRectF& name) override;
    void deleteTapped() override;

private:
    VEXOBookMarkDTO m_bookmark;
    VEXOMyBookmarkCellDelegate* m_delegate = nullptr;
};
