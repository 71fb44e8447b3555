#pragma once

#include "model/VEXOSortDTO.h"

#include <QWidget>

#include <optional>

namespace platform {
class ImageButton;
class ImageView;
class Label;
}

// A comic shown as its framed cover, tappable, with the name on a dark
// strip over the cover's foot and the exclusive or signed mark in the
// corner: the base of the category grid's items and the home tiles. A tile
// without a record shows nothing and does nothing when tapped.
class VEXOCoverTile : public QWidget {
    Q_OBJECT
public:
    ~VEXOCoverTile() override;

    // Shows the record and remembers it for the tap.
    void showRecord(const VEXOSortDTO& comic);
    // Forgets the record; the tile hides.
    void clearRecord();
    const std::optional<VEXOSortDTO>& record() const { return m_record; }

    platform::ImageButton* coverButton() const { return m_coverButton; }
    platform::Label* nameLabel() const { return m_name; }
    platform::ImageView* markView() const { return m_mark; }

protected:
    // `stripInset` is the name strip's extra left inset over the cover
    // (the home tiles' strip starts one point further in).
    VEXOCoverTile(const QRect& frame, qreal stripInset, QWidget* parent);
    // The cover was tapped.
    virtual void coverTapped() = 0;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    void showCover(const QString& url);

    qreal m_stripInset = 0;
    platform::ImageView* m_frame = nullptr;
    platform::ImageButton* m_coverButton = nullptr;
    platform::ImageView* m_mark = nullptr;
    QWidget* m_strip = nullptr;
    platform::Label* m_name = nullptr;
    std::optional<VEXOSortDTO> m_record;
    QString m_coverUrl;
    quint64 m_coverTicket = 0;
};
