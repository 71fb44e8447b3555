/*
 * Shows one chapter row: the constructor makes the badge, the download and read buttons and two
 * wrapping labels once, and setRow stores the row, VIP flag and orientation and lays the cell out
 * again. layoutSubviews fills the texts and images from the stored row, then places the parts with
 * framesFor, a static function whose only state is a shared text-size cache. The buttons copy the
 * row and hand it to the owning VEXOChapterView through a QPointer, doing nothing once that view
 * is gone.
 */
#include "comic/VEXOChapterCell.h"

#include "comic/VEXOChapterView.h"
#include "common/VEXOChapterAccessRule.h"
#include "common/VEXOCountText.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXOUtility.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/TextFit.h"

#include <QDateTime>
#include <QHash>

namespace {

// Orientations 1 and 2 count as portrait; every other value takes the landscape widths and
// positions.
bool isPortrait(int orientation)
{
    return orientation == 1 || orientation == 2;
}

// Text sizes, kept: scrolling hands the same rows out again and again.
// Cells are widgets, so this is used on the main thread only.
QSize measured(const QString& text, int fontSize, int wrapWidth)
{
    // Keyed by font size, wrap width and text, e.g. size 18, width 150 and "Ch 1" give "18/150/Ch
    // 1"; the text comes last, so the two numbers cannot run into it. Past 4096 entries the whole
    // cache is emptied before the new size goes in, keeping it bounded at the price of measuring
    // again.
    static QHash<QString, QSize> sizes;
    const QString key = QStringLiteral("%1/%2/").arg(fontSize).arg(wrapWidth) + text;
    if (const auto it = sizes.constFind(key); it != sizes.constEnd())
        return *it;
    if (sizes.size() > 4096)
        sizes.clear();
    const QSize size = VEXOUtility::heightForText(text, platform::Fonts::helveticaBold(fontSize),
        platform::LineBreakMode::WordWrap, wrapWidth)
                           .toSize();
    sizes.insert(key, size);
    return size;
}

// Centres vertically with integer division: a 16-point badge in a 60-point row gets y 22.
QRect centred(int x, const QSize& size, int height)
{
    return QRect(x, (height - size.height()) / 2, size.width(), size.height());
}

// Finished gives an empty name, which layoutSubviews takes as hiding the download button; any
// status not listed gets the plain download picture. The highlighted picture is this name with
// "pressed" appended.
QString downloadImageFor(int status)
{
    switch (status) {
    case VEXODownloadChapterStatusDownloading:
        return QStringLiteral("downloadtablesuspend");
    case VEXODownloadChapterStatusWaiting:
        return QStringLiteral("downloadtablewait");
    case VEXODownloadChapterStatusFinished:
        return {};
    default:
        return QStringLiteral("downloadtabledown");
    }
}

} // namespace

VEXOChapterCell::VEXOChapterCell(const QString& reuseIdentifier, QWidget* parent)
    : platform::TableViewCell(reuseIdentifier, parent)
{
    // Every part is a child of the content view, not of the cell itself.
    QWidget* content = contentView();
    m_deleyAndBuyImage = new platform::ImageView(content);
    m_deleyAndBuyImage->setImageNamed(QStringLiteral("delayread"));

    m_downButton = new platform::ImageButton(content);
    m_downButton->setBackgroundImageNamed(QStringLiteral("downloadtabledown"));
    m_downButton->setBackgroundImageNamed(QStringLiteral("downloadtabledownpressed"),
        platform::ImageButton::State::Highlighted);
    connect(m_downButton, &QAbstractButton::clicked, this, &VEXOChapterCell::downloadBtnClick);

    m_readButton = new platform::ImageButton(content);
    m_readButton->setBackgroundImageNamed(QStringLiteral("downloadtableread"));
    m_readButton->setBackgroundImageNamed(QStringLiteral("downloadtablereadpressed"),
        platform::ImageButton::State::Highlighted);
    connect(m_readButton, &QAbstractButton::clicked, this, &VEXOChapterCell::readingBtnClick);

    // The names and sizes are measured wrapped at their widths, so they show
    // wrapped rather than cut.
    m_chapterName = VEXOGetLabel::getNomalLabel_18();
    m_chapterName->setParent(content);
    m_chapterName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_chapterName->setTextColor(QColor(10, 10, 10));
    m_chapterName->setNumberOfLines(0);

    m_chapterPage = VEXOGetLabel::getNomalLabel_16();
    m_chapterPage->setParent(content);
    m_chapterPage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_chapterPage->setTextColor(QColor(115, 115, 115));
    m_chapterPage->setNumberOfLines(0);

    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::Gray);
}

VEXOChapterCell::~VEXOChapterCell() = default;

// Lays out directly, so a reused cell shows its new row at once instead of waiting for a size
// change.
void VEXOChapterCell::setRow(const VEXODownloadChapterDTO& row, int is_vip, int orientation)
{
    m_downloadChapterDTO = row;
    m_is_vip = is_vip;
    m_chapterCellOrientation = orientation;
    layoutSubviews();
}

