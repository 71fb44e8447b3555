/*
 * Builds and fills one row of the chapter list. The constructor makes the title label, the
 * page-count label and the bottom line inside the content view, plus a hidden badge on the cell
 * itself. setChapter then colours, sizes and places these for a given chapter. rowHeight and
 * setChapter measure the title with the same titleSize, so the height the list gives a row matches
 * the space the title is centred in.
 */
#include "reader/VEXOChapterPanelCell.h"

#include "common/VEXOCountText.h"
#include "common/VEXOUtility.h"
#include "platform/Fonts.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/TextFit.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

#include <cmath>

namespace {

const QColor kCurrentRow(135, 188, 35);
// The title wraps at this width.
constexpr qreal kTitleWidth = 189;
// The least room above and below a title of several lines.
constexpr int kTitleMargin = 4;

QFont titleFont()
{
    return platform::Fonts::helveticaBold(15);
}

// The title as its label lays it out.
QSize titleSize(const QString& title)
{
    return platform::wrappedSize(title, titleFont(), kTitleWidth, VEXOChapterPanelCell::kTitleLines);
}

platform::Label* rowLabel(QWidget* parent, int tag, const QFont& font, int lines)
{
    auto* label = new platform::Label(parent);
    label->setFont(font);
    label->setNumberOfLines(lines);
    platform::setTag(label, tag);
    return label;
}

} // namespace

VEXOChapterPanelCell::VEXOChapterPanelCell(QWidget* parent)
    : platform::TableViewCell(QStringLiteral("chaterTable"), parent)
{
    setSelectionStyle(SelectionStyle::Gray);
    // A long title wraps, its row growing with it.
    m_title = rowLabel(contentView(), kTitleTag, titleFont(), kTitleLines);
    // Zero lines puts no limit on how many lines the count may take.
    m_pageCount = rowLabel(contentView(), kPageCountTag, platform::Fonts::helveticaBold(12), 0);
    m_bottomLine = new QWidget(contentView());
    platform::setTag(m_bottomLine, kBottomLineTag);
    platform::setBackgroundColor(m_bottomLine, QColor(0, 0, 0, 128));
    m_badge = new platform::ImageView(this);
    platform::setTag(m_badge, kBadgeTag);
    m_badge->setGeometry(3, 14, 16, 16);
    m_badge->hide();
}

int VEXOChapterPanelCell::rowHeight(const VEXOChapterInfoDTO& chapter)
{
    // A title measured 30 high gives 38, so the row stays at 45; one measured 54 high gives 62.
    return qMax(kRowHeight, titleSize(chapter.name()).height() + 2 * kTitleMargin);
}

void VEXOChapterPanelCell::setChapter(const VEXOChapterInfoDTO& chapter, bool current, const QString& badge,
    int listWidth)
{
    m_current = current;
    const QColor text = current ? QColor(Qt::white) : QColor(Qt::black);
    setBackgroundColor(current ? kCurrentRow : QColor(Qt::white));
    m_title->setTextColor(text);
    m_pageCount->setTextColor(text);

    const int height = rowHeight(chapter);
    m_title->setText(chapter.name());
    const QSize title = titleSize(chapter.name());
    // x 25 clears the badge, which sits at x 3 and is 16 wide; the title is centred vertically in
    // the row.
    m_title->setGeometry(25, (height - title.height()) / 2, title.width(), title.height());

    m_pageCount->setText(VEXOCountText::listedPages(chapter.imageCount()));
    const QSizeF countSize = VEXOUtility::heightForText(m_pageCount->text(), m_pageCount->font(),
        platform::LineBreakMode::WordWrap, 250);
    // Rounding up keeps a fractional height from clipping the count.
    const int countHeight = int(std::ceil(countSize.height()));
    // QRect::right() is left + width - 1, so adding 1 reaches the title's end, and the count
    // starts 3 points past it.
    m_pageCount->setGeometry(m_title->geometry().right() + 1 + 3, (height - countHeight) / 2,
        int(std::ceil(countSize.width())), countHeight);

    m_bottomLine->setGeometry(0, height - 1, listWidth, 1);
    // Only y changes, which centres the badge in a row of any height; x stays where the
    // constructor put it.
    m_badge->move(m_badge->x(), (height - m_badge->height()) / 2);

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
