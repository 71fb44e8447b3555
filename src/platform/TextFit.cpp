/*
 * Sizes label text with Qt's text layout. frameWithin and wrappedSize each lay the text out line
 * by line at a given width and add up the line heights; line breaks become line separators, and
 * wrapping is off when the limit is one line. setTextKeepingTail instead measures a single line
 * with font metrics and shortens only the head. The functions share no state, and each reads the
 * label's font, margins and line limit at the moment of the call.
 */
#include "platform/TextFit.h"

#include "platform/Label.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace platform {

QRect frameWithin(const Label* label, const QRect& room)
{
    const QMargins margins = label->contentsMargins();
    const int lines = label->numberOfLines();
    // At least 1, so a room narrower than the label's margins still gets a positive width to lay
    // out against.
    const qreal width = qMax(1, room.width() - margins.left() - margins.right());
    qreal needed = 0;
    if (!label->text().isEmpty()) {
        QString prepared = label->text();
        // QChar::LineSeparator is the character QTextLayout starts a new line at.
        prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(prepared, label->font());
        QTextOption option;
        option.setWrapMode(lines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // A limit of 0 means no line limit; the loop stops when the text runs out, which gives an
        // invalid line.
        for (int count = 0; lines == 0 || count < lines; ++count) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            needed += line.height();
            if (needed >= room.height())
                break;
        }
        layout.endLayout();
    }
    // Margins are added back and the result is capped at the room. A 36 px text with 2 px margins
    // above and below gives 40; in a room of 100 the frame sits at y + 30.
    const int height = qMin(room.height(), int(std::ceil(needed)) + margins.top() + margins.bottom());
    return QRect(room.x(), room.y() + (room.height() - height) / 2, room.width(), height);
}

QSize wrappedSize(const QString& text, const QFont& font, qreal width, int lines)
{
    // Returns a default QSize, not a measured one.
    if (text.isEmpty() || width <= 0)
        return {};
    QString prepared = text;
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(lines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (int count = 0; lines == 0 || count < lines; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        height += line.height();
        // With NoWrap the natural width can exceed `width`; the cap keeps the size within it.
        widest = qMax(widest, qMin(line.naturalTextWidth(), width));
    }
    layout.endLayout();
    return QSize(int(std::ceil(widest)), int(std::ceil(height)));
}

void setTextKeepingTail(Label* label, const QString& head, const QString& tail)
{
    const QFontMetricsF metrics(label->font());
    const qreal width = label->contentsRect().width();
    const QString whole = head + tail;
    if (metrics.horizontalAdvance(whole) <= width) {
        label->setText(whole);
        return;
    }
    // Measured as one run, as the label draws it: the advance of a mixed
    // text (Chinese, Latin, marks) is not the sum of its parts' rounded
    // advances, so the head is shortened until the whole line fits.
    qreal room = width - metrics.horizontalAdvance(tail);
    // When the tail alone fills the width, the head is dropped and only the tail is shown.
    QString shortened = room > 0 ? metrics.elidedText(head, Qt::ElideRight, room) : QString();
    while (!shortened.isEmpty() && metrics.horizontalAdvance(shortened + tail) > width) {
        // The elision width shrinks one unit at a time until head and tail fit together or the
        // head is empty.
        room -= 1;
        shortened = room > 0 ? metrics.elidedText(head, Qt::ElideRight, room) : QString();
    }
    label->setText(shortened + tail);
}

} // namespace platform
