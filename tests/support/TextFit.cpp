#include "support/TextFit.h"

#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/ScrollView.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QLabel>
#include <QWidget>

namespace testsupport {

namespace {

bool shownIn(const QWidget* view, const QWidget* window)
{
    return view->isVisibleTo(window) && !view->size().isEmpty();
}

// The part of `view` (in window coordinates) that its ancestors leave
// visible.
QRect visibleRect(const QWidget* view, const QWidget* window)
{
    QRect r(view->mapTo(window, QPoint(0, 0)), view->size());
    for (const QWidget* p = view->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r & window->rect();
}

bool insideScrollContent(const QWidget* view, const QWidget* window)
{
    for (const QWidget* p = view->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const platform::ScrollView*>(p))
            return true;
    }
    return false;
}

} // namespace

// Where a label's lines are drawn, in its parent's coordinates: as wide as
// its widest line and as tall as its lines, placed by its alignment.
QRectF drawnLines(const QLabel* label)
{
    QStringList lines;
    if (auto* l = qobject_cast<const platform::Label*>(label))
        lines = l->visibleLines();
    else
        lines = label->text().split(QLatin1Char('\n'));
    const QFontMetricsF metrics(label->font());
    qreal width = 0;
    for (const QString& line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    const qreal height = metrics.height() * lines.size();
    const QRectF area = QRectF(label->contentsRect()).translated(label->pos());
    const Qt::Alignment align = label->alignment();
    qreal x = area.left();
    if (align & Qt::AlignHCenter)
        x = area.left() + (area.width() - width) / 2;
    else if (align & Qt::AlignRight)
        x = area.right() - width;
    qreal y = area.top() + (area.height() - height) / 2;
    if (align & Qt::AlignTop)
        y = area.top();
    else if (align & Qt::AlignBottom)
        y = area.bottom() - height;
    return QRectF(x, y, width, height);
}

QString charactersDrawnAsBoxes(const QString& text, const QFont& font)
{
    QString boxes;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0, end = graphemes.toNextBoundary(); end > start;
         start = end, end = graphemes.toNextBoundary()) {
        const QString character = text.mid(start, end - start);
        QTextLayout layout(character, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            // Glyph 0 of every font is its "missing glyph" box.
            if (run.glyphIndexes().contains(0u)) {
                boxes += character;
                break;
            }
        }
    }
    return boxes;
}

QString emojiDrawnWithoutColour(const QString& emoji, const std::function<QImage(const QString&)>& draw)
{
    QString grey;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, emoji);
    for (qsizetype start = 0, end = graphemes.toNextBoundary(); end > start;
         start = end, end = graphemes.toNextBoundary()) {
        const QString character = emoji.mid(start, end - start);
        if (character.trimmed().isEmpty())
            continue;
        const QImage picture = draw(character);
        int coloured = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel(picture.pixel(x, y));
                coloured += pixel.hsvSaturation() > 120 && pixel.value() > 60 ? 1 : 0;
            }
        }
        // A few pixels of colour: an emoji's, not the fringe of a letter.
        if (coloured < 6)
            grey += character;
    }
    return grey;
}

QStringList textsThatDoNotFit(QWidget* scope)
{
    QWidget* window = scope->window();
    QStringList found;
    QList<QLabel*> texts;
    for (QLabel* label : scope->findChildren<QLabel*>()) {
        if (!shownIn(label, window) || label->text().isEmpty())
            continue;
        texts << label;
        // However many lines, a label stays inside the view that holds it.
        if (QWidget* holder = label->parentWidget(); holder && !holder->rect().contains(label->geometry())) {
            found << QStringLiteral("label \"%1\" at %2,%3 %4x%5 runs out of its %6x%7 place")
                         .arg(label->text())
                         .arg(label->x())
                         .arg(label->y())
                         .arg(label->width())
                         .arg(label->height())
                         .arg(holder->width())
                         .arg(holder->height());
            continue;
        }
        if (label->wordWrap())
            continue;
        auto* own = qobject_cast<platform::Label*>(label);
        if (own && own->numberOfLines() != 1)
            continue;
        // The toolkit's label shortens a long line with "..." itself: what
        // it shows is measured; a plain label shows its whole text.
        const QString shown = own ? own->visibleLines().value(0) : label->text();
        const QFontMetrics fm(label->font());
        const QRect room = label->contentsRect();
        const qreal wide = own ? QFontMetricsF(label->font()).horizontalAdvance(shown) : fm.horizontalAdvance(shown);
        if (wide > room.width() + 0.5 || fm.height() > room.height() + 2)
            found << QStringLiteral("label \"%1\" (%2x%3)").arg(label->text()).arg(room.width()).arg(room.height());
        else if (!insideScrollContent(label, window)
            && visibleRect(label, window) != QRect(label->mapTo(window, QPoint(0, 0)), label->size()))
            found << QStringLiteral("label \"%1\" cut by its parents").arg(label->text());
    }
    // Labels side by side in one view: their lines stay apart.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            if (texts[i]->parentWidget() != texts[j]->parentWidget())
                continue;
            const QRectF a = drawnLines(texts[i]).adjusted(1, 1, -1, -1);
            const QRectF b = drawnLines(texts[j]).adjusted(1, 1, -1, -1);
            if (a.intersects(b))
                found << QStringLiteral("labels \"%1\" and \"%2\" run into each other")
                             .arg(texts[i]->text(), texts[j]->text());
        }
    }
    for (auto* button : scope->findChildren<platform::ImageButton*>()) {
        if (!shownIn(button, window))
            continue;
        const QSizeF picture = button->currentBackgroundImage().deviceIndependentSize();
        // A button without a title has its words in its picture: drawn
        // smaller and out of its shape (squeezed far more one way than the
        // other), they are not read. (A picture only scaled down keeps its
        // shape; a titled button's picture is a ground that stretches.)
        const QString title = button->currentTitle();
        const auto shape = [](qreal w, qreal h) { return h > 0 ? w / h : 0; };
        const qreal distortion = shape(picture.width(), picture.height()) / shape(button->width(), button->height());
        if (title.isEmpty() && !button->size().isEmpty() && picture.width() > button->width()
            && (distortion > 1.5 || distortion < 1 / 1.5))
            found << QStringLiteral("button picture of %1x%2 squeezed into %3x%4")
                         .arg(picture.width())
                         .arg(picture.height())
                         .arg(button->width())
                         .arg(button->height());
        if (title.isEmpty())
            continue;
        const QFontMetrics fm(button->font());
        if (fm.horizontalAdvance(title) > button->width() || fm.height() > button->height())
            found << QStringLiteral("button \"%1\" (%2x%3)").arg(title).arg(button->width()).arg(button->height());
    }
    for (auto* button : scope->findChildren<QAbstractButton*>()) {
        if (qobject_cast<platform::ImageButton*>(button) || !shownIn(button, window) || button->text().isEmpty())
            continue;
        const QFontMetrics fm(button->font());
        if (fm.horizontalAdvance(button->text()) + 8 > button->width())
            found << QStringLiteral("button \"%1\" (%2 wide)").arg(button->text()).arg(button->width());
    }
    return found;
}

} // namespace testsupport
