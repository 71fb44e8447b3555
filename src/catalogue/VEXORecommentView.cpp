#include "catalogue/VEXORecommentView.h"

#include "common/VEXORootScreen.h"

#include "common/VEXOGetLabel.h"
#include "platform/Label.h"

VEXORecommentView::VEXORecommentView(const QRect& frame, VEXORootScreen* rootController, QWidget* parent)
    : VEXOFatherView(frame, parent)
    , m_root(rootController)
{
    m_titleLabel = VEXOGetLabel::getNomalLabel_18();
    m_titleLabel->setParent(headView());
    m_titleLabel->setText(QStringLiteral("推荐"));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setGeometry(headView()->rect());
}

void VEXORecommentView::recommendToOrientation(int orientation)
{
    m_orientation = orientation;
    m_titleLabel->setGeometry(headView()->rect());
}
