/*
 * Builds five numbered star buttons and a label, and keeps the stars' selection, the label's word
 * and the layout in step with one rating from 0 to 5. A click goes through tapButtonTag(), which
 * sets the rating and then tells the delegate. setRating() and setRatingTexts() change only what
 * is shown. The layout is worked out again on every resize.
 */
#include "platform/StarRating.h"

#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/Label.h"
#include "platform/ViewTag.h"

#include <QPointer>

namespace platform {

namespace {
// A row of five stars spans 4 * 44 + 24 = 200 pixels, with the 20-pixel label 8 pixels under the
// stars.
constexpr int kStarSize = 24;
constexpr int kStarStep = 44;
constexpr int kLabelHeight = 20;
constexpr int kGap = 8;
}

// The default words for ratings 1 to 5, in order.
StarRating::StarRating(QWidget* parent)
    : QWidget(parent)
    , m_texts { QStringLiteral("不知所云"), QStringLiteral("随便看看"), QStringLiteral("值得一看"),
          QStringLiteral("不容错过"), QStringLiteral("佳作必看") }
{
    for (int i = 1; i <= 5; ++i) {
        auto* star = new ImageButton(this);
        setTag(star, i);
        // Each button captures its own 1-based number, and a click rates with that number.
        connect(star, &ImageButton::clicked, this, [this, i] { tapButtonTag(i); });
        m_stars.append(star);
    }
    setStarImages(ImageLibrary::pixmap(QStringLiteral("gradestar.png")),
        ImageLibrary::pixmap(QStringLiteral("gradestar_pressed.png")));
    m_label = new Label(this);
    m_label->setFont(Fonts::helveticaBold(14));
    m_label->setTextColor(QColor(148, 148, 148));
    m_label->setAlignment(Qt::AlignCenter);
    // Lays the children out at the size the widget has now, before any resize event arrives.
    layoutStars();
}

void StarRating::setStarImages(const QPixmap& normal, const QPixmap& selected)
{
    for (ImageButton* star : std::as_const(m_stars)) {
        star->setBackgroundImage(normal, ImageButton::State::Normal);
        star->setBackgroundImage(selected, ImageButton::State::Selected);
    }
}

void StarRating::setRatingTexts(const QStringList& texts)
{
    m_texts = texts;
    // Applies the current rating again so that the label shows the new word at once.
    setRating(m_rating);
}

void StarRating::setRating(int rating)
{
    // Out-of-range values are clamped, e.g. 7 shows five stars and -1 shows none; a rating of 0
    // clears the label.
    m_rating = qBound(0, rating, 5);
    for (int i = 0; i < m_stars.size(); ++i)
        m_stars[i]->setSelected(i < m_rating);
    // value() gives an empty word when the list holds fewer than m_rating entries.
    m_label->setText(m_rating > 0 ? m_texts.value(m_rating - 1) : QString());
}

void StarRating::tapButtonTag(int star)
{
    // Unlike setRating, an out-of-range star is ignored rather than clamped, and the delegate
    // hears nothing.
    if (star < 1 || star > 5)
        return;
    setRating(star);
    if (StarRatingDelegate* d = delegate())
        d->tapDidRateView(this, star);
}

void StarRating::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutStars();
}

void StarRating::layoutStars()
{
    const int rowWidth = 4 * kStarStep + kStarSize;
    // x0 goes negative in a widget narrower than 200, which clips stars on both sides. y0 is
    // clamped at 0, e.g. height 100 gives (100 - 52) / 2 = 24, while a shorter widget clips the
    // label at the bottom.
    const int x0 = (width() - rowWidth) / 2;
    const int y0 = qMax(0, (height() - kStarSize - kGap - kLabelHeight) / 2);
    for (int i = 0; i < m_stars.size(); ++i)
        m_stars[i]->setGeometry(x0 + i * kStarStep, y0, kStarSize, kStarSize);
    m_label->setGeometry(0, y0 + kStarSize + kGap, width(), kLabelHeight);
}

} // namespace platform
