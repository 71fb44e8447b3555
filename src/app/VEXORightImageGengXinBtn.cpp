#include "app/VEXORightImageGengXinBtn.h"

#include "app/VEXOAppImages.h"

#include <QLabel>
#include <QPushButton>

VEXORightImageGengXinBtn::VEXORightImageGengXinBtn(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);

    m_background = new QLabel(this);
    m_background->setScaledContents(true);
    m_background->setPixmap(vexoImageNamed(QStringLiteral("rootgengxinbackground.png")));
    m_background->setGeometry(0, 0, width(), height());

    m_imageBtn = new QPushButton(this);
    m_imageBtn->setFlat(true);
    connect(m_imageBtn, &QPushButton::clicked, this, [this] { btnClick(); });

    m_gengxinImage = new QLabel(this);
    m_gengxinImage->setScaledContents(true);
    m_gengxinImage->setPixmap(vexoImageNamed(QStringLiteral("gengxin1.png")));
}

void VEXORightImageGengXinBtn::setBookShelf(const VEXOBookShelf& bookShelf)
{
    m_bookShelf = bookShelf;
    m_gengxinImage->setGeometry(qRound(width() - 43.3), qRound(4.8), 40, 40);
    m_imageBtn->setGeometry(9, 9, width() - 18, height() - 18);
    loadCover(bookShelf.coverUrl());
}

void VEXORightImageGengXinBtn::loadCover(const QString& url)
{
    // The cover as the button's background, without a placeholder. Remote
    // pictures come with the picture loader.
    m_coverUrl = url;
}

void VEXORightImageGengXinBtn::btnClick()
{
    if (m_delegate)
        m_delegate->touchBtnImage(m_bookShelf);
}
