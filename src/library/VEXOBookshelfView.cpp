#include "library/VEXOBookshelfView.h"

#include "common/VEXOGetLabel.h"
#include "platform/Label.h"

VEXOBookshelfView::VEXOBookshelfView(const QRect& frame, QWidget* parent)
    : VEXOFatherView(frame, parent)
{
    m_titleLabel = VEXOGetLabel::getNomalLabel_18();
    m_titleLabel->setParent(headView());
    m_titleLabel->setText(QStringLiteral("书架"));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setGeometry(headView()->rect());
}

void VEXOBookshelfView::updateView()
{
    // The three lists come with the shelf screen itself.
}

void VEXOBookshelfView::bookShelfToOrientation(int orientation)
{
    m_orientation = orientation;
    m_titleLabel->setGeometry(headView()->rect());
}
