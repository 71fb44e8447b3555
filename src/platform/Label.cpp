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
    m_laidOutValid = false;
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

void Label::changeEvent(QEvent* event)
{
    // setText() and setFont() arrive here or in resizeEvent; a changed text
    // is also caught by comparing it in visibleLines().
    if (event->type() == QEvent::FontChange)
        m_laidOutValid = false;
    QLabel::changeEvent(event);
}

void Label::resizeEvent(QResizeEvent* event)
{
    m_laidOutValid = false;
    QLabel::resizeEvent(event);
}

QStringList Label::visibleLines() const
{
    const QString content = text();
    if (content.isEmpty())
        return {};
    const QSizeF area = contentsRect().size();
    if (m_laidOutValid && m_laidOutText == content && m_laidOutSize == area)
        return m_laidOut;
    const QFontMetricsF metrics(font());
    const qreal width = qMax<qreal>(1, area.width());
    QString prepared = content;
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // The text from the line at `start` (`length` long) on as one line, cut
    // to the width with "...". Only what can show on one line is measured,
    // however long the text; when more follows, the "..." says so.
    const auto lastLine = [&](qsizetype start, qsizetype length) {
        QString rest = prepared.mid(start, length * 2 + 256);
        const bool beyond = start + rest.size() < prepared.size();
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        rest = rest.trimmed();
        if (beyond)
            return metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
        return metrics.horizontalAdvance(rest) > width ? metrics.elidedText(rest, Qt::ElideRight, width) : rest;
    };
    QTextLayout layout(prepared, font());
    QTextOption option;
    option.setWrapMode(m_lines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    QList<qreal> heights;
    QList<qreal> ascents;
    qreal bottom = 0;
    qsizetype previousStart = 0;
    qsizetype previousLength = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Wrapped lines stop where the label ends: a line below it would not
        // be seen, so the one above it takes the rest, cut.
        if (m_lines != 1 && !lines.isEmpty() && bottom + line.height() > area.height() + 0.5) {
            lines.last() = lastLine(previousStart, previousLength);
            break;
        }
        heights.append(line.height());
        ascents.append(line.ascent());
        if (m_lines > 0 && lines.size() == m_lines - 1) {
            // The last allowed line takes the rest of the text, cut to fit.
            lines.append(lastLine(line.textStart(), line.textLength()));
            break;
        }
        QString piece = prepared.mid(line.textStart(), line.textLength());
        while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
            piece.chop(1);
        lines.append(piece);
        previousStart = line.textStart();
        previousLength = line.textLength();
        bottom += line.height();
    }
    layout.endLayout();
    m_laidOut = lines;
    m_laidOutHeights = heights;
    m_laidOutAscents = ascents;
    m_laidOutText = content;
    m_laidOutSize = area;
    m_laidOutValid = true;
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
    // Lines stand as tall as they were laid out, so a text fills the height
    // it was measured with.
    const QList<qreal> heights = m_laidOutHeights;
    const QList<qreal> ascents = m_laidOutAscents;
    const auto lineHeight = [&](qsizetype i) { return i < heights.size() ? heights.at(i) : metrics.lineSpacing(); };
    const auto lineAscent = [&](qsizetype i) { return i < ascents.size() ? ascents.at(i) : metrics.ascent(); };
    qreal total = 0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        total += lineHeight(i);
    const Qt::Alignment align = alignment();
    qreal y = area.top();
    if (align & Qt::AlignBottom)
        y = area.bottom() - total;
    else if (!(align & Qt::AlignTop))
        y = area.top() + (area.height() - total) / 2.0;
    const auto drawAll = [&](const QColor& color, const QPointF& shift) {
        painter.setPen(color);
        qreal lineY = y;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            const qreal w = metrics.horizontalAdvance(line);
            qreal x = area.left();
            if (align & Qt::AlignHCenter)
                x = area.left() + (area.width() - w) / 2.0;
            else if (align & Qt::AlignRight)
                x = area.right() - w;
            painter.drawText(QPointF(x, lineY + lineAscent(i)) + shift, line);
            lineY += lineHeight(i);
        }
    };
    if (m_shadowColor.alpha() > 0)
        drawAll(m_shadowColor, m_shadowOffset);
    drawAll(m_textColor, QPointF());
}

} // namespace platform
