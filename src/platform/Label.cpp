#include "platform/Label.h"

#include "platform/Fonts.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace platform {

Label::Label(QWidget* parent)
    : Label(QString(), parent)
{
}

Label::Label(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setUserInteractionEnabled(false);
    setFont(Fonts::labelFont());
    setText(text);
}

void Label::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void Label::setBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

void Label::setNumberOfLines(int lines)
{
    m_lines = qMax(0, lines);
    setWordWrap(m_lines != 1);
    update();
}

void Label::setShadowColor(const QColor& color)
{
    m_shadowColor = color;
    update();
}

void Label::setShadowOffset(const QPointF& offset)
{
    m_shadowOffset = offset;
    update();
}

QStringList Label::visibleLines() const
{
    const QString content = text();
    if (content.isEmpty())
        return {};
    const QFontMetricsF metrics(font());
    const qreal width = qMax<qreal>(1, contentsRect().width());
    QString prepared = content;
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(prepared, font());
    QTextOption option;
    option.setWrapMode(m_lines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (m_lines > 0 && lines.size() == m_lines - 1) {
            // The last allowed line takes the rest of the text, cut to fit.
            QString rest = prepared.mid(line.textStart());
            const bool more = line.textStart() + line.textLength() < prepared.size();
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            if (more || metrics.horizontalAdvance(rest.trimmed()) > width)
                lines.append(metrics.elidedText(rest.trimmed(), Qt::ElideRight, width));
            else
                lines.append(rest.trimmed());
            break;
        }
        QString piece = prepared.mid(line.textStart(), line.textLength());
        while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
            piece.chop(1);
        lines.append(piece);
    }
    layout.endLayout();
    return lines;
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_background.alpha() > 0)
        painter.fillRect(rect(), m_background);
    // A label that shows a picture (a bar's backdrop, a help picture) draws
    // it as the toolkit's label would: stretched over the label when its
    // contents scale, else at its own size where the alignment puts it.
    const QPixmap picture = pixmap();
    if (!picture.isNull()) {
        const QRect area = contentsRect();
        if (hasScaledContents())
            painter.drawPixmap(area, picture);
        else
            painter.drawPixmap(QStyle::alignedRect(layoutDirection(), alignment(),
                                   picture.deviceIndependentSize().toSize(), area),
                picture);
    }
    const QStringList lines = visibleLines();
    if (lines.isEmpty())
        return;
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const QRectF area = contentsRect();
    const qreal lineHeight = metrics.lineSpacing();
    const qreal total = lineHeight * lines.size();
    const Qt::Alignment align = alignment();
    qreal y = area.top();
    if (align & Qt::AlignBottom)
        y = area.bottom() - total;
    else if (!(align & Qt::AlignTop))
        y = area.top() + (area.height() - total) / 2.0;
    const auto drawAll = [&](const QColor& color, const QPointF& shift) {
        painter.setPen(color);
        qreal lineY = y;
        for (const QString& line : lines) {
            const qreal w = metrics.horizontalAdvance(line);
            qreal x = area.left();
            if (align & Qt::AlignHCenter)
                x = area.left() + (area.width() - w) / 2.0;
            else if (align & Qt::AlignRight)
                x = area.right() - w;
            painter.drawText(QPointF(x, lineY + metrics.ascent()) + shift, line);
            lineY += lineHeight;
        }
    };
    if (m_shadowColor.alpha() > 0)
        drawAll(m_shadowColor, m_shadowOffset);
    drawAll(m_textColor, QPointF());
}

} // namespace platform
