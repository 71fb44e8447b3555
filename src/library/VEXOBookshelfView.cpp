#include "library/VEXOBookshelfView.h"

#include <QLabel>

VEXOBookshelfView::VEXOBookshelfView(const QRect& frame, QWidget* parent)
    : VEXOFatherView(frame, parent)
{
    m_titleLabel = new QLabel(QStringLiteral("书架"), headView());
    m_titleLabel->setTextFormat(Qt::PlainText);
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
