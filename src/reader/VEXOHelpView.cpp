#include "reader/VEXOHelpView.h"

#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/ViewTag.h"
#include "reader/VEXOReaderPanels.h"

#include <QPainter>

namespace {

void addImage(QWidget* parent, int tag, const QString& name, const QRect& frame)
{
    // The button's picture also shows as a narrower hint beside it: each
    // picture keeps its shape (and its words their width) inside its frame.
    auto* image = new platform::ImageView(parent);
    image->setImageNamed(name);
    image->setContentMode(platform::ImageView::ContentMode::AspectFit);
    image->setGeometry(frame);
    platform::setTag(image, tag);
}

} // namespace

VEXOHelpView::VEXOHelpView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    platform::setTag(this, kTag);
    VEXOReaderPanels::setHoldsPageKeys(this, true);
    const bool portrait = frame.width() == 768;
    if (portrait) {
        addImage(this, 2500, QStringLiteral("readhelpzoom.png"), QRect(188, 100, 391, 131));
        addImage(this, 2501, QStringLiteral("readhelpup.png"), QRect(50, 331, 230, 155));
        addImage(this, 2502, QStringLiteral("readhelpBtn.png"), QRect(488, 331, 230, 155));
        addImage(this, 2504, QStringLiteral("readhelptucao.png"), QRect(488, 837, 280, 187));
    } else {
        addImage(this, 2500, QStringLiteral("readhelpzoom.png"), QRect(316, 50, 391, 131));
        addImage(this, 2501, QStringLiteral("readhelpup.png"), QRect(50, 231, 230, 155));
        addImage(this, 2502, QStringLiteral("readhelpBtn.png"), QRect(793, 231, 230, 155));
        addImage(this, 2504, QStringLiteral("readhelptucao.png"), QRect(800, 561, 280, 187));
    }
    m_displayMenuBtn = new platform::ImageButton(this);
    m_displayMenuBtn->setBackgroundImageNamed(QStringLiteral("readhelpBtn.png"));
    // The picture is also a card beside the button, so the words are the
    // button's own, under the picture's tick.
    m_displayMenuBtn->setTitle(QStringLiteral("我知道了，开始阅读"));
    m_displayMenuBtn->setTitleColor(Qt::white);
    m_displayMenuBtn->setFont(platform::Fonts::helveticaBold(20));
    m_displayMenuBtn->setTitleEdgeInsets(QMargins(20, 91, 20, 12));
    m_displayMenuBtn->setGeometry(portrait ? QRect(197, 536, 373, 155) : QRect(350, 231, 373, 155));
    platform::setTag(m_displayMenuBtn, 2503);
    connect(m_displayMenuBtn, &QAbstractButton::clicked, this, &VEXOHelpView::displayMenuBtnClick);
    platform::setAlpha(this, 0.65);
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
