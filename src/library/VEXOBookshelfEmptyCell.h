#pragma once

#include "platform/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
}

// The one row of an empty library list: the grey mascot with two centred
// grey lines under it. Its contents lie at the row's y 193 to 320, so the
// lists give this row a height that shows them (kHeight).
class VEXOBookshelfEmptyCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 330;

    VEXOBookshelfEmptyCell(const QString& reuseIdentifier, const QString& firstLine, const QString& secondLine,
        QWidget* parent = nullptr);

    platform::Label* firstLabel() const { return m_first; }
    platform::Label* secondLabel() const { return m_second; }

protected:
    void layoutSubviews() override;

private:
    platform::Label* m_first = nullptr;
    platform::Label* m_second = nullptr;
    platform::ImageView* m_picture = nullptr;
};
