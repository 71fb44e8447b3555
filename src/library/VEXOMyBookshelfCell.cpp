/*
 * A table row for one shelf entry; all its parts are made once in the constructor and afterwards
 * only placed, shown or filled. placeParts lays them out for the row's width and layout and runs
 * from layoutSubviews and layoutBookShelfCell. Layout 0 places the full card, and any other layout
 * keeps only the name and the delete button. setBookshelf fills the texts and the mark but stops
 * after the name for other layouts, so the layout should be set before it. The delete button hands
 * a copy of the stored record to the delegate.
 */
#include "library/VEXOMyBookshelfCell.h"

#include "common/VEXOGetLabel.h"
#include "common/VEXOUtility.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewTag.h"

#include <QFontMetricsF>

namespace {

const QColor kGrey(148, 148, 148);

QRect frame(qreal x, qreal y, qreal w, qreal h)
{
    return QRectF(x, y, w, h).toRect();
}

// Takes a label from getNomalLabel_14, moves it into the row, greys it and aligns it left; the
// captions and their values all use it.
platform::Label* greyLabel(QWidget* parent)
{
    platform::Label* label = VEXOGetLabel::getNomalLabel_14();
    label->setParent(parent);
    label->setTextColor(kGrey);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

platform::ImageView* picture(const QString& name, QWidget* parent)
{
    auto* view = new platform::ImageView(parent);
    view->setImageNamed(name);
    return view;
}

} // namespace

VEXOMyBookshelfCell::VEXOMyBookshelfCell(const QString& reuseIdentifier, QWidget* parent)
    : platform::TableViewCell(reuseIdentifier, parent)
{
    QWidget* content = contentView();
    m_spaceImageView = picture(QStringLiteral("fboytableline.png"), content);
    m_spaceImageView1 = picture(QStringLiteral("boytableline.png"), content);
    m_spaceImageView2 = picture(QStringLiteral("boolshelfline1.png"), content);
    // The three board images start hidden; placeParts only sets their geometry, never their
    // visibility.
    for (platform::ImageView* board : { m_spaceImageView, m_spaceImageView1, m_spaceImageView2 })
        board->hide();

    m_imageBack = picture(QStringLiteral("imagebtnbackground1.png"), content);
    m_bookShelfImage = new platform::RemoteImageView(content);
    m_gengxinImage = new platform::ImageView(content);

    m_nameLabel = VEXOGetLabel::getNomalLabel_19();
    m_nameLabel->setParent(content);
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_lineImage = picture(QStringLiteral("boyline.png"), content);
    platform::setTag(m_lineImage, kLineTag);
    // The captions get the tags 501, 502 and 503 in order, matching kUpdateCaptionTag,
    // kLatestCaptionTag and kReadCaptionTag.
    const QString captions[3] = { QStringLiteral("更新日期:"), QStringLiteral("最新章节:"), QStringLiteral("最后阅读:") };
    for (int i = 0; i < 3; ++i) {
        m_captions[i] = greyLabel(content);
        m_captions[i]->setText(captions[i]);
        platform::setTag(m_captions[i], kUpdateCaptionTag + i);
    }
    m_updateLabel = greyLabel(content);
    m_newchapterLabel = greyLabel(content);
    m_lastchapterLabel = greyLabel(content);

    m_editBtn = new platform::ImageButton(content);
    m_editBtn->setBackgroundImageNamed(QStringLiteral("delete.png"));
    m_editBtn->setTitle(QStringLiteral("删除"));
    m_editBtn->setTitleColor(Qt::white);
    m_editBtn->setFont(platform::Fonts::helveticaBold(14));
    m_editBtn->hide();
    connect(m_editBtn, &QAbstractButton::clicked, this, &VEXOMyBookshelfCell::deleteTapped);
}

VEXOMyBookshelfCell::~VEXOMyBookshelfCell() = default;

// This shows or hides the button at once, and placeParts applies the same flag on every layout
// pass.
void VEXOMyBookshelfCell::setIsEdit(bool on)
{
    m_isEdit = on;
    m_editBtn->setVisible(on);
}

void VEXOMyBookshelfCell::layoutBookShelfCell(const VEXOBookShelfDTO& record)
{
    m_bookShelfDTO = record;
    placeParts();
}

void VEXOMyBookshelfCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    placeParts();
}

