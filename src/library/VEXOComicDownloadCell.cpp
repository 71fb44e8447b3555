/*
 * Builds and fills one row of the download screen. The constructor makes every subview once, with
 * the separators and the delete button hidden. layoutSubviews sets fixed frames, creates the
 * progress bar on its first run, and ends by refilling the row. updateComicData maps the record's
 * download status through optionLookOf to the option button's picture, the code a tap sends and
 * the state text. It keeps the picture name so that the button is not redrawn at every download
 * step. Taps pass the row's record and code to the delegate.
 */
#include "library/VEXOComicDownloadCell.h"

#include "common/VEXOCountText.h"
#include "common/VEXOGetLabel.h"
#include "library/SProgressView.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/RemoteImageView.h"

namespace {

const QColor kGrey(115, 115, 115);
// The cover inside its frame picture.
const QRectF kCover(56.5, 16, 91.15, 117.12);

// The option button's picture and the code its tap sends, by the comic's
// state.
struct OptionLook {
    QString image;
    int code;
    QString stateText;
};

// Any status not listed gives no picture and kNoOption, which hides the option button. Downloading
// shows the record's percent as its state text.
OptionLook optionLookOf(const VEXODownloadComicDTO& comic)
{
    switch (comic.downloadStatus()) {
    case VEXODownloadChapterStatusDownloading:
        return { QStringLiteral("downloadcoversuspend.png"), VEXOComicDownloadOptionPause,
            VEXOCountText::downloadPercent(comic.downloadPercent()) };
    case VEXODownloadChapterStatusWaiting:
        return { QStringLiteral("downloadcoverwait.png"), VEXOComicDownloadOptionPauseWaiting,
            QStringLiteral("等待中") };
    case VEXODownloadChapterStatusPaused:
        return { QStringLiteral("downloadcoverdown.png"), VEXOComicDownloadOptionStart, QString() };
    case VEXODownloadChapterStatusFinished:
        return { QStringLiteral("downloadcoverstart.png"), VEXOComicDownloadOptionRead, QString() };
    default:
        return { QString(), VEXOComicDownloadCell::kNoOption, QString() };
    }
}

// Each separator starts hidden; showSpaceImageView later shows one of the three.
platform::ImageView* separator(const QString& picture, QWidget* parent)
{
    auto* view = new platform::ImageView(parent);
    view->setImageNamed(picture);
    view->hide();
    return view;
}

} // namespace

VEXOComicDownloadCell::VEXOComicDownloadCell(const QString& reuseIdentifier, QWidget* parent)
    : platform::TableViewCell(reuseIdentifier, parent)
{
    QWidget* content = contentView();
    // All three separators get the same 53-point strip at the row's bottom, so only one may show
    // at a time.
    m_spaceImageView1 = separator(QStringLiteral("fboytableline.png"), content);
    m_spaceImageView2 = separator(QStringLiteral("boytableline.png"), content);
    m_spaceImageView3 = separator(QStringLiteral("boolshelfline1.png"), content);

    m_imageBack = new platform::ImageView(content);
    m_imageBack->setImageNamed(QStringLiteral("imagebtnbackground1.png"));

    // The delete button has no picture yet; updateComicData gives it delete.png only in edit mode.
    m_deleteBtn = new platform::ImageButton(content);
    m_deleteBtn->setTitle(QStringLiteral("删除"));
    m_deleteBtn->setTitleColor(Qt::white);
    m_deleteBtn->setFont(platform::Fonts::helveticaBold(13));
    m_deleteBtn->hide();
    connect(m_deleteBtn, &QAbstractButton::clicked, this, &VEXOComicDownloadCell::deleteComic);

    m_imageBtn = new platform::RemoteImageView(content);

    m_optionBtn = new platform::ImageButton(content);
    m_optionBtn->setBackgroundImageNamed(QStringLiteral("downloadcoverdown.png"));
    connect(m_optionBtn, &QAbstractButton::clicked, this, &VEXOComicDownloadCell::optionBtnClick);

    m_comicName = VEXOGetLabel::getNomalLabel_15();
    m_comicName->setParent(content);
    m_comicInfo = VEXOGetLabel::getNomalLabel_12();
    m_comicInfo->setParent(content);
    m_comicInfo->setTextColor(kGrey);
    m_downloadPercent = VEXOGetLabel::getNomalLabel_12();
    m_downloadPercent->setParent(content);
    m_downloadPercent->setTextColor(kGrey);
}

void VEXOComicDownloadCell::showSpaceImageView(int which)
{
    m_spaceImageView1->setVisible(which == 1);
    m_spaceImageView2->setVisible(which == 2);
    m_spaceImageView3->setVisible(which == 3);
}

void VEXOComicDownloadCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const qreal w = width();
    const qreal h = height();
    const QRectF line(0, h - 53, w, 53);
    m_spaceImageView1->setGeometry(line.toRect());
    m_spaceImageView2->setGeometry(line.toRect());
    m_spaceImageView3->setGeometry(line.toRect());
    m_imageBack->setGeometry(QRectF(45, 5, 114.15, 139.12).toRect());
    m_imageBtn->setGeometry(kCover.toRect());
    // This centres the button on the cover. The cover's centre is 56.5 + 91.15/2 = 102.075 across
    // and 16 + 117.12/2 = 74.56 down. The button's centre is 84.575 + 35/2 = 102.075 and 56.06 +
    // 37/2 = 74.56.
    m_optionBtn->setGeometry(QRectF(84.575, 56.06, 35, 37).toRect());
    const QRectF name = nameFrame();
    const QRectF info(name.x(), name.bottom() + 5, 200, 30);
    m_comicInfo->setGeometry(info.toRect());
    // The delete button is 46 by 25, starts 96 points from the right edge and is centred
    // vertically.
    m_deleteBtn->setGeometry(QRectF(w - 96, (h - 25) / 2, 46, 25).toRect());
    // The progress bar exists only after the first layout. updateComicData checks for it, since it
    // can run before that.
    if (!m_sprogressView) {
        m_sprogressView = new SProgressView(contentView());
        m_sprogressView->setTrackTintColor(QColor(135, 188, 35));
        m_sprogressView->setProgressTintColor(QColor(245, 245, 245));
    }
    const QRectF bar(info.x(), info.bottom() + 15, 300, 5);
    m_sprogressView->setGeometry(bar.toRect());
    m_downloadPercent->setGeometry(QRectF(info.x(), bar.bottom(), 50, 30).toRect());
    // Refills the row so that a new size or the edit mode shows at once.
    updateComicData();
}

QRectF VEXOComicDownloadCell::nameFrame() const
{
    // Right of the cover, at its top. The name takes the row's room (up to
    // the delete button in edit mode) rather than stopping at 200 points
    // with the row empty beside it.
    const qreal x = kCover.right() + 20;
    const qreal end = m_isEdit ? width() - 96 - 10 : width() - 20;
    // The cover ends at 147.65, so x = 167.65. For a 320-wide row out of edit mode, end is 300 and
    // end − x is 132.35, which gives the 200 floor. For a 600-wide row in edit mode, end is 494
    // and the width is 326.35.
    return QRectF(x, kCover.top(), qMax<qreal>(200, end - x), 30);
}

void VEXOComicDownloadCell::updateComicData()
{
    const VEXODownloadComicDTO& comic = m_downloadComicDTO;
    if (m_sprogressView) {
        // The bar is hidden on the finished tab but still given the percent.
        m_sprogressView->setVisible(!m_isFinshDownloadMode);
        m_sprogressView->setProgress(comic.downloadPercent());
    }
    m_comicName->setText(comic.name());
    // Edit mode may have changed without a new layout.
    m_comicName->setGeometry(nameFrame().toRect());
    // A reload refills the row with the same cover: its load is not started again.
    if (m_imageBtn->imageUrl() != comic.coverUrl() || m_imageBtn->image().isNull())
        m_imageBtn->setImageUrl(comic.coverUrl(), QStringLiteral("dcoverdefault.png"));
    m_comicInfo->setText(VEXOCountText::downloadCounts(
        comic.downloadChapterCount(), comic.downloadPageCount(), comic.downloadPageSize()));

    // The buttons' pictures are set again only when they change: the row is
    // refilled at every step of a download, and a button given a picture
    // draws again.
    const OptionLook look = optionLookOf(comic);
    // The code is kept so that a tap sends the code of the state on show, not one worked out at
    // tap time.
    m_optionCode = look.code;
    m_downloadPercent->setText(look.stateText);
    m_optionBtn->setVisible(look.code != kNoOption);
    if (look.code != kNoOption && look.image != m_optionImageName)
        m_optionBtn->setBackgroundImageNamed(look.image);
    // The name is stored even when the button is hidden (it is empty then). A later state with a
    // picture therefore differs from it and sets the picture again.
    m_optionImageName = look.image;

    m_deleteBtn->setVisible(m_isEdit);
    // The picture is null exactly when it needs to be set: in edit mode with no picture,
    // delete.png is set, and out of edit mode with a picture, it is cleared. In all other cases
    // nothing is touched.
    if (m_deleteBtn->backgroundImage(platform::ImageButton::State::Normal).isNull() == m_isEdit)
        m_deleteBtn->setBackgroundImage(
            m_isEdit ? platform::ImageLibrary::pixmap(QStringLiteral("delete.png")) : QPixmap());
}

void VEXOComicDownloadCell::optionBtnClick()
{
    // A hidden button's code or a missing delegate sends nothing.
    if (m_optionCode != kNoOption && m_delegate)
        m_delegate->optionEvent(m_optionCode, m_downloadComicDTO);
}

void VEXOComicDownloadCell::deleteComic()
{
    // Taps that reach the handler outside edit mode are ignored.
    if (m_isEdit && m_delegate)
        m_delegate->deleteComicItem(m_downloadComicDTO);
}
