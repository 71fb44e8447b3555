/*
 * Builds and fills one search-result row. The constructor makes the fixed parts: the cover frame,
 * the band, the cover, the mark, the labels and the divider. layoutComicListCell replaces the
 * tagged name and author views and places every part. setComicListCell then loads the pictures and
 * texts. setComicListCell resizes the description only in height and keeps the position and width
 * that layoutComicListCell set, so layoutComicListCell has to run first. setSearchKey has to come
 * before layoutComicListCell, because the highlighting views take the key when they are created.
 */
#include "catalogue/VEXOComicListCell.h"

#include "catalogue/VEXOCatalogueUtility.h"
#include "catalogue/VEXOCataloguePictures.h"
#include "catalogue/VEXOFontView.h"
#include "catalogue/VEXOSortCell.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXOUtility.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

using F = VEXOCatalogueUtility;

namespace {
// The row's width when its parts are placed (the toolkit's default cell
// width), which the name's width follows.
constexpr qreal kInitialRowWidth = 320;
constexpr qreal kCoverX = 56.5;
constexpr qreal kCoverY = 16;
constexpr qreal kCoverWidth = 91.15;
constexpr qreal kCoverHeight = 117.12;
constexpr qreal kDividerWidth = 290;
constexpr qreal kDescriptionMaxHeight = 51;
} // namespace

VEXOComicListCell::VEXOComicListCell(const QString& reuseIdentifier, QWidget* parent)
    : platform::TableViewCell(reuseIdentifier, parent)
{
    setBackgroundColor(Qt::transparent);
    QWidget* content = contentView();
    auto* coverFrame = new platform::ImageView(content);
    // The cover frame picture is not kept in a member. It stays behind the cover for the whole
    // life of the row.
    coverFrame->setGeometry(F::frame(45, 6, 114.15, 139.12));
    VEXOCataloguePictures::showPicture(coverFrame, QStringLiteral("imagebtnbackground1.png"));
    m_lineImage = new platform::ImageView(content);
    m_lineImage->setGeometry(F::frame(0, 106, 507, 53));
    m_comicCover = new platform::RemoteImageView(content);
    m_comicCover->setGeometry(F::frame(kCoverX, 17, kCoverWidth, kCoverHeight));
    // Its top right corner 6 points right of and above the cover's.
    m_dujiaImage = new platform::ImageView(content);
    // x = 56.5 + 91.15 + 6 - 43 = 110.65 and y = 11, so the right edge at 153.65 is 6 beyond the
    // cover's right edge at 147.65.
    m_dujiaImage->setGeometry(F::frame(kCoverX + kCoverWidth + 6 - 43, 17 - 6, 43, 43));

    const QColor grey148 = platform::rgb(148, 148, 148);
    m_gengxinLabel = VEXOGetLabel::getNomalLabel_12();
    m_gengxinLabel->setParent(content);
    m_gengxinLabel->setTextColor(grey148);
    m_gengxinLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_descriptionLabel = VEXOGetLabel::getNomalLabel_13();
    m_descriptionLabel->setParent(content);
    m_descriptionLabel->setTextColor(grey148);
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_divider = new platform::ImageView(content);
    m_authorCaption = VEXOGetLabel::getNomalLabel_11();
    m_authorCaption->setParent(content);
    m_authorCaption->setTextColor(platform::rgb(115, 115, 115));
    m_authorCaption->setText(QStringLiteral("作者:"));
    // These four parts are shown explicitly once. Later uses of the row only move them or change
    // their text.
    for (QWidget* part : { static_cast<QWidget*>(m_gengxinLabel), static_cast<QWidget*>(m_descriptionLabel),
             static_cast<QWidget*>(m_divider), static_cast<QWidget*>(m_authorCaption) })
        part->show();
}

VEXOFontView* VEXOComicListCell::nameView() const
{
    // Returns null before the first layout, or when the tagged view is not a VEXOFontView.
    return qobject_cast<VEXOFontView*>(platform::viewWithTag(contentView(), kNameTag));
}

