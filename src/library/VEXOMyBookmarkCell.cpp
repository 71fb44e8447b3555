#include "library/VEXOMyBookmarkCell.h"

#include "platform/ImageView.h"
#include "platform/Label.h"

VEXOMyBookmarkCell::VEXOMyBookmarkCell(const QString& reuseIdentifier, QWidget* parent)
    : VEXOBookshelfPlaceCell(reuseIdentifier, kDividerTag, parent)
{
}

void VEXOMyBookmarkCell::placeLines(const QRectF& name)
{
    const QRectF line(name.x(), name.bottom() + 2, 250, 2);
    divider()->setGeometry(line.toRect());
    const QRectF date(name.x(), line.bottom() + 6, 250, 20);
    dateLabel()->setGeometry(date.toRect());
    chapterLabel()->setGeometry(QRectF(name.x(), date.bottom() + 6, 250, 20).toRect());
}

void VEXOMyBookmarkCell::layoutBookMark(const VEXOBookMarkDTO& record)
{
    m_bookmark = record;
    layoutSubviews();
}

void VEXOMyBookmarkCell::setBookMark(const VEXOBookMarkDTO& record)
{
    m_bookmark = record;
    showComic(record.coverUrl(), record.comicName());
    const QDateTime added = record.addBookmarkTime();
    dateLabel()->setText(added.isValid() ? QStringLiteral("添加日期:  %1").arg(dayText(added)) : QString());
    // The stored index counts from 0; pages are numbered from 1 wherever
    // they are shown. One arg() call, so that a "%1" in a chapter name stays
    // text.
    chapterLabel()->setText(
        QStringLiteral("添加章节:  %1 第%2页").arg(record.chapterName(), QString::number(qint64(record.pageIndex()) + 1)));
}

void VEXOMyBookmarkCell::deleteTapped()
{
    // A copy: the list reloads its rows, this one included, while it deletes.
    const VEXOBookMarkDTO record = m_bookmark;
    if (m_delegate)
        m_delegate->deleteBookMark(record);
}
