#include "catalogue/VEXOSearchView.h"

#include "app/VEXORootViewController.h"

#include <QLabel>

VEXOSearchView::VEXOSearchView(const QRect& frame, VEXORootViewController* rootViewController, QWidget* parent)
    : VEXOFatherView(frame, parent)
    , m_root(rootViewController)
{
    m_titleLabel = new QLabel(QStringLiteral("搜索"), headView());
    m_titleLabel->setTextFormat(Qt::PlainText);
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
