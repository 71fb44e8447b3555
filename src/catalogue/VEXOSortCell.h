#pragma once

#include "model/VEXOSortDTO.h"
#include "platform/TableViewCell.h"

#include <QPixmap>
#include <QString>

namespace platform {
class ImageView;
class Label;
class RemoteImageView;
}

// A row of the category list: the framed cover with its exclusive mark, the
// name, how long ago the comic was updated (or that it is finished), the
// author, the popularity count and up to three lines of description, on
// one of three band pictures that the list chooses by row. The row's fixed
// pictures (band, cover frame, separator) and captions are drawn once into
// one picture per band and size, shared by every row, and painted in one go.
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

    // The band picture under the row: 0 "fboytableline.png", 1
    // "boolshelfline1.png", 2 "boytableline.png"; the list picks it by row.
    int band() const { return m_band; }
    void setBand(int band);
    static QString bandPictureName(int band);
    // The row's fixed pictures and captions on that band, at the size.
    static QPixmap backdrop(int band, const QSize& size, qreal devicePixelRatio);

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_band = 0;
    platform::RemoteImageView* m_cover = nullptr;
    platform::ImageView* m_mark = nullptr;
    platform::Label* m_name = nullptr;
    platform::Label* m_updateAge = nullptr;
    platform::Label* m_author = nullptr;
    platform::Label* m_click = nullptr;
    platform::Label* m_description = nullptr;
    bool m_isFinshHidden = false;
};
