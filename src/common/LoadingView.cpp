/*
 * Shows a light grey cover with a small dark rounded box in its middle, holding a spinner and a
 * wrapped text. The constructor measures the text once and fixes the box size from it. layoutBox
 * centres that box and places the spinner and label inside it, both at construction and on every
 * resize. paintEvent then draws the grey cover, a white frame and the dark box around those
 * children.
 */
#include "common/LoadingView.h"

#include "platform/ActivityIndicator.h"
#include "platform/Fonts.h"
#include "platform/Label.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The size a text takes in a font when wrapped to a width (at most 4000
// high); zero for an empty text.
// Integration: this is VEXOUtility's heightForText:withFont:lineBreakMode:withWidth:.
QSizeF sizeOfText(const QString& text, const QFont& font, qreal width)
{
    // An empty text measures as zero, so the box is then only the spinner's 33 points wide.
    if (text.isEmpty())
        return {};
    const QRectF r = QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 4000),
        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    // Rounding up keeps the label from clipping the last glyph, and the height is capped at the
    // 4000-point measuring rectangle.
    return QSizeF(std::ceil(r.width()), std::ceil(qMin<qreal>(r.height(), 4000)));
}

constexpr int kBorder = 3;

} // namespace

LoadingView::LoadingView(const QRect& frame, const QString& content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner = new platform::ActivityIndicator(platform::ActivityIndicator::Style::White, this);
    m_spinner->startAnimating();
    m_label = new platform::Label(m_content, this);
    m_label->setFont(platform::Fonts::helvetica(13));
    m_label->setTextColor(Qt::white);
    m_label->setNumberOfLines(0);
    const QSizeF textSize = sizeOfText(m_content, m_label->font(), 280);
    m_label->resize(qCeil(textSize.width()), qCeil(textSize.height()));
    // The box height stays 30 however many lines the label wraps to. The width is the 28-point
    // spinner column, the label and a 5-point margin: a 100-wide label gives a 133 by 30 box.
    m_boxSize = QSize(28 + m_label->width() + 5, 30);
    layoutBox();
}

void LoadingView::layoutBox()
{
    // Integer division centres the box and rounds odd leftovers down, so an odd 1 point goes to
    // the right and bottom.
    m_box = QRect(QPoint((width() - m_boxSize.width()) / 2, (height() - m_boxSize.height()) / 2), m_boxSize);
    m_spinner->setGeometry(m_box.left() + 5, m_box.top() + 5, 20, 20);
    // The spinner spans x 5 to 25, so the text starts 3 points past it.
    m_label->move(m_box.left() + 28, m_box.top() + 7);
    update();
}

void LoadingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutBox();
}

void LoadingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(230, 230, 230));
    p.setRenderHint(QPainter::Antialiasing);
    // The white rounded frame 3 points outside the box, then the box.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(m_box.adjusted(-kBorder, -kBorder, kBorder, kBorder)), 8, 8);
    p.setBrush(QColor(64, 64, 64));
    p.drawRoundedRect(QRectF(m_box), 6, 6);
}
