/*
 * Builds the two row kinds of the ticket record lists: a record row with date, name and count
 * columns, and the single empty-state row with two grey lines. Both use centredLabel for their
 * centred Helvetica labels.
 */
#include "account/VEXOTicketLogCell.h"

#include "common/VEXOCountText.h"
#include "platform/Fonts.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ViewStyle.h"

#include <QDateTime>

namespace {

platform::Label* centredLabel(QWidget* parent, qreal fontSize, const QColor& colour)
{
    auto* label = new platform::Label(parent);
    label->setFont(platform::Fonts::helvetica(fontSize));
    label->setTextColor(colour);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

VEXOTicketLogCell::VEXOTicketLogCell(int listWidth)
    : platform::TableViewCell(reuseIdentifier())
{
    platform::setBackgroundColor(contentView(), Qt::transparent);
    m_dateLabel = centredLabel(contentView(), 13, Qt::black);
    // The columns are 269 + 135 + 135 = 539 wide, and the separator at y 44 makes each row 45
    // pixels tall.
    m_dateLabel->setGeometry(0, 0, 269, 44);
    m_nameLabel = centredLabel(contentView(), 11, Qt::black);
    m_nameLabel->setGeometry(269, 0, 135, 44);
    m_countLabel = centredLabel(contentView(), 11, Qt::black);
    m_countLabel->setGeometry(404, 0, 135, 44);
    m_separator = new platform::ImageView(contentView());
    m_separator->setImageNamed(QStringLiteral("compartimage"));
    m_separator->setGeometry(0, 44, listWidth, 1);
}

QString VEXOTicketLogCell::dateText(const QDateTime& date)
{
    // Converted to local time, then formatted as a four-digit year, month and day, followed by
    // 24-hour time.
    return date.toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

void VEXOTicketLogCell::setRecord(const QDateTime& date, const QString& name, int count)
{
    m_dateLabel->setText(dateText(date));
    m_nameLabel->setText(name);
    m_countLabel->setText(VEXOCountText::accountCount(count));
}

VEXOTicketLogEmptyCell::VEXOTicketLogEmptyCell(int tableWidth, const QString& firstLine, const QString& secondLine)
    : platform::TableViewCell(reuseIdentifier())
{
    // The empty row fills the table's height and does not highlight when tapped.
    setSelectionStyle(SelectionStyle::None);
    platform::setBackgroundColor(contentView(), Qt::transparent);
    const QColor grey(148, 148, 148);
    m_firstLabel = centredLabel(contentView(), 12, grey);
    // 10-pixel margins on each side. The second line sits directly under the first (232 + 20 =
    // 252).
    m_firstLabel->setGeometry(10, 232, tableWidth - 20, 20);
    m_firstLabel->setText(firstLine);
    m_secondLabel = centredLabel(contentView(), 12, grey);
    m_secondLabel->setGeometry(10, 252, tableWidth - 20, 20);
    m_secondLabel->setText(secondLine);
}
