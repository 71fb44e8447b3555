/*
 * Shows a name or author with the searched keyword in another colour, cutting long text to a
 * maximum count followed by "...". The constructor finds the keyword and, when the text is cut,
 * narrows the view to the cut text and clamps the highlight. paintEvent draws the text before,
 * inside and after the highlight side by side, then the dots.
 */
#include "catalogue/VEXOFontView.h"

#include "common/VEXOUtility.h"
#include "platform/Fonts.h"

#include <QPainter>

VEXOFontView::VEXOFontView(const QRect& frame, const QString& drawText, const QString& keyWord, int visiableMaxCount,
    bool comicName, QWidget* parent)
    : QWidget(parent)
    , m_text(drawText)
    , m_maxCount(qMax(0, visiableMaxCount))
    , m_comicName(comicName)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Searched in the text itself: lower-casing first could change its
    // length and move the highlight.
    const int found = keyWord.isEmpty() ? -1 : m_text.indexOf(keyWord, 0, Qt::CaseInsensitive);
    if (found >= 0) {
        m_begin = found;
        m_end = found + int(keyWord.size());
    }
    // Text that is not cut keeps the given frame and its highlight unchanged.
    const int shown = shownLength();
    if (shown >= m_text.size())
        return;
    const QString cut = m_text.left(shown) + QStringLiteral("...");
    const QSizeF size = VEXOUtility::heightForText(cut, textFont(), platform::LineBreakMode::TruncateTail,
        m_comicName ? 1000 : 500);
    // The width is the measured cut text plus 15 points; the height stays as given.
    resize(qCeil(size.width()) + 15, height());
    if (found >= 0) {
        // Example: text "abcdefgh" with 5 shown and keyword "efg" at 4 gives 4..7, clamped to
        // 4..5, so only "e" is green; keyword "gh" at 6 gives begin 6 > 4, so both become 4 and
        // nothing is green.
        m_end = qMin(m_end, shown);
        if (m_begin > shown - 1 || m_begin >= m_end)
            m_begin = m_end = qMax(0, shown - 1);
    }
}

int VEXOFontView::shownLength() const
{
    if (m_text.size() <= m_maxCount)
        return int(m_text.size());
    int shown = m_maxCount;
    // Half a character is never drawn.
    if (shown > 0 && m_text.at(shown - 1).isHighSurrogate())
        --shown;
    return shown;
}

QFont VEXOFontView::textFont() const
{
    return platform::Fonts::helvetica(m_comicName ? 19 : 14);
}

QColor VEXOFontView::highlightColour()
{
    return QColor::fromRgbF(0.4f, 0.55f, 0.0f);
}

void VEXOFontView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFont font = textFont();
    p.setFont(font);
    const QFontMetricsF fm(font);
    const QColor plain = m_comicName ? QColor(Qt::black) : QColor::fromRgbF(0.45f, 0.45f, 0.45f);
    const QString shown = shownText();
    const QString parts[3] = { shown.left(m_begin), shown.mid(m_begin, m_end - m_begin), shown.mid(m_end) };
    const QColor colours[3] = { plain, highlightColour(), plain };
    qreal x = 0;
    const qreal baseline = fm.ascent();
    for (int i = 0; i < 3; ++i) {
        if (parts[i].isEmpty())
            continue;
        p.setPen(colours[i]);
        p.drawText(QPointF(x, baseline), parts[i]);
        // Each part starts where the previous one's advance ends, so the three parts join into one
        // line.
        x += fm.horizontalAdvance(parts[i]);
    }
    if (isCut()) {
        p.setPen(Qt::black);
        p.drawText(QPointF(x, baseline), QStringLiteral("..."));
    }
}
