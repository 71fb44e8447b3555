#pragma once

#include "platform/TableViewCell.h"

namespace platform {
class ImageButton;
class ImageView;
class Label;
class RemoteImageView;
}

// What a bookmark row and a recent-read row share: the cover in its frame,
// the comic's name, a divider, a date line and a chapter line, the three
// shelf boards (one shown per row) and the delete button of edit mode. Each
// row places its own lines (placeLines) and fills them.
class VEXOBookshelfPlaceCell : public platform::TableViewCell {
    Q_OBJECT
public:
    ~VEXOBookshelfPlaceCell() override;

    bool isEdit() const { return m_isEdit; }
    void setIsEdit(bool on);
    // Shows the board of a row number (0 "fboytableline.png", 1
    // "boolshelfline1.png", 2 "boytableline.png", by the number modulo 3)
    // and hides the other two.
    void showBoardForRow(int row);

    platform::ImageView* spaceImageView() const { return m_spaceImageView; }
    platform::ImageView* spaceImageView1() const { return m_spaceImageView1; }
    platform::ImageView* spaceImageView2() const { return m_spaceImageView2; }
    platform::RemoteImageView* coverView() const { return m_cover; }
    platform::Label* nameLabel() const { return m_name; }
    platform::Label* dateLabel() const { return m_date; }
    platform::Label* chapterLabel() const { return m_chapter; }
    platform::ImageButton* editBtn() const { return m_editBtn; }
    platform::ImageView* divider() const { return m_divider; }

    // A date as the rows show it: "yyyy-MM-dd" in the device's time zone.
    static QString dayText(const QDateTime& time);

protected:
    VEXOBookshelfPlaceCell(const QString& reuseIdentifier, int dividerTag, QWidget* parent);

    void layoutSubviews() override;
    // Places the divider, the date line and the chapter line under the
    // name (already placed) in a row `width` wide.
    virtual void placeLines(const QRectF& name) = 0;
    // Shows the cover of a web address, with the default cover until it
    // arrives, and the name.
    void showComic(const QString& coverUrl, const QString& name);
    // The delete button was tapped.
    virtual void deleteTapped() = 0;

private:
    void placeParts();

    platform::ImageView* m_spaceImageView = nullptr;
    platform::ImageView* m_spaceImageView1 = nullptr;
    platform::ImageView* m_spaceImageView2 = nullptr;
    platform::ImageView* m_imageBack = nullptr;
    platform::RemoteImageView* m_cover = nullptr;
    platform::Label* m_name = nullptr;
    platform::ImageView* m_divider = nullptr;
    platform::Label* m_date = nullptr;
    platform::Label* m_chapter = nullptr;
    platform::ImageButton* m_editBtn = nullptr;
    bool m_isEdit = false;
};
