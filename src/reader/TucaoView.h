#pragma once

#include "model/VEXOTucao.h"
#include "reader/VEXOTucaoGeometry.h"

#include <QColor>
#include <QFont>
#include <QTextLayout>
#include <QWidget>

namespace platform {
class LongPressGestureRecognizer;
}

// One page comment laid over the page: its text, centred, on a light
// orange ground, in the system font at 11 points (smaller in a bubble too
// small for it, as the bubble shrinks with the page), at most 20 lines. The
// record keeps its rectangle in page-image pixels; the bubble's frame is
// given in the coordinates of whatever it lies on (the zoomed page, or the
// editor's screen).
//
// A bubble of the signed-in reader's own comment can be long-pressed
// (0.8 s, 3 points): that posts "PopUpTucaoEditView" with the bubble, and
// the reading screen opens the editor. Other bubbles take no touches.
class TucaoView : public QWidget {
    Q_OBJECT
public:
    explicit TucaoView(const VEXOTucao& tucao, QWidget* parent = nullptr);

    static constexpr int kMaximumLines = 20;
    // The least a bubble's text shrinks to fit its bubble.
    static constexpr qreal kSmallestScale = 0.4;
    static QFont contentFont();

    const VEXOTucao& tucao() const { return m_tucao; }
    void setTucao(const VEXOTucao& tucao);
    VEXOImageRect imageRect() const;
    void setImageRect(const VEXOImageRect& rect);
    // The page this bubble belongs to (the page id it was sent with).
    QString pageId() const { return m_pageId; }
    void setPageId(const QString& pageId) { m_pageId = pageId; }

    // Places the bubble for a page image of `imageSize` shown at `shownSize`;
    // false (and hidden) when the page has no usable image.
    bool setViewSizeWithImage(const QSize& imageSize, const QSizeF& shownSize);
    // The editor's frame, in screen points.
    void setCurrentViewRect(const QRect& rect);

    // Whether this is a comment of the signed-in reader: signed in, with a
    // user id, and the same id as the comment's author.
    static bool isOwnComment(const VEXOTucao& tucao);
    bool takesLongPress() const { return m_longPress != nullptr; }
    // Re-checks the owner (after a sign-in or sign-out).
    void updateOwnership();
    // What the long press does once recognised.
    void longPressScreen();
    // Drawn with this opacity (a played bubble fades in). Painted by the
    // bubble itself: the page under it may be fading through an effect.
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    // Where the text is drawn, in the bubble's coordinates.
    QRectF textRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out for the bubble's size; `scale` is what it is drawn
    // at. Returns the height of its lines before scaling.
    qreal layOutText(QTextLayout& layout, qreal* scale) const;

    VEXOTucao m_tucao;
    QString m_pageId;
    qreal m_opacity = 1;
    platform::LongPressGestureRecognizer* m_longPress = nullptr;
};
