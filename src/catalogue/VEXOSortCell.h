#pragma once

#include "model/VEXOSortDTO.h"
#include "platform/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
class RemoteImageView;
}

// A row of the category list: the framed cover with its exclusive mark, the
// name, how long ago the comic was updated (or that it is finished), the
// author, the popularity count and up to three lines of description, on
// one of three band pictures that the list chooses by row.
class VEXOSortCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 156;

    explicit VEXOSortCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    // Fills the row from the record.
    void setComicList(const VEXOSortDTO& comic);
    // In the finished-comics list the update age reads "已完结".
    bool isFinshHidden() const { return m_isFinshHidden; }
    void setIsFinshHidden(bool hidden) { m_isFinshHidden = hidden; }

    // The three band pictures; the list shows one per row.
    platform::ImageView* lineImageView() const { return m_lineImageView; }
    platform::ImageView* fLineImageView() const { return m_fLineImageView; }
    platform::ImageView* ffLineImageView() const { return m_ffLineImageView; }

    // What the row shows (for the list and tests).
    platform::RemoteImageView* coverView() const { return m_cover; }
    platform::ImageView* markView() const { return m_mark; }
    platform::Label* nameLabel() const { return m_name; }
    platform::Label* updateAgeLabel() const { return m_updateAge; }
    platform::Label* authorLabel() const { return m_author; }
    platform::Label* clickLabel() const { return m_click; }
    platform::Label* descriptionLabel() const { return m_description; }

    // The number of lines a description of that measured height gets: more
    // than 46 points three, more than 30 two, else one.
    static int descriptionLines(qreal measuredHeight);

private:
    platform::ImageView* m_lineImageView = nullptr;
    platform::ImageView* m_fLineImageView = nullptr;
    platform::ImageView* m_ffLineImageView = nullptr;
    platform::RemoteImageView* m_cover = nullptr;
    platform::ImageView* m_mark = nullptr;
    platform::Label* m_name = nullptr;
    platform::Label* m_updateAge = nullptr;
    platform::Label* m_author = nullptr;
    platform::Label* m_click = nullptr;
    platform::Label* m_description = nullptr;
    bool m_isFinshHidden = false;
};
