#include "reader/VEXOChapterPanelCell.h"

#include "common/VEXOCountText.h"
#include "common/VEXOUtility.h"
#include "platform/Fonts.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

#include <cmath>

namespace {

const QColor kCurrentRow(135, 188, 35);

platform::Label* rowLabel(QWidget* parent, int tag, qreal size)
{
    auto* label = new platform::Label(parent);
    label->setFont(platform::Fonts::helveticaBold(size));
    // A long title wraps inside its measured box.
    label->setNumberOfLines(0);
    platform::setTag(label, tag);
    return label;
}

} // namespace

VEXOChapterPanelCell::VEXOChapterPanelCell(QWidget* parent)
    : platform::TableViewCell(QStringLiteral("chaterTable"), parent)
{
    setSelectionStyle(SelectionStyle::Gray);
    m_title = rowLabel(contentView(), kTitleTag, 15);
    m_pageCount = rowLabel(contentView(), kPageCountTag, 12);
    m_bottomLine = new QWidget(contentView());
    platform::setTag(m_bottomLine, kBottomLineTag);
    platform::setBackgroundColor(m_bottomLine, QColor(0, 0, 0, 128));
    m_badge = new platform::ImageView(this);
    platform::setTag(m_badge, kBadgeTag);
    m_badge->setGeometry(3, 14, 16, 16);
    m_badge->hide();
}

void VEXOChapterPanelCell::setChapter(const VEXOChapterInfoDTO& chapter, bool current, const QString& badge,
    int listWidth)
{
    m_current = current;
    const QColor text = current ? QColor(Qt::white) : QColor(Qt::black);
    setBackgroundColor(current ? kCurrentRow : QColor(Qt::white));
    m_title->setTextColor(text);
    m_pageCount->setTextColor(text);

    m_title->setText(chapter.name());
    const QSizeF titleSize = VEXOUtility::heightForText(chapter.name(), m_title->font(),
        platform::LineBreakMode::WordWrap, 189);
    const int titleWidth = int(std::ceil(titleSize.width()));
    const int titleHeight = int(std::ceil(titleSize.height()));
    m_title->setGeometry(25, (kRowHeight - titleHeight) / 2, titleWidth, titleHeight);

    m_pageCount->setText(VEXOCountText::listedPages(chapter.imageCount()));
    const QSizeF countSize = VEXOUtility::heightForText(m_pageCount->text(), m_pageCount->font(),
        platform::LineBreakMode::WordWrap, 250);
    const int countHeight = int(std::ceil(countSize.height()));
    m_pageCount->setGeometry(m_title->geometry().right() + 1 + 3, (kRowHeight - countHeight) / 2,
        int(std::ceil(countSize.width())), countHeight);

    m_bottomLine->setGeometry(0, kRowHeight - 1, listWidth, 1);

    // Every row sets its badge, shown or not: a reused row never keeps the
    // badge of the chapter it showed before.
    if (badge.isEmpty()) {
        m_badge->hide();
    } else {
        m_badge->setImageNamed(badge);
        m_badge->show();
        m_badge->raise();
    }
}
