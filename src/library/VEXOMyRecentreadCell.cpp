/*
 * Lays out and fills one row of the recent-read list. The constructor adds a grey "更新日期:" caption
 * to the base cell's content view. placeLines stacks the divider, the caption with the date, and
 * the chapter line under the name's rectangle. setRecendRead fills the cover, name, day and
 * chapter from one record. A delete tap hands a copy of the record to the delegate.
 */
#include "library/VEXOMyRecentreadCell.h"

#include "common/VEXOGetLabel.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ViewTag.h"

VEXOMyRecentreadCell::VEXOMyRecentreadCell(const QString& reuseIdentifier, QWidget* parent)
    : VEXOBookshelfPlaceCell(reuseIdentifier, kDividerTag, parent)
{
    m_dateCaption = VEXOGetLabel::getNomalLabel_14();
    m_dateCaption->setParent(contentView());
    m_dateCaption->setTextColor(QColor(148, 148, 148));
    m_dateCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_dateCaption->setText(QStringLiteral("更新日期:"));
    // The divider tag goes to the base cell's constructor and the caption gets the next tag, so
    // the two labels can be found by tag.
    platform::setTag(m_dateCaption, kDateCaptionTag);
}

void VEXOMyRecentreadCell::placeLines(const QRectF& name)
{
    // Each line sits 6 below the one above. For a name at x 20 ending at y 40: the divider runs
    // from y 46 to 48, the caption from 54 to 74 (x 20 to 90), and the chapter line from y 80.
    const QRectF line(name.x(), name.bottom() + 6, 250, 2);
    divider()->setGeometry(line.toRect());
    const QRectF caption(name.x(), line.bottom() + 6, 70, 20);
    m_dateCaption->setGeometry(caption.toRect());
    // Its x is caption.right() + 2 and its width is 400 - caption.right(), so its right edge lands
    // at 402 whatever the name's x is; with the caption ending at 90 it spans 92 to 402.
    dateLabel()->setGeometry(QRectF(caption.right() + 2, caption.y(), 400 - caption.right(), 20).toRect());
    chapterLabel()->setGeometry(QRectF(name.x(), caption.bottom() + 6, 250, 20).toRect());
}

void VEXOMyRecentreadCell::layoutRecendRead(const VEXORecendReadDTO& record)
{
    m_recendRead = record;
    // The record is stored before layoutSubviews runs, so the layout already sees the row's record
    // before setRecendRead fills in the texts.
    layoutSubviews();
}

void VEXOMyRecentreadCell::setRecendRead(const VEXORecendReadDTO& record)
{
    m_recendRead = record;
    showComic(record.coverUrl(), record.comicName());
    const QDateTime read = record.readTime();
    // A record with no valid read time shows an empty date beside the caption, not a placeholder.
    dateLabel()->setText(read.isValid() ? dayText(read) : QString());
    chapterLabel()->setText(QStringLiteral("最后阅读:  %1").arg(record.chapterName()));
}

void VEXOMyRecentreadCell::deleteTapped()
{
    // A copy: the list reloads its rows, this one included, while it deletes.
    const VEXORecendReadDTO record = m_recendRead;
    // Without a delegate the tap does nothing.
    if (m_delegate)
        m_delegate->deleteARecentRead(record);
}
