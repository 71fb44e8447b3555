/*
 * Draws a button whose background, centre picture, title and title colour may differ per state,
 * with each lookup going through pick. currentState chooses the state from enabled, pressed and
 * selected, and pick finds that state's value or falls back to another state's. The setters store
 * a value and repaint; the picture setters also call updateGeometry, because sizeHint is taken
 * from the normal-state pictures. paintEvent stretches the background over the whole button, then
 * lays out the picture and title as one block inside the inset area.
 */
#include "platform/ImageButton.h"

#include "platform/Fonts.h"
#include "platform/ImageLibrary.h"

#include <QPainter>

namespace platform {

ImageButton::ImageButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFont(Fonts::helveticaBold(15));
    setFocusPolicy(Qt::NoFocus);
    // Only the normal colour is set here, so every state without its own colour draws its title in
    // white.
    m_titleColor.insert(State::Normal, Qt::white);
}

// Tries the exact state first, then the selected value for a pressed selected button, then normal;
// with no normal entry it returns a default T (null pixmap, empty string, invalid colour).
template <typename T>
T ImageButton::pick(const QHash<State, T>& values) const
{
    const State state = currentState();
    const auto it = values.constFind(state);
    if (it != values.constEnd())
        return *it;
    // A selected button that is pressed shows its selected look when it has
    // no pressed one.
    if (state == State::Highlighted && m_selected && values.contains(State::Selected))
        return values.value(State::Selected);
    return values.value(State::Normal);
}

void ImageButton::setBackgroundImage(const QPixmap& image, State state)
{
    m_background.insert(state, image);
    updateGeometry();
    update();
}

void ImageButton::setBackgroundImageNamed(const QString& name, State state)
{
    // An empty name stores a null pixmap, which constFind in pick still finds, so that state shows
    // no picture instead of falling back to normal.
    setBackgroundImage(name.isEmpty() ? QPixmap() : ImageLibrary::pixmap(name), state);
}

void ImageButton::setImage(const QPixmap& image, State state)
{
    m_image.insert(state, image);
    updateGeometry();
    update();
}

void ImageButton::setImageNamed(const QString& name, State state)
{
    setImage(name.isEmpty() ? QPixmap() : ImageLibrary::pixmap(name), state);
}

void ImageButton::setTitle(const QString& title, State state)
{
    m_title.insert(state, title);
    if (state == State::Normal)
        setText(title); // for accessibility and tests that read text()
    update();
}

void ImageButton::setTitleColor(const QColor& color, State state)
{
    m_titleColor.insert(state, color);
    update();
}

void ImageButton::setTitleEdgeInsets(const QMargins& insets)
{
    m_titleInsets = insets;
    update();
}

void ImageButton::setContentHorizontalAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void ImageButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

ImageButton::State ImageButton::currentState() const
{
    // Disabled outranks pressed and pressed outranks selected, so a disabled selected button shows
    // its disabled look.
    if (!isEnabled())
        return State::Disabled;
    if (isDown())
        return State::Highlighted;
    if (m_selected)
        return State::Selected;
    return State::Normal;
}

QString ImageButton::currentTitle() const
{
    return pick(m_title);
}

QPixmap ImageButton::currentBackgroundImage() const
{
    return pick(m_background);
}

QPixmap ImageButton::currentImage() const
{
    return pick(m_image);
}

QSize ImageButton::sizeHint() const
{
    // The normal background wins, then the normal picture; otherwise the title width plus 20 by
    // 30, e.g. an 80 px title gives 100x30.
    const QPixmap bg = m_background.value(State::Normal);
    if (!bg.isNull())
        return bg.deviceIndependentSize().toSize();
    const QPixmap img = m_image.value(State::Normal);
    if (!img.isNull())
        return img.deviceIndependentSize().toSize();
    return QSize(fontMetrics().horizontalAdvance(m_title.value(State::Normal)) + 20, 30);
}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap bg = currentBackgroundImage();
    if (!bg.isNull())
        p.drawPixmap(rect(), bg);
    const QRect area = rect().marginsRemoved(m_titleInsets);
    const QPixmap img = currentImage();
    const QString title = currentTitle();
    const QSizeF imgSize = img.isNull() ? QSizeF() : img.deviceIndependentSize();
    const qreal titleWidth = title.isEmpty() ? 0 : fontMetrics().horizontalAdvance(title);
    const qreal gap = (!img.isNull() && !title.isEmpty()) ? 4 : 0;
    // The picture, gap and title are laid out as one block no wider than the area: a 24 px
    // picture, 4 px gap and 60 px title give 88, centred in a 200 px area at left + 56.
    const qreal total = qMin<qreal>(area.width(), imgSize.width() + gap + titleWidth);
    qreal x = area.left() + (area.width() - total) / 2.0;
    if (m_alignment & Qt::AlignLeft)
        x = area.left();
    else if (m_alignment & Qt::AlignRight)
        x = area.right() - total;
    if (!img.isNull()) {
        // The picture shrinks to fit the area and is centred vertically; the source rectangle
        // covers all of its pixels, so a high-density pixmap is drawn whole.
        const QSizeF s = imgSize.boundedTo(QSizeF(area.size()));
        p.drawPixmap(QRectF(QPointF(x, area.top() + (area.height() - s.height()) / 2.0), s), img,
            QRectF(QPointF(0, 0), img.size()));
        x += s.width() + gap;
    }
    if (!title.isEmpty()) {
        p.setPen(pick(m_titleColor));
        p.setFont(font());
        // The title runs from x to the area's inclusive right edge, hence +1, and is elided to
        // that width.
        const QRectF textRect(x, area.top(), area.right() + 1 - x, area.height());
        const QString shown = fontMetrics().elidedText(title, Qt::ElideRight, int(textRect.width()));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

} // namespace platform
