#include "account/VEXOSettingView.h"

#include "common/VEXOGetLabel.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"

#include <QPainter>
#include <QPainterPath>

VEXOSettingView::VEXOSettingView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);

    m_titleLabel = VEXOGetLabel::getNomalLabel_18();
    m_titleLabel->setParent(this);
    m_titleLabel->setText(QStringLiteral("设置"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setGeometry(64, 0, width() - 128, 50);

    m_backButton = new platform::ImageButton(this);
    m_backButton->setBackgroundImageNamed(QStringLiteral("sendbackground.png"));
    m_backButton->setBackgroundImageNamed(
        QStringLiteral("sendbackgroundpressed.png"), platform::ImageButton::State::Highlighted);
    m_backButton->setTitle(QStringLiteral("返回"));
    m_backButton->setTitleColor(Qt::white);
    m_backButton->setFont(platform::Fonts::helveticaBold(15));
    m_backButton->setGeometry(10, (50 - 31) / 2, 54, 31);
    connect(m_backButton, &QAbstractButton::clicked, this, [this] {
        if (m_delegate)
            m_delegate->cancelSetting();
    });
}

void VEXOSettingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, Qt::white);
}
