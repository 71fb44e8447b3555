#include "catalogue/VEXOSortView.h"

#include "common/VEXORootScreen.h"

#include "common/VEXOGetLabel.h"
#include "platform/Label.h"

namespace {

QString typeTitle(int type)
{
    switch (type) {
    case 1: return QStringLiteral("少年漫画");
    case 2: return QStringLiteral("少女漫画");
    case 4: return QStringLiteral("耽美漫画");
    case 8: return QStringLiteral("绘本");
    default: return QStringLiteral("分类");
    }
}

} // namespace

VEXOSortView::VEXOSortView(const QRect& frame, VEXORootScreen* rootController, QWidget* parent)
    : VEXOFatherView(frame, parent)
    , m_root(rootController)
{
    m_titleLabel = VEXOGetLabel::getNomalLabel_18();
    m_titleLabel->setParent(headView());
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setGeometry(headView()->rect());
    showTitle();
}

void VEXOSortView::setComicCategory(int category)
{
    m_comicCategory = category;
}

void VEXOSortView::setComicType(int type)
{
    m_comicType = type;
}

void VEXOSortView::begainRequestData()
{
    // The list request comes with the category list itself; until then the
    // screen shows which list was asked for.
    showTitle();
}

void VEXOSortView::sortToOrientation(int orientation)
{
    m_orientation = orientation;
    m_titleLabel->setGeometry(headView()->rect());
}

void VEXOSortView::showTitle()
{
    m_titleLabel->setText(typeTitle(m_comicType));
}
