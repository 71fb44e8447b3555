/*
 * Builds the shared parts of bookmark and recent-read rows in the content view and lays them out
 * on each layout pass. The fixed parts are placed first. Then the subclass's placeLines places the
 * divider and the two lines under the name. Only after that is the delete button set beside the
 * divider, so it reads the divider's new frame. The delete button starts hidden and sends its taps
 * to the subclass's deleteTapped.
 */
#include "library/VEXOBookshelfPlaceCell.h"

#include "common/VEXOGetLabel.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewTag.h"

#include <QDateTime>

namespace {

platform::ImageView* picture(const QString& name, QWidget* parent)
{
    auto* view = new platform::ImageView(parent);
    view->setImageNamed(name);
    return view;
}

platform::Label* greyLabel(QWidget* parent)
{
    platform::Label* label = VEXOGetLabel::getNomalLabel_14();
    label->setParent(parent);
    label->setTextColor(QColor(148, 148, 148));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

VEXOBookshelfPlaceCell::VEXOBookshelfPlaceCell(const QString& reuseIdentifier, int dividerTag, QWidget* parent)
    : platform::TableViewCell(reuseIdentifier, parent)
{
    setBackgroundColor(Qt::transparent);
    QWidget* content = contentView();
    m_spaceImageView = picture(QStringLiteral("fboytableline.png"), content);
    m_spaceImageView1 = picture(QStringLiteral("boytableline.png"), content);
    m_spaceImageView2 = picture(QStringLiteral("boolshelfline1.png"), content);
    // All three boards start hidden; showBoardForRow shows one of them.
    for (platform::ImageView* board : { m_spaceImageView, m_spaceImageView1, m_spaceImageView2 })
        board->hide();
    m_imageBack = picture(QStringLiteral("imagebtnbackground1.png"), content);
    m_cover = new platform::RemoteImageView(content);
    m_name = VEXOGetLabel::getNomalLabel_19();
    m_name->setParent(content);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_divider = picture(QStringLiteral("boyline.png"), content);
    platform::setTag(m_divider, dividerTag);
    m_date = greyLabel(content);
    m_chapter = greyLabel(content);
    m_editBtn = new platform::ImageButton(content);
    m_editBtn->setBackgroundImageNamed(QStringLiteral("delete.png"));
    m_editBtn->setTitle(QStringLiteral("删除"));
    m_editBtn->setTitleColor(Qt::white);
    m_editBtn->setFont(platform::Fonts::helveticaBold(14));
    m_editBtn->hide();
    // The lambda calls the virtual deleteTapped only on a click, after construction has finished,
    // so it reaches the subclass's override.
    connect(m_editBtn, &QAbstractButton::clicked, this, [this] { deleteTapped(); });
}

VEXOBookshelfPlaceCell::~VEXOBookshelfPlaceCell() = default;

void VEXOBookshelfPlaceCell::setIsEdit(bool on)
{
    m_isEdit = on;
    m_editBtn->setVisible(on);
}

void VEXOBookshelfPlaceCell::showBoardForRow(int row)
{
    // C++ keeps the sign of the remainder, so a negative row gives -1 or -2 and hides all three
    // boards; row 4 gives 1 and shows boolshelfline1.png.
    const int board = row % 3;
    m_spaceImageView->setVisible(board == 0);
    m_spaceImageView2->setVisible(board == 1);
    m_spaceImageView1->setVisible(board == 2);
}

QString VEXOBookshelfPlaceCell::dayText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

void VEXOBookshelfPlaceCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    placeParts();
}

void VEXOBookshelfPlaceCell::placeParts()
{
    const qreal w = width();
    // The cover sits inside this frame with an 11.5 inset left and right (114.15 - 91.15 = 23) and
    // 11 at top and bottom (139.12 - 117.12 = 22).
    const QRectF back(45, 2, 114.15, 139.12);
    m_imageBack->setGeometry(back.toRect());
    m_cover->setGeometry(QRectF(56.5, 13, 91.15, 117.12).toRect());
    // The name starts 8 right of the frame's right edge (45 + 114.15 = 159.15, so x 167.15) and is
    // w - 204.15 wide, which is 563.85 on a 768-wide row.
    const QRectF name(back.right() + 8, back.y() + 8, w - 2 * 45 - 114.15, 30);
    m_name->setGeometry(name.toRect());
    placeLines(name);
    for (platform::ImageView* board : { m_spaceImageView, m_spaceImageView1, m_spaceImageView2 })
        board->setGeometry(QRectF(0, 103, w, 53).toRect());
    // Vertically centred: on a 156-high row the button's top is (156 - 25) / 2 = 65.5 before
    // rounding.
    m_editBtn->setGeometry(QRectF(m_divider->geometry().right() + 1, (height() - 25) / 2.0, 46, 25).toRect());
}

void VEXOBookshelfPlaceCell::showComic(const QString& coverUrl, const QString& name)
{
    m_cover->setImageUrl(coverUrl, QStringLiteral("dcoverdefault.png"));
    m_name->setText(name);
}