void VEXOMyBookshelfCell::placeParts()
{
    const qreal w = width();
    const bool full = m_bookshelfCellTaxis == 0;
    // The update or unread mark is not in this list: setBookshelf decides its visibility in layout
    // 0, and the compact layout hides it.
    for (QWidget* part : std::initializer_list<QWidget*> { m_imageBack, m_bookShelfImage, m_lineImage, m_updateLabel,
             m_newchapterLabel, m_lastchapterLabel, m_captions[0], m_captions[1], m_captions[2] })
        part->setVisible(full);
    m_editBtn->setVisible(m_isEdit);
    if (!full) {
        m_gengxinImage->hide();
        m_nameLabel->setGeometry(frame(10, 5, 400, 30));
        m_editBtn->setGeometry(frame(w - 76, 7.5, 46, 25));
        return;
    }

    const QRectF back(45, 2, 114.15, 139.12);
    m_imageBack->setGeometry(back.toRect());
    m_bookShelfImage->setGeometry(frame(56.5, 13, 91.15, 117.12));

    // The name takes its own width, but leaves room for the mark before the
    // row's edge; a longer name is cut with "...".
    const qreal nameX = back.right() + 10;
    const qreal nameY = back.y() + 8;
    // The name is measured on one line with a 1000 width limit, plus 10, and capped so that the
    // 42-wide mark, its 4 gap and a 10 margin fit. With w 768, the name starts at 169.15 and may
    // be up to 542.85 wide. A 200-wide name then gets 210, and the mark sits at 383.15. The cap
    // never drops under 60.
    const qreal measured = VEXOUtility::heightForText(m_bookShelfDTO.comicName(), m_nameLabel->font(),
        platform::LineBreakMode::TruncateTail, 1000).width() + 10;
    const qreal room = qMax<qreal>(60, w - nameX - 4 - 42 - 10);
    const QRectF name(nameX, nameY, qMin(measured, room), 25);
    m_nameLabel->setGeometry(name.toRect());
    m_gengxinImage->setGeometry(frame(name.right() + 4, name.y() + 3, 42, 18));

    const QRectF line(name.x(), name.bottom() + 6, 250, 2);
    m_lineImage->setGeometry(line.toRect());
    platform::Label* values[3] = { m_updateLabel, m_newchapterLabel, m_lastchapterLabel };
    // There are three caption rows of 20 with 6 between them. The name box ends at 35 and the line
    // at 43, so the rows start at 49, 75 and 101. Each value starts 74 right of its caption.
    qreal y = line.bottom() + 6;
    for (int i = 0; i < 3; ++i) {
        m_captions[i]->setGeometry(frame(name.x(), y, 70, 20));
        values[i]->setGeometry(frame(name.x() + 70 + 4, y, 180, 20));
        y += 20 + 6;
    }
    for (platform::ImageView* board : { m_spaceImageView, m_spaceImageView1, m_spaceImageView2 })
        board->setGeometry(frame(0, 103, w, 53));
    // In the full layout the button sits at y 65.5; the compact layout uses 7.5.
    m_editBtn->setGeometry(frame(w - 76, 65.5, 46, 25));
}

QString VEXOMyBookshelfCell::updateDateText(const QDateTime& time)
{
    // The time is converted to local time before formatting, so the day shown follows the device's
    // zone.
    if (!time.isValid())
        return QStringLiteral("暂无更新");
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

void VEXOMyBookshelfCell::setBookshelf(const VEXOBookShelfDTO& record)
{
    m_bookShelfDTO = record;
    m_nameLabel->setText(record.comicName());
    // The other layouts show the name only, so their remaining labels are left untouched.
    if (m_bookshelfCellTaxis != 0)
        return;
    m_newchapterLabel->setText(record.latestChapterName().isEmpty() ? QStringLiteral("暂无最新章节")
                                                                    : record.latestChapterName());
    m_lastchapterLabel->setText(record.latestReadChapterName().isEmpty() ? QStringLiteral("您还未曾阅读")
                                                                         : record.latestReadChapterName());
    m_updateLabel->setText(updateDateText(record.updateTime()));
    m_bookShelfImage->setImageUrl(record.coverUrl(), QStringLiteral("dcoverdefault.png"));
    // The update mark wins over the unread mark when both apply.
    if (record.isHasUpdate()) {
        m_gengxinImage->setImageNamed(QStringLiteral("gengxin.png"));
        m_gengxinImage->show();
    } else if (record.isNotRead()) {
        m_gengxinImage->setImageNamed(QStringLiteral("weidu.png"));
        m_gengxinImage->show();
    } else {
        m_gengxinImage->hide();
    }
}

void VEXOMyBookshelfCell::deleteTapped()
{
    // A copy: the list reloads its rows, this one included, while it deletes.
    const VEXOBookShelfDTO record = m_bookShelfDTO;
    if (m_delegate)
        m_delegate->deleteABookshelf(record);
}
