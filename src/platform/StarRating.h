#pragma once

#include "platform/DelegatePointer.h"

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace platform {

class ImageButton;
class Label;
class StarRating;

class StarRatingDelegate {
public:
    virtual ~StarRatingDelegate() = default;
    virtual void tapDidRateView(StarRating* view, int rating) = 0;
};

// Five star buttons (24 by 24, 44 apart, centred) with a word for the
// chosen rating under them. A tap on star n selects stars 1 to n, shows the
// word for n and tells the delegate; tapButtonTag() does the same from
// code, setRating() only shows the rating.
class StarRating : public QWidget {
    Q_OBJECT
public:
    explicit StarRating(QWidget* parent = nullptr);

    void setDelegate(StarRatingDelegate* delegate) { m_delegate.reset(delegate); }
    StarRatingDelegate* delegate() const { return m_delegate.get(); }

    int rating() const { return m_rating; }
    void setRating(int rating);
    void tapButtonTag(int star);
    // The words for ratings 1 to 5.
    void setRatingTexts(const QStringList& texts);
    void setStarImages(const QPixmap& normal, const QPixmap& selected);
    Label* textLabel() const { return m_label; }
    ImageButton* starButton(int star) const { return m_stars.value(star - 1); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutStars();

    DelegatePointer<StarRatingDelegate> m_delegate;
    QList<ImageButton*> m_stars;
    Label* m_label = nullptr;
    QStringList m_texts;
    int m_rating = 0;
};

} // namespace platform