VEXOFontView* VEXOComicListCell::authorView() const
{
    return qobject_cast<VEXOFontView*>(platform::viewWithTag(contentView(), kAuthorTag));
}

void VEXOComicListCell::layoutComicListCell(const VEXOSearchListDTO& record)
{
    // A reused row never shows two names.
    for (VEXOFontView* old : { nameView(), authorView() }) {
        if (old)
            delete old;
    }
    // Moves the cover from y 17, where the constructor put it, to y 16.
    m_comicCover->setGeometry(F::frame(kCoverX, kCoverY, kCoverWidth, kCoverHeight));

    const qreal nameX = kCoverX + kCoverWidth + 20;
    const qreal nameY = kCoverY - 10;
    // (320 - 56.5 + 91.15) / 2 gives a name width of 177.325, starting at x 167.65.
    const qreal nameWidth = (kInitialRowWidth - kCoverX + kCoverWidth) / 2;
    auto* name = new VEXOFontView(F::frame(nameX, nameY, nameWidth, 30), record.comicName(), m_searchKey,
        kNameMaxCount, true, contentView());
    platform::setTag(name, kNameTag);
    name->show();

    const qreal dividerY = nameY + 30;
    m_divider->setGeometry(F::frame(nameX, dividerY, kDividerWidth, 2));
    VEXOCataloguePictures::showPicture(m_divider, QStringLiteral("boyline.png"));
    m_gengxinLabel->setGeometry(F::frame(350, nameY, 100, 30));
    // The divider sits at y 36, 30 below the name's top of 6. The caption starts at 36 + 2 + 4 =
    // 42.
    const qreal captionY = dividerY + 2 + 4;
    m_authorCaption->setGeometry(F::frame(nameX, captionY, 40, 20));
    // The author starts 40 to the right of the caption, at x 207.65, and is (290 - 40) / 2 = 125
    // wide.
    auto* author = new VEXOFontView(F::frame(nameX + 40, captionY + 1, (kDividerWidth - 40) / 2, 20),
        record.comicAuthor(), m_searchKey, kAuthorMaxCount, false, contentView());
    platform::setTag(author, kAuthorTag);
    author->show();
    // Placed at y 67 with the largest height allowed. setComicListCell then cuts the height down
    // to what the text needs.
    m_descriptionLabel->setGeometry(F::frame(nameX, captionY + 20 + 5, kDividerWidth, kDescriptionMaxHeight));
}

void VEXOComicListCell::setComicListCell(const VEXOSearchListDTO& record)
{
    VEXOCataloguePictures::showCover(m_comicCover, record.comicCover(), QStringLiteral("dcoverdefault.png"));
    const QString mark = VEXOCatalogueUtility::accreditImageName(record.arredit());
    // An empty name clears the picture, so a reused row does not keep the previous comic's mark.
    if (mark.isEmpty())
        m_dujiaImage->setImage(QPixmap());
    else
        VEXOCataloguePictures::showPicture(m_dujiaImage, mark);

    const QString description = QStringLiteral("简介: %1").arg(record.comicDescription());
    // Measured at the label's current width, capped at 51. The line count is then derived from
    // this capped height.
    const qreal measured = qMin(kDescriptionMaxHeight,
        VEXOUtility::heightForText(description, m_descriptionLabel->font(), platform::LineBreakMode::TruncateTail,
            m_descriptionLabel->width())
            .height());
    QRect frame = m_descriptionLabel->geometry();
    frame.setHeight(qCeil(measured));
    m_descriptionLabel->setGeometry(frame);
    m_descriptionLabel->setNumberOfLines(VEXOSortCell::descriptionLines(measured));
    m_descriptionLabel->setText(description);

    // Text worked out from the record's last update by VEXOCatalogueUtility.
    m_gengxinLabel->setText(VEXOCatalogueUtility::updateAgeText(record.lastUpdate()));
}
