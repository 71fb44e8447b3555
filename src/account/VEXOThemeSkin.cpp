#include "account/VEXOThemeSkin.h"

#include "app/VEXOAppImages.h"
#include "app/VEXORootViewController.h"

#include <QPainter>
#include <QPushButton>

QStringList VEXOThemeSkin::themeArray()
{
    return { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four") };
}

VEXOThemeSkin::VEXOThemeSkin(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
}

void VEXOThemeSkin::updateSkinView(VEXORootViewController* rootViewController)
{
    m_root = rootViewController;
    qDeleteAll(m_buttons);
    m_buttons.clear();

    const QStringList names = themeArray();
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        auto* button = new QPushButton(this);
        const QPixmap thumbnail = vexoImageNamed(name + QStringLiteral(".png"));
        if (thumbnail.isNull())
            button->setText(name);
        else
            button->setIcon(thumbnail);
        button->setGeometry(20 + i * 180, 15, 160, 120);
        connect(button, &QPushButton::clicked, this, [this, name] {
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
    updateSkinView(m_root);
}

void VEXOThemeSkin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap background = vexoImageNamed(QStringLiteral("skinbackground.png"));
    if (background.isNull())
        p.fillRect(rect(), QColor(40, 40, 40, 230));
    else
        p.drawPixmap(rect(), background);
}
