#include "reader/VEXOHelpView.h"

#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ViewTag.h"
#include "reader/VEXOReaderPanels.h"

#include <QEvent>
#include <QPainter>

namespace {

// Where the button's words stand on its picture, under the tick; the card
// beside it carries its words at the same place.
const QMargins kTitleInsets(20, 91, 20, 12);

platform::ImageView* addImage(QWidget* parent, int tag, const QString& name)
{
    // The button's picture also shows as a narrower card beside it: each
    // picture keeps its shape (and its words their width) inside its frame.
    auto* image = new platform::ImageView(parent);
    image->setImageNamed(name);
    image->setContentMode(platform::ImageView::ContentMode::AspectFit);
    platform::setTag(image, tag);
    return image;
}

} // namespace

VEXOHelpView::VEXOHelpView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    platform::setTag(this, kTag);
    VEXOReaderPanels::setHoldsPageKeys(this, true);
    m_zoom = addImage(this, 2500, QStringLiteral("readhelpzoom.png"));
    m_tap = addImage(this, 2501, QStringLiteral("readhelpup.png"));
    // The card shares the closing button's picture, which holds only a
    // tick: on its own it was an empty box. It tells the one gesture the
    // other pictures do not, turning the page.
    m_turnCard = addImage(this, 2502, QStringLiteral("readhelpBtn.png"));
    m_turnCardText = new platform::Label(m_turnCard);
    m_turnCardText->setTextFormat(Qt::PlainText);
    m_turnCardText->setText(QStringLiteral("左右滑动翻页"));
    m_turnCardText->setTextColor(Qt::white);
    m_turnCardText->setAlignment(Qt::AlignCenter);
    m_turnCardText->setFont(platform::Fonts::helveticaBold(18));
    m_tucao = addImage(this, 2504, QStringLiteral("readhelptucao.png"));
    m_displayMenuBtn = new platform::ImageButton(this);
    m_displayMenuBtn->setBackgroundImageNamed(QStringLiteral("readhelpBtn.png"));
    // The picture is also a card beside the button, so the words are the
    // button's own, under the picture's tick.
    m_displayMenuBtn->setTitle(QStringLiteral("我知道了，开始阅读"));
    m_displayMenuBtn->setTitleColor(Qt::white);
    m_displayMenuBtn->setFont(platform::Fonts::helveticaBold(20));
    m_displayMenuBtn->setTitleEdgeInsets(kTitleInsets);
    platform::setTag(m_displayMenuBtn, 2503);
    connect(m_displayMenuBtn, &QAbstractButton::clicked, this, &VEXOHelpView::displayMenuBtnClick);
    platform::setAlpha(this, 0.65);
    layoutWithFrame(frame);
    // A turn of the screen while the help is up: it covers the turned
    // screen and its pictures take their places for it.
    if (parent)
        parent->installEventFilter(this);
}

QRect VEXOHelpView::tucaoHintFrame(const QSize& screen)
{
    // The picture's arrow points at the page-comment button in the screen's
    // lower right corner: the picture ends at that corner in both
    // orientations (a frame past the right edge would point beside it).
    return QRect(screen.width() - 280, screen.height() - 187, 280, 187);
}

void VEXOHelpView::layoutWithFrame(const QRect& frame)
{
    setGeometry(frame);
    const bool portrait = frame.width() == 768;
    if (portrait) {
        m_zoom->setGeometry(188, 100, 391, 131);
        m_tap->setGeometry(50, 331, 230, 155);
        m_turnCard->setGeometry(488, 331, 230, 155);
        m_displayMenuBtn->setGeometry(197, 536, 373, 155);
    } else {
        m_zoom->setGeometry(316, 50, 391, 131);
        m_tap->setGeometry(50, 231, 230, 155);
        m_turnCard->setGeometry(793, 231, 230, 155);
        m_displayMenuBtn->setGeometry(350, 231, 373, 155);
    }
    m_tucao->setGeometry(tucaoHintFrame(frame.size()));
    // The picture is drawn aspect-fit in the narrower card: its words go
    // where the picture's lower band lies there.
    const qreal scale = qMin(m_turnCard->width() / 373.0, m_turnCard->height() / 155.0);
    const int shownHeight = qRound(155 * scale);
    const int top = (m_turnCard->height() - shownHeight) / 2;
    m_turnCardText->setGeometry(8, top + qRound(kTitleInsets.top() * scale), m_turnCard->width() - 16,
        qRound((155 - kTitleInsets.top() - kTitleInsets.bottom()) * scale));
}

bool VEXOHelpView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize && !m_closed)
        layoutWithFrame(parentWidget()->width() == 768 ? QRect(0, 0, 768, 1024) : QRect(0, 0, 1024, 768));
    return QWidget::eventFilter(watched, event);
}

void VEXOHelpView::displayMenuBtnClick()
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    deleteLater();
}

void VEXOHelpView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}
