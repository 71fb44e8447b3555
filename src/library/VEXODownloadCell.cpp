#include "library/VEXODownloadCell.h"

#include "common/VEXOCountText.h"
#include "platform/DeviceScreen.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/TextFit.h"

#include <QFontMetricsF>

namespace {

const QColor kNameColour(10, 10, 10);
const QColor kInfoColour(148, 148, 148);

platform::Label* label(int size, const QColor& colour, QWidget* parent)
{
    auto* l = new platform::Label(parent);
    l->setFont(platform::Fonts::helveticaBold(size));
    l->setTextColor(colour);
    return l;
}

} // namespace

VEXODownloadCell::VEXODownloadCell(const QString& reuseIdentifier, QWidget* parent)
    : platform::TableViewCell(reuseIdentifier, parent)
{
    QWidget* content = contentView();
    m_chapterName = label(18, kNameColour, content);
    m_chapterName->setNumberOfLines(0);
    m_chapterInfo = label(16, kInfoColour, content);
    m_downloadState = label(16, kInfoColour, content);
    m_optionBtn = new platform::ImageButton(content);
    m_optionBtn->setFont(platform::Fonts::helveticaBold(13));
    m_optionBtn->setTitleColor(Qt::white);
    connect(m_optionBtn, &QAbstractButton::clicked, this, &VEXODownloadCell::optionBtnClick);
    m_spaceImageView = new platform::ImageView(content);
    m_spaceImageView->setImageNamed(QStringLiteral("boyline.png"));
}

QString VEXODownloadCell::figuresOf(const VEXODownloadChapterDTO& chapter)
{
    return VEXOCountText::downloadChapterPagesAndSize(chapter.downloadImageCount(), chapter.downloadImageSize());
}

int VEXODownloadCell::figureFontSize(const QList<VEXODownloadChapterDTO>& rows)
{
    // The column is 80 wide: a longer figure takes a smaller face rather
    // than being cut, and then so does every row, so that the column reads
    // in one size down the list.
    int size = kFigureFontSize;
    for (const VEXODownloadChapterDTO& row : rows) {
        const QString figures = figuresOf(row);
        while (size > kSmallestFigureFontSize
            && QFontMetricsF(platform::Fonts::helveticaBold(size)).horizontalAdvance(figures) > kFigureColumnWidth)
            --size;
    }
    return size;
}

void VEXODownloadCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    updateChapterData();
}

void VEXODownloadCell::updateChapterData()
{
    const VEXODownloadChapterDTO& chapter = m_downloadChapterDTO;
    const qreal w = width();
    const qreal h = height();
    m_spaceImageView->setGeometry(QRectF(0, h - 1.5, w, 1.5).toRect());

    const bool portrait = platform::isPortrait(m_downloadDetailCellOrientation);
    const QRectF info(portrait ? 180 : 240, 0, kFigureColumnWidth, 45);

    // The name takes the room up to the size column: wrapped to the lines
    // that fit the row, the last cut with "...".
    m_chapterName->setText(chapter.name());
    m_chapterName->setGeometry(platform::frameWithin(m_chapterName, QRectF(13, 0, info.left() - 13 - 5, h).toRect()));
    m_chapterInfo->setGeometry(info.toRect());
    // The face is the panel's, one for every row; it is set only when it
    // changes, so that a row refilled at each step of a download is not
    // laid out again.
    if (m_chapterInfo->font().pixelSize() != m_figureFontSize)
        m_chapterInfo->setFont(platform::Fonts::helveticaBold(m_figureFontSize));
    m_chapterInfo->setText(figuresOf(chapter));
    m_downloadState->setGeometry(QRectF(info.right() + (portrait ? 20 : 80), 0, 80, 45).toRect());

    QString state;
    QString image;
    int event = kNoEvent;
    switch (chapter.downloadStatus()) {
    case VEXODownloadChapterStatusDownloading:
        state = VEXOCountText::downloadPercent(chapter.downloadPercent());
        image = QStringLiteral("downloadtablesuspend.png");
        event = VEXODownloadCellEventPause;
        break;
    case VEXODownloadChapterStatusWaiting:
        state = QStringLiteral("等待中");
        image = QStringLiteral("downloadtablewait.png");
        break;
    case VEXODownloadChapterStatusPaused:
        state = QStringLiteral("暂停");
        image = QStringLiteral("downloadtabledown.png");
        event = VEXODownloadCellEventStart;
        break;
    case VEXODownloadChapterStatusFinished:
        image = QStringLiteral("downloadtableread.png");
        event = VEXODownloadCellEventRead;
        break;
    default:
        break;
    }
    m_downloadState->setText(state);
    m_downloadState->setVisible(chapter.downloadStatus() != VEXODownloadChapterStatusFinished);

    const QString title = m_isDeleteChapterItem ? QStringLiteral("删除") : QString();
    if (m_isDeleteChapterItem) {
        image = QStringLiteral("delete.png");
        event = VEXODownloadCellEventDelete;
        m_optionBtn->setGeometry(QRectF(w - 60, 10, 46, 25).toRect());
    } else {
        m_optionBtn->setGeometry(QRectF(w - 35, 6, 33, 33).toRect());
    }
    // Set again only when they change: the row is refilled at every step of
    // a download, and a button given its own title or picture draws again.
    if (m_optionBtn->title() != title)
        m_optionBtn->setTitle(title);
    if (!image.isEmpty() && image != m_optionImageName)
        m_optionBtn->setBackgroundImageNamed(image);
    m_optionImageName = image;
    m_optionEvent = event;
    m_optionBtn->setVisible(!image.isEmpty());
}

void VEXODownloadCell::optionBtnClick()
{
    if (m_optionEvent != kNoEvent && m_delegate)
        m_delegate->optionEvent(m_optionEvent, m_downloadChapterDTO);
}
