/*
 * Builds the empty-list row: two grey, centred 15-point lines in the content view and the grey
 * picture above them, then lays all three at fixed positions on each layout pass.
 */
#include "library/VEXOBookshelfEmptyCell.h"

#include "common/VEXOGetLabel.h"
#include "platform/ImageView.h"
#include "platform/Label.h"

VEXOBookshelfEmptyCell::VEXOBookshelfEmptyCell(const QString& reuseIdentifier, const QString& firstLine,
    const QString& secondLine, QWidget* parent)
    : platform::TableViewCell(reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    int i = 0;
    // Walks the two label members through their addresses so one body makes both; i++ == 0 holds
    // only on the first pass, so m_first gets firstLine and m_second gets secondLine.
    for (platform::Label** label : { &m_first, &m_second }) {
        *label = VEXOGetLabel::getNomalLabel_15();
        (*label)->setParent(contentView());
        (*label)->setTextColor(QColor(148, 148, 148));
        (*label)->setAlignment(Qt::AlignCenter);
        (*label)->setText(i++ == 0 ? firstLine : secondLine);
    }
    m_picture = new platform::ImageView(contentView());
    m_picture->setImageNamed(QStringLiteral("greyinkfig.png"));
}

void VEXOBookshelfEmptyCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    m_first->setGeometry(115, 280, 300, 20);
    m_second->setGeometry(115, 300, 300, 20);
    // Only the picture follows the row's width: on a 768-wide row it sits at x (768 - 59) / 2 =
    // 354, while both lines keep x 115 and width 300.
    m_picture->setGeometry((width() - 59) / 2, 193, 59, 77);
}
