#include "catalogue/VEXOSearchView.h"

#include "common/VEXORootScreen.h"

#include "common/VEXOGetLabel.h"
#include "platform/Label.h"

VEXOSearchView::VEXOSearchView(const QRect& frame, VEXORootScreen* rootViewController, QWidget* parent)
    : VEXOFatherView(frame, parent)
    , m_root(rootViewController)
{
    m_titleLabel = VEXOGetLabel::getNomalLabel_18();
    m_titleLabel->setParent(headView());
    m_titleLabel->setText(QStringLiteral("搜索"));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setGeometry(headView()->rect());
}

void VEXOSearchView::begainRequestData()
{
    // The hot-keyword request comes with the search screen itself.
}

void VEXOSearchView::searchToOrientation(int orientation)
{
    m_orientation = orientation;
    m_titleLabel->setGeometry(headView()->rect());
}
