#pragma once

#include "model/VEXOBookShelfDTO.h"
#include "platform/TableViewCell.h"

namespace platform {
class ImageButton;
class ImageView;
class Label;
class RemoteImageView;
}

// Told that a shelf row's delete button was tapped.
class VEXOMyBookshelfCellDelegate {
public:
    virtual ~VEXOMyBookshelfCellDelegate() = default;
    virtual void deleteABookshelf(const VEXOBookShelfDTO& record) = 0;
};

// A row of the shelf list. Layout 0 (the update order) shows the cover in
// its frame, the name with the update or unread mark, a line, the update
// date, the latest chapter and the last chapter read over a shelf board;
// layout 1 (the letter sections) shows the name only. In edit mode the
// delete button shows.
class VEXOMyBookshelfCell : public platform::TableViewCell {
    Q_OBJECT
public:
    // Fixed parts found by tag.
    static constexpr int kLineTag = 500;
    static constexpr int kUpdateCaptionTag = 501;
    static constexpr int kLatestCaptionTag = 502;
    static constexpr int kReadCaptionTag = 503;

    explicit VEXOMyBookshelfCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~VEXOMyBookshelfCell() override;

    // Places the parts for the record and the layout.
    void layoutBookShelfCell(const VEXOBookShelfDTO& record);
    // Shows the record and remembers it for the delete button.
    void setBookshelf(const VEXOBookShelfDTO& record);
    const VEXOBookShelfDTO& bookShelfDTO() const { return m_bookShelfDTO; }

    bool isEdit() const { return m_isEdit; }
    void setIsEdit(bool on);
    int bookshelfCellTaxis() const { return m_bookshelfCellTaxis; }
    void setBookshelfCellTaxis(int taxis) { m_bookshelfCellTaxis = taxis; }
    // Not owned; the shelf list sets itself.
    void setDelegate(VEXOMyBookshelfCellDelegate* delegate) { m_delegate = delegate; }

    platform::ImageView* spaceImageView() const { return m_spaceImageView; }
    platform::ImageView* spaceImageView1() const { return m_spaceImageView1; }
    platform::ImageView* spaceImageView2() const { return m_spaceImageView2; }

    platform::RemoteImageView* bookShelfImage() const { return m_bookShelfImage; }
    platform::ImageView* gengxinImage() const { return m_gengxinImage; }
    platform::Label* nameLabel() const { return m_nameLabel; }
    platform::Label* updateLabel() const { return m_updateLabel; }
    platform::Label* newchapterLabel() const { return m_newchapterLabel; }
    platform::Label* lastchapterLabel() const { return m_lastchapterLabel; }
    platform::ImageButton* editBtn() const { return m_editBtn; }

    // The update date as the row shows it: "yyyy-MM-dd" in the device's
    // time zone, or "暂无更新" without a time.
    static QString updateDateText(const QDateTime& time);

protected:
    void layoutSubviews() override;

private:
    void placeParts();
    void deleteTapped();

    platform::RemoteImageView* m_bookShelfImage = nullptr;
    platform::ImageView* m_imageBack = nullptr;
    platform::ImageView* m_gengxinImage = nullptr;
    platform::Label* m_nameLabel = nullptr;
    platform::Label* m_updateLabel = nullptr;
    platform::Label* m_newchapterLabel = nullptr;
    platform::Label* m_lastchapterLabel = nullptr;
    platform::ImageButton* m_editBtn = nullptr;
    platform::ImageView* m_lineImage = nullptr;
    platform::Label* m_captions[3] = {};
    int m_bookshelfCellTaxis = 0;
    VEXOBookShelfDTO m_bookShelfDTO;
    platform::ImageView* m_spaceImageView = nullptr;
    platform::ImageView* m_spaceImageView1 = nullptr;
    platform::ImageView* m_spaceImageView2 = nullptr;
    bool m_isEdit = false;
    VEXOMyBookshelfCellDelegate* m_delegate = nullptr;
};
