/*
 * A table row widget built from a content view, an optional text label and an optional delete
 * button, where the label and the button are made only when first needed. layoutSubviews places
 * all three from the cell's current size, and it runs again on resize, on an accessory change,
 * after the label is made and after the button is removed. showDeleteButton slides the button in
 * from the right edge and moves the content view left by the same width; hideDeleteButton removes
 * the button and lays the cell out again. paintEvent draws, in order, the background, the
 * selection fill, the disclosure chevron and the separator.
 */
#include "platform/TableViewCell.h"

#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/Label.h"

#include <QPainter>
#include <QPushButton>

namespace platform {

namespace {
// This is both the delete button's width and how far the content view moves left while the button
// shows.
constexpr int kDeleteButtonWidth = 82;
// Taken off the content view's right side whenever an accessory is set, which leaves room for the
// chevron drawn near the right edge.
constexpr int kAccessoryWidth = 33;
// The separator starts this far from the left edge and runs to the right edge.
constexpr int kSeparatorInset = 15;
}

TableViewCell::TableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent)
    , m_reuseIdentifier(reuseIdentifier)
{
    // Made once and never replaced, so contentView() is set for every constructed cell.
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
}

TableViewCell::~TableViewCell() = default;

Label* TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = new Label(m_contentView);
        m_textLabel->setFont(Fonts::helveticaBold(18));
        m_textLabel->show();
        // Lays the cell out at once so the new label gets its geometry now, not at the next
        // resize.
        layoutSubviews();
    }
    return m_textLabel;
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    m_selectionStyle = style;
    update();
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    // Setting the same type again skips the relayout and the repaint.
    if (m_accessory == type)
        return;
    m_accessory = type;
    layoutSubviews();
    update();
}

void TableViewCell::setBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

void TableViewCell::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void TableViewCell::prepareForReuse()
{
    hideDeleteButton();
    setSelected(false);
}

void TableViewCell::setSeparatorVisible(bool visible, const QColor& color)
{
    if (m_separatorVisible == visible && m_separatorColor == color)
        return;
    m_separatorVisible = visible;
    m_separatorColor = color;
    update();
}

void TableViewCell::showDeleteButton(const QString& title, std::function<void()> onTap)
{
    if (m_deleteButton)
        return;
    m_deleteButton = new QPushButton(title, this);
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_deleteButton->setFont(Fonts::helvetica(17));
    m_deleteButton->setFocusPolicy(Qt::NoFocus);
    m_deleteButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgb(255, 59, 48); color: white; border: none; }"
        "QPushButton:pressed { background: rgb(200, 40, 32); }"));
    // Starts at x = width(), just outside the cell, so the animation slides it into view from the
    // right.
    m_deleteButton->setGeometry(width(), 0, kDeleteButtonWidth, height());
    m_deleteButton->show();
    connect(m_deleteButton, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        // An empty function is allowed; a click then does nothing.
        if (onTap)
            onTap();
    });
    const QRect buttonEnd(width() - kDeleteButtonWidth, 0, kDeleteButtonWidth, height());
    QRect contentEnd = m_contentView->geometry();
    // Example: on a 320-wide cell the button ends at x 238 to 320, and the content view moves to x
    // -82 with its width kept.
    contentEnd.moveLeft(-kDeleteButtonWidth);
    animate(this, 0.2, Curve::EaseOut, [&](Animator& a) {
        a.geometry(m_deleteButton, buttonEnd);
        a.geometry(m_contentView, contentEnd);
    });
}

void TableViewCell::hideDeleteButton()
{
    if (!m_deleteButton)
        return;
    // Possibly inside the button's own click: let it go later.
    m_deleteButton->hide();
    m_deleteButton->deleteLater();
    // Cleared before layoutSubviews so that the layout sees no button and puts the content view
    // back at x 0.
    m_deleteButton = nullptr;
    layoutSubviews();
}

void TableViewCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void TableViewCell::layoutSubviews()
{
    const int accessory = m_accessory == AccessoryType::None ? 0 : kAccessoryWidth;
    const int shift = m_deleteButton ? -kDeleteButtonWidth : 0;
    // Example: a 320-wide cell with an accessory and no delete button gives the content view x 0
    // with width 287; with the button shown, x becomes -82 and the width stays 287.
    m_contentView->setGeometry(shift, 0, width() - accessory, height());
    if (m_deleteButton)
        m_deleteButton->setGeometry(width() - kDeleteButtonWidth, 0, kDeleteButtonWidth, height());
    if (m_textLabel)
        m_textLabel->setGeometry(15, 0, qMax(0, m_contentView->width() - 30), height());
}

void TableViewCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A fully transparent colour means no fill at all.
    if (m_background.alpha() > 0)
        p.fillRect(rect(), m_background);
    // Drawn over the background, and only when the selection style is not None.
    if (m_selected && m_selectionStyle != SelectionStyle::None)
        p.fillRect(rect(), QColor(217, 217, 217));
    if (m_accessory == AccessoryType::DisclosureIndicator) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(199, 199, 204), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal cx = width() - 20;
        const qreal cy = height() / 2.0;
        // A right-pointing chevron 7 wide and 14 tall, centred vertically, with its tip 17 px from
        // the right edge.
        p.drawPolyline(QPolygonF({ QPointF(cx - 4, cy - 7), QPointF(cx + 3, cy), QPointF(cx - 4, cy + 7) }));
    }
    if (m_separatorVisible) {
        // Antialiasing is switched back off because the chevron may have turned it on, and the 1
        // px bottom line should stay sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(kSeparatorInset, height() - 1, width() - kSeparatorInset, 1), m_separatorColor);
    }
}

} // namespace platform
