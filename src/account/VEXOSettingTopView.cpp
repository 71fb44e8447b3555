/*
 * Builds the settings title bar inside the given frame: a picture band, a back button at the left
 * and a title label between, and passes a button click on to the delegate. Callers set the button
 * title and the label text afterwards through the header's accessors.
 */
#include "account/VEXOSettingTopView.h"

#include "common/VEXOGetLabel.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/Label.h"

VEXOSettingTopView::VEXOSettingTopView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);

    const QPixmap band = platform::ImageLibrary::pixmap(QStringLiteral("settingupbackground.png"));
    m_background = new platform::ImageView(band, this);
    m_background->setGeometry(0, 0, width(), band.isNull() ? height() : band.height());

    m_backButton = new platform::ImageButton(this);
    m_backButton->setBackgroundImageNamed(QStringLiteral("settingcomplete.png"));
    m_backButton->setFont(platform::Fonts::helveticaBold(16));
    m_backButton->setTitleColor(Qt::white);
    // The 31-point button is centred vertically: in a 45-point bar it sits at y = (45 - 31) / 2 =
    // 7.
    m_backButton->setGeometry(10, (height() - 31) / 2, 60, 31);
    connect(m_backButton, &QAbstractButton::clicked, this, &VEXOSettingTopView::back);

    m_titleLabel = VEXOGetLabel::getNomalLabel_18();
    m_titleLabel->setParent(this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setTextColor(Qt::black);
    // The label starts at x 70, just past the button's right edge (10 + 60), and leaves 70 points
    // free on the right too, so the title stays centred in the bar.
    m_titleLabel->setGeometry(70, 0, width() - 140, height());
}

void VEXOSettingTopView::back()
{
    if (m_delegate)
        m_delegate->backUpView();
}
