/*
 * Draws one comment bubble over a page image: a translucent rectangle placed from the comment's
 * rectangle on the image, with the comment's text centred and shrunk to fit. Only the signed-in
 * reader's own comments take touches; a long-press on one posts a notification asking for the edit
 * view, and every other bubble lets mouse events through. setTucao reruns the ownership check.
 * textRect and paintEvent share layOutText, so the reported text area matches what is drawn.
 */
#include "reader/TucaoView.h"

#include "platform/Fonts.h"
#include "platform/Gestures.h"
#include "platform/NotificationCenter.h"
#include "state/VEXOAppGlobalData.h"

#include <QPainter>

#include <algorithm>
#include <QTextLayout>

TucaoView::TucaoView(const VEXOTucao& tucao, QWidget* parent)
    : QWidget(parent)
    , m_tucao(tucao)
{
    setFont(contentFont());
    updateOwnership();
}

QFont TucaoView::contentFont()
{
    // The toolkit's system font: the app's faces, with emoji in colour.
    return platform::Fonts::systemFont(11);
}

void TucaoView::setTucao(const VEXOTucao& tucao)
{
    m_tucao = tucao;
    updateOwnership();
    update();
}

VEXOImageRect TucaoView::imageRect() const
{
    return VEXOImageRect { m_tucao.x(), m_tucao.y(), m_tucao.width(), m_tucao.height() };
}

// Changes only the stored comment; the widget moves when setViewSizeWithImage places it again.
void TucaoView::setImageRect(const VEXOImageRect& rect)
{
    m_tucao.setX(rect.x);
    m_tucao.setY(rect.y);
    m_tucao.setWidth(rect.width);
    m_tucao.setHeight(rect.height);
}

// When bubbleFrame gives no frame, the bubble is hidden and false is returned; a frame is rounded
// to whole pixels.
bool TucaoView::setViewSizeWithImage(const QSize& imageSize, const QSizeF& shownSize)
{
    const std::optional<QRectF> frame = VEXOTucaoGeometry::bubbleFrame(imageRect(), imageSize, shownSize);
    if (!frame) {
        hide();
        return false;
    }
    setGeometry(frame->toRect());
    return true;
}

void TucaoView::setCurrentViewRect(const QRect& rect)
{
    setGeometry(rect);
    update();
}

// An empty id never counts, so a comment without an author is nobody's own.
bool TucaoView::isOwnComment(const VEXOTucao& tucao)
{
    const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
    return user.isLogin() && !user.userId().isEmpty() && user.userId() == tucao.userId();
}

// The recognizer exists only while the comment is the reader's, made or deleted as that changes.
void TucaoView::updateOwnership()
{
    const bool own = isOwnComment(m_tucao);
    setAttribute(Qt::WA_TransparentForMouseEvents, !own);
    if (own && !m_longPress) {
        m_longPress = new platform::LongPressGestureRecognizer(this);
        m_longPress->setMinimumPressDuration(0.8);
        m_longPress->setAllowableMovement(3);
        connect(m_longPress, &platform::LongPressGestureRecognizer::began, this, &TucaoView::longPressScreen);
    } else if (!own && m_longPress) {
        delete m_longPress;
        m_longPress = nullptr;
    }
}

void TucaoView::longPressScreen()
{
    // Signed out since the bubble was laid: it is not the reader's any more.
    if (!isOwnComment(m_tucao))
        return;
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("PopUpTucaoEditView"), this,
        { { QStringLiteral("TuCaoView"), QVariant::fromValue<QObject*>(this) } });
}

void TucaoView::setOpacity(qreal opacity)
{
    // Zero makes paintEvent draw nothing at all.
    m_opacity = std::clamp<qreal>(opacity, 0, 1);
    update();
}

// Returns the text's height in the layout's unscaled units, with the shrink factor in scale.
qreal TucaoView::layOutText(QTextLayout& layout, qreal* scale) const
{
    // Centred lines, wrapped at word boundaries, at most 20 of them. The
    // bubble is pinned to a rectangle of the page image, so it shrinks with
    // the page (a portrait screen shows the page narrower); its text shrinks
    // with it, as a zoomed page's would, instead of losing its last words.
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const auto layOut = [&](qreal width) {
        layout.beginLayout();
        qreal height = 0;
        int lines = 0;
        // Text past kMaximumLines lines is not laid out, so it is never drawn.
        while (lines < kMaximumLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
            ++lines;
        }
        layout.endLayout();
        return height;
    };
    *scale = 1;
    qreal height = layOut(width());
    // For example, in a widget 40 high, text 50 high gives scale 0.9 and a relayout at
    // width()/0.9. If the new height is 45, then 45 × 0.9 = 40.5 is not above 40.5, and the loop
    // stops. It also stops at kSmallestScale even if the text still overflows.
    while (height * *scale > this->height() + 0.5 && *scale > kSmallestScale) {
        *scale = std::max(kSmallestScale, *scale * 0.9);
        height = layOut(width() / *scale);
    }
    return height;
}

QRectF TucaoView::textRect() const
{
    QTextLayout layout(m_tucao.content(), font());
    qreal scale = 1;
    const qreal height = layOutText(layout, &scale);
    qreal right = 0;
    // Starting at the full unscaled width, any line lowers left; with no lines, the width comes
    // out as zero.
    qreal left = width() / scale;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QRectF line = layout.lineAt(i).naturalTextRect();
        left = std::min(left, line.left());
        right = std::max(right, line.right());
    }
    // Centred in the widget's height divided by scale, the layout's units, and never above the top
    // when the text overflows.
    const qreal top = std::max<qreal>(0, (this->height() / scale - height) / 2);
    return QRectF(left * scale, top * scale, std::max<qreal>(0, right - left) * scale, height * scale);
}

void TucaoView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    // The fill's 80% alpha is further multiplied by m_opacity.
    painter.fillRect(rect(), QColor(255, 235, 205, int(0.8 * 255)));
    painter.setPen(Qt::black);
    painter.setFont(font());
    QTextLayout layout(m_tucao.content(), font());
    qreal scale = 1;
    const qreal height = layOutText(layout, &scale);
    // Set before scaling, so text still overflowing at the smallest scale is cut at the widget's
    // edge.
    painter.setClipRect(rect());
    painter.scale(scale, scale);
    const qreal top = std::max<qreal>(0, (this->height() / scale - height) / 2);
    layout.draw(&painter, QPointF(0, top));
}
