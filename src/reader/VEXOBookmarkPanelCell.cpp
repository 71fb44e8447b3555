#include "reader/VEXOBookmarkPanelCell.h"

#include "common/VEXOUtility.h"
#include "platform/Fonts.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

#include <cmath>

namespace {

platform::Label* rowLabel(QWidget* parent, int tag, qreal size, const QColor& color)
{
    auto* label = new platform::Label(parent);
    label->setFont(platform::Fonts::helveticaBold(size));
    label->setTextColor(color);
    // Server texts wrap inside their measured box instead of being cut.
    label->setNumberOfLines(0);
    platform::setTag(label, tag);
    return label;
}

QSize measured(const platform::Label* label, qreal width)
{
    const QSizeF size
        = VEXOUtility::heightForText(label->text(), label->font(), platform::LineBreakMode::WordWrap, width);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

} // namespace

VEXOBookmarkPanelCell::VEXOBookmarkPanelCell(QWidget* parent)
    : platform::TableViewCell(QStringLiteral("bookmark"), parent)
{
    setSelectionStyle(SelectionStyle::Gray);
    auto* frame = new platform::ImageView(contentView());
    frame->setImageNamed(QStringLiteral("imagebtnbackground1.png"));
    frame->setGeometry(10, 5, 84, 112);
    m_cover = new platform::RemoteImageView(contentView());
    platform::setTag(m_cover, kCoverTag);
    m_cover->setGeometry(18, 13, 68, 96);
    m_name = rowLabel(contentView(), kNameTag, 18, Qt::black);
    m_place = rowLabel(contentView(), kPlaceTag, 15, QColor(115, 115, 115));
    m_date = rowLabel(contentView(), kDateTag, 12, QColor(148, 148, 148));
    m_bottomLine = new QWidget(contentView());
    platform::setTag(m_bottomLine, kBottomLineTag);
    platform::setBackgroundColor(m_bottomLine, QColor(245, 245, 245));
}

QString VEXOBookmarkPanelCell::placeText(const VEXOBookMarkDTO& record)
{
    return QStringLiteral("%1_%2_第%3页").arg(record.comicId(), record.chapterName()).arg(record.pageIndex() + 1);
}

void VEXOBookmarkPanelCell::setBookmark(const VEXOBookMarkDTO& record, int listWidth)
{
    m_record = record;
    m_cover->setImageUrl(record.coverUrl(), QStringLiteral("dcoverdefault.png"));

    m_name->setText(record.comicName());
    const QRect cover = m_cover->geometry();
    const QSize nameSize = measured(m_name, 289);
    m_name->setGeometry(cover.right() + 1 + 15, cover.top() + 5, nameSize.width(), nameSize.height());

    m_place->setText(placeText(record));
    // No wider than the row: the portrait list is narrower than the place's
    // 350 points, and a long chapter name is cut with "..." at the row's end.
    m_place->setGeometry(m_name->x(), m_name->geometry().bottom() + 1 + 10, qMin(350, listWidth - m_name->x()),
        measured(m_place, 1000).height());

    const QDateTime added = record.addBookmarkTime();
    m_date->setText(added.isValid() ? added.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    m_date->setGeometry(m_place->x(), m_place->geometry().bottom() + 1 + 10, 200, measured(m_date, 1000).height());

    m_bottomLine->setGeometry(0, kRowHeight - 1, listWidth, 1);
}