// Both buttons take the size of the "downloadtabledown" picture. For a 40-by-40 picture in a
// 60-point portrait row the download button sits at (320, 10) and the read button at 320 + 40 + 15
// = 375; in landscape at 500 and 565.
VEXOChapterCell::Frames VEXOChapterCell::framesFor(const QString& name, const QString& pageText, int orientation,
    int height)
{
    const bool portrait = isPortrait(orientation);
    const QSize button = platform::ImageLibrary::image(QStringLiteral("downloadtabledown")).size();
    Frames f;
    f.badge = centred(1, QSize(16, 16), height);
    // A text taller than the row keeps to the row: its label shows the lines
    // that fit and cuts the last.
    const auto inRow = [height](QSize size) {
        size.setHeight(qMin(size.height(), height));
        return size;
    };
    // The wrap widths (150 or 200 for the name, 100 or 150 for the pages) are the same box widths
    // layoutSubviews gives the labels, so the measured height is the height they show.
    f.name = centred(18, inRow(measured(name, 18, portrait ? 150 : 200)), height);
    f.page = centred(portrait ? 200 : 275, inRow(measured(pageText, 16, portrait ? 100 : 150)), height);
    f.downButton = centred(portrait ? 320 : 500, button, height);
    f.readButton = centred(f.downButton.x() + button.width() + (portrait ? 15 : 25), button, height);
    return f;
}

void VEXOChapterCell::layoutSubviews()
{
    // Returns until the constructor has made the parts, so a layout pass before then touches no
    // null pointer.
    platform::TableViewCell::layoutSubviews();
    if (!m_deleyAndBuyImage)
        return;
    const VEXODownloadChapterDTO& row = m_downloadChapterDTO;
    m_chapterName->setText(row.name());

    // The badge depends on the current time, so it only changes when the cell is laid out again;
    // an empty name hides it.
    m_badgeName = VEXOChapterAccessRule::badgeImageName(m_is_vip, VEXOChapterAccessChapter::of(row),
        QDateTime::currentSecsSinceEpoch());
    m_deleyAndBuyImage->setVisible(!m_badgeName.isEmpty());
    if (!m_badgeName.isEmpty())
        m_deleyAndBuyImage->setImageNamed(m_badgeName);

    // Kept in m_pageCount as well as shown, so framesFor measures exactly the text the label
    // carries.
    m_pageCount = VEXOCountText::chapterPagesAndSize(row.downloadImageCount(), row.downloadImageSize());
    m_chapterPage->setText(m_pageCount);

    m_downloadName = downloadImageFor(row.downloadStatus());
    m_downButton->setVisible(!m_downloadName.isEmpty());
    if (!m_downloadName.isEmpty()) {
        m_downButton->setBackgroundImageNamed(m_downloadName);
        m_downButton->setBackgroundImageNamed(m_downloadName + QStringLiteral("pressed"),
            platform::ImageButton::State::Highlighted);
    }

    // Frames are measured with the same two texts just put on the labels.
    const Frames f = framesFor(row.name(), m_pageCount, m_chapterCellOrientation, height());
    m_deleyAndBuyImage->setGeometry(f.badge);
    const bool portrait = isPortrait(m_chapterCellOrientation);
    // Only the x of the measured name and page frames is used here: each label gets a box the full
    // row high at its wrap width, and frameWithin fits the label inside it.
    m_chapterName->setGeometry(platform::frameWithin(m_chapterName, QRect(f.name.x(), 0, portrait ? 150 : 200, height())));
    m_chapterPage->setGeometry(platform::frameWithin(m_chapterPage, QRect(f.page.x(), 0, portrait ? 100 : 150, height())));
    m_downButton->setGeometry(f.downButton);
    m_readButton->setGeometry(f.readButton);
}

// Not downloaded and paused rows start a download, downloading and waiting rows are suspended, and
// every other status does nothing.
void VEXOChapterCell::downloadBtnClick()
{
    if (!m_chapterView)
        return;
    // A copy: the list may hand this cell another row while the page acts.
    const VEXODownloadChapterDTO row = m_downloadChapterDTO;
    switch (row.downloadStatus()) {
    case VEXODownloadChapterStatusNotDownloaded:
    case VEXODownloadChapterStatusPaused:
        m_chapterView->downLoadCurrentCapter(row);
        break;
    case VEXODownloadChapterStatusDownloading:
    case VEXODownloadChapterStatusWaiting:
        m_chapterView->suspendDownloadCurrentChapter(row);
        break;
    default:
        break;
    }
}

// Copied for the same reason as in downloadBtnClick before being passed on.
void VEXOChapterCell::readingBtnClick()
{
    const VEXODownloadChapterDTO row = m_downloadChapterDTO;
    if (m_chapterView)
        m_chapterView->readCurrentChapter(row);
}
