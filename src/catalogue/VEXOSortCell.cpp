#include "catalogue/VEXOSortCell.h"

#include "catalogue/VEXOCatalogueUtility.h"
#include "catalogue/VEXOCataloguePictures.h"
#include "common/VEXOUtility.h"
#include "platform/Fonts.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewStyle.h"

using F = VEXOCatalogueUtility;

namespace {

constexpr qreal kTextX = 167.65;
constexpr qreal kTextWidth = 287.5;
constexpr qreal kDescriptionMaxHeight = 51;

platform::Label* label(QWidget* parent, const QRect& frame, qreal fontSize, const QColor& colour)
{
    auto* l = new platform::Label(parent);
    l->setFont(platform::Fonts::helveticaBold(fontSize));
    l->setTextColor(colour);
    l->setGeometry(frame);
    return l;
}

} // namespace

VEXOSortCell::VEXOSortCell(const QString& reuseIdentifier, QWidget* parent)
    : platform::TableViewCell(reuseIdentifier, parent)
{
    QWidget* content = contentView();
    const QRect band = F::frame(0, 103, 507, 53);
    m_lineImageView = new platform::ImageView(content);
    m_fLineImageView = new platform::ImageView(content);
    m_ffLineImageView = new platform::ImageView(content);
    for (platform::ImageView* line : { m_lineImageView, m_fLineImageView, m_ffLineImageView })
        line->setGeometry(band);
    VEXOCataloguePictures::showPicture(m_lineImageView, QStringLiteral("boolshelfline1.png"));
    VEXOCataloguePictures::showPicture(m_fLineImageView, QStringLiteral("fboytableline.png"));
    VEXOCataloguePictures::showPicture(m_ffLineImageView, QStringLiteral("boytableline.png"));

    auto* coverFrame = new platform::ImageView(content);
    coverFrame->setGeometry(F::frame(45, 2, 114.15, 139.12));
    VEXOCataloguePictures::showPicture(coverFrame, QStringLiteral("imagebtnbackground1.png"));
    m_cover = new platform::RemoteImageView(content);
    m_cover->setGeometry(F::frame(56.5, 13, 91.15, 117.12));

    const QColor grey148 = platform::rgb(148, 148, 148);
    const QColor grey115 = platform::rgb(115, 115, 115);
    m_name = label(content, F::frame(kTextX, 3, 177.3, 30), 19, Qt::black);
    m_updateAge = label(content, F::frame(368.98, 3, 86.18, 30), 11, grey148);
    m_updateAge->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* separator = new platform::ImageView(content);
    separator->setGeometry(F::frame(kTextX, 33, kTextWidth, 2));
    VEXOCataloguePictures::showPicture(separator, QStringLiteral("boyline.png"));
    label(content, F::frame(kTextX, 39, 40, 20), 14, grey115)->setText(QStringLiteral("作者:"));
    m_author = label(content, F::frame(207.65, 39, 123.75, 20), 14, grey115);
    label(content, F::frame(331.4, 39, 40, 20), 14, grey115)->setText(QStringLiteral("人气:"));
    m_click = label(content, F::frame(371.4, 39, 123.75, 20), 14, platform::rgb(102, 140, 1));
    m_description = label(content, F::frame(kTextX, 64, kTextWidth, 0), 13, grey148);
    m_mark = new platform::ImageView(content);
    m_mark->setGeometry(F::frame(110.15, 8, 43, 43));
}

int VEXOSortCell::descriptionLines(qreal measuredHeight)
{
    if (measuredHeight > 46)
        return 3;
    if (measuredHeight > 30)
        return 2;
    return 1;
}

void VEXOSortCell::setComicList(const VEXOSortDTO& comic)
{
    VEXOCataloguePictures::showCover(m_cover, comic.comicCover(), QStringLiteral("dcoverdefault.png"));
    m_name->setText(comic.comicName());
    m_author->setText(comic.comicAuthor());
    m_click->setText(comic.comicClickTotal());

    const QString description = QStringLiteral("简介: %1").arg(comic.comicDescription());
    const qreal measured = qMin(kDescriptionMaxHeight,
        VEXOUtility::heightForText(description, m_description->font(), platform::LineBreakMode::TruncateTail,
            m_description->width())
            .height());
    m_description->setNumberOfLines(descriptionLines(measured));
    m_description->setText(description);
    QRect frame = m_description->geometry();
    frame.setHeight(qCeil(measured));
    m_description->setGeometry(frame);

    m_updateAge->setText(m_isFinshHidden ? QStringLiteral("已完结")
                                         : VEXOCatalogueUtility::updateAgeText(comic.comicLastUpdate()));
    const QString mark = VEXOCatalogueUtility::accreditImageName(comic.comicAccredit());
    if (mark.isEmpty())
        m_mark->setImage(QPixmap());
    else
        VEXOCataloguePictures::showPicture(m_mark, mark);
}
