#include "catalogue/VEXORecommentView.h"

#include "app/VEXORootViewController.h"

#include <QLabel>

VEXORecommentView::VEXORecommentView(const QRect& frame, VEXORootViewController* rootController, QWidget* parent)
    : VEXOFatherView(frame, parent)
    , m_root(rootController)
{
    m_titleLabel = new QLabel(QStringLiteral("推荐"), headView());
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setGeometry(headView()->rect());
}

void VEXORecommentView::recommendToOrientation(int orientation)
{
    m_orientation = orientation;
    m_titleLabel->setGeometry(headView()->rect());
}
