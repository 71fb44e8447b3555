#include "account/VEXOThemeSkin.h"

#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/ViewTag.h"

QStringList VEXOThemeSkin::themeArray()
{
    return { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four") };
}

VEXOThemeSkin::VEXOThemeSkin(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    m_background = new platform::ImageView(this);
    m_background->setImageNamed(QStringLiteral("skinbackground.png"));
    platform::setTag(m_background, 1000300);
    m_background->setGeometry(0, 0, width(), height());
}

void VEXOThemeSkin::updateSkinView(VEXOThemeSkinDelegate* rootViewController)
{
    if (rootViewController)
        m_delegate = rootViewController;
    m_background->setGeometry(0, 0, width(), height());
    qDeleteAll(m_buttons);
    m_buttons.clear();

    // The thumbnails spread evenly over the strip's width.
    const QStringList names = themeArray();
    const int gap = qMax(10, int((width() - names.size() * 160) / (names.size() + 1)));
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        auto* button = new platform::ImageButton(this);
        button->setBackgroundImageNamed(name + QStringLiteral(".png"));
        platform::setTag(button, 100000 + i);
        button->setGeometry(gap + i * (160 + gap), 15, 160, 120);
        connect(button, &QAbstractButton::clicked, this, [this, name] {
            if (m_delegate)
                m_delegate->respaceImageView(name);
        });
        button->show();
        m_buttons.append(button);
    }
}

void VEXOThemeSkin::themeSkinToOrientation(int orientation)
{
    Q_UNUSED(orientation);
    updateSkinView(m_delegate);
}
