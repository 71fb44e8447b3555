#include "reader/VEXOBookmarkPanelCell.h"

#include "platform/Fonts.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/RemoteImageView.h"
#include "platform/TextFit.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

#include <cmath>

namespace {

// The cover's frame in the row; the texts stand right of it.
const QRect kCover(18, 13, 68, 96);
// The comic name wraps at this width, or where the row ends when that
// comes first (the portrait list is narrower than the cover and the name).
constexpr int kNameWidth = 289;
// The room kept between a text and the row's right or bottom edge.
constexpr int kEdge = 8;

QFont nameFont()
{
    return platform::Fonts::helveticaBold(18);
}

QFont placeFont()
{
    return platform::Fonts::helveticaBold(15);
}

QFont dateFont()
{
    return platform::Fonts::helveticaBold(12);
}

platform::Label* rowLabel(QWidget* parent, int tag, const QFont& font, const QColor& color, int lines)
{
    auto* label = new platform::Label(parent);
    label->setFont(font);
    label->setTextColor(color);
    label->setNumberOfLines(lines);
    platform::setTag(label, tag);
    return label;
}

QString dateText(const VEXOBookMarkDTO& record)
{
    const QDateTime added = record.addBookmarkTime();
    return added.isValid() ? added.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Where the row's texts stand: the name under the cover's top, the place
// 10 points under the name, the date 10 points under the place.
struct Frames {
    QRect name;
    QRect place;
    QRect date;
    int rowHeight = VEXOBookmarkPanelCell::kRowHeight;
};

Frames framesFor(const VEXOBookMarkDTO& record, int listWidth)
{
    Frames f;
    const int x = kCover.right() + 1 + 15;
    const QSize name = platform::wrappedSize(record.comicName(), nameFont(), qMin(kNameWidth, listWidth - x - kEdge),
        VEXOBookmarkPanelCell::kNameLines);
    f.name = QRect(x, kCover.top() + 5, name.width(), name.height());
    // One line, no wider than the row: a long chapter name is cut with "...".
    const int placeHeight = platform::wrappedSize(VEXOBookmarkPanelCell::placeText(record), placeFont(), 1000, 1).height();
    f.place = QRect(x, f.name.bottom() + 1 + 10, qMin(350, listWidth - x - kEdge), placeHeight);
    f.date = QRect(x, f.place.bottom() + 1 + 10, 200, platform::wrappedSize(dateText(record), dateFont(), 1000, 1).height());
    f.rowHeight = qMax(VEXOBookmarkPanelCell::kRowHeight, f.date.bottom() + 1 + kEdge);
    return f;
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
    m_cover->setGeometry(kCover);
    m_name = rowLabel(contentView(), kNameTag, nameFont(), Qt::black, kNameLines);
    m_place = rowLabel(contentView(), kPlaceTag, placeFont(), QColor(115, 115, 115), 1);
    m_date = rowLabel(contentView(), kDateTag, dateFont(), QColor(148, 148, 148), 1);
    m_bottomLine = new QWidget(contentView());
    platform::setTag(m_bottomLine, kBottomLineTag);
    platform::setBackgroundColor(m_bottomLine, QColor(245, 245, 245));
}

QString VEXOBookmarkPanelCell::placeText(const VEXOBookMarkDTO& record)
{
    return QStringLiteral("%1_%2_第%3页").arg(record.comicId(), record.chapterName()).arg(record.pageIndex() + 1);
}

int VEXOBookmarkPanelCell::rowHeight(const VEXOBookMarkDTO& record, int listWidth)
{
    return framesFor(record, listWidth).rowHeight;
}

void VEXOBookmarkPanelCell::setBookmark(const VEXOBookMarkDTO& record, int listWidth)
{
    m_record = record;
    m_cover->setImageUrl(record.coverUrl(), QStringLiteral("dcoverdefault.png"));
    const Frames frames = framesFor(record, listWidth);
    m_name->setText(record.comicName());
    m_name->setGeometry(frames.name);
    m_place->setText(placeText(record));
    m_place->setGeometry(frames.place);
    m_date->setText(dateText(record));
    m_date->setGeometry(frames.date);
    m_bottomLine->setGeometry(0, frames.rowHeight - 1, listWidth, 1);
}
