/*
 * Builds a tappable comic tile from a frame picture, a cover button, a corner mark, a dark strip
 * and a name label, and lays them out again on every resize. showRecord stores the record and
 * fills name, mark and cover before showing the tile; clearRecord empties all of them and hides
 * it. The cover comes from the catalogue's own cache, then the remote loader's cache, and
 * otherwise shows a default picture while one fetch runs. At most one fetch per tile is pending,
 * held in m_coverTicket and cancelled by the next showCover and by the destructor.
 */
#include "catalogue/VEXOCoverTile.h"

#include "catalogue/VEXOCatalogueUtility.h"
#include "catalogue/VEXOCataloguePictures.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/RemoteImageLoader.h"
#include "platform/ViewStyle.h"

#include <QUrl>

namespace {
// Gap between the tile's edge and the cover on every side.
constexpr qreal kCoverInset = 13.5;
constexpr qreal kStripHeight = 20;
} // namespace

VEXOCoverTile::VEXOCoverTile(const QRect& frame, qreal stripInset, QWidget* parent)
    : QWidget(parent)
    , m_stripInset(stripInset)
{
    m_frame = new platform::ImageView(this);
    m_coverButton = new platform::ImageButton(this);
    connect(m_coverButton, &QAbstractButton::clicked, this, [this] { coverTapped(); });
    m_mark = new platform::ImageView(this);
    m_strip = new QWidget(this);
    platform::setBackgroundColor(m_strip, platform::rgb(0, 0, 0, 0.85));
    // The strip and the name lie above the cover button, so they let mouse events through and a
    // tap on the name still reaches the cover.
    m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name = new platform::Label(this);
    m_name->setFont(platform::Fonts::helveticaBold(13));
    m_name->setTextColor(Qt::white);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(frame);
    layoutParts();
    // A new tile stays hidden until showRecord gives it a comic.
    hide();
}

VEXOCoverTile::~VEXOCoverTile()
{
    // A fetch still pending is cancelled along with the tile.
    if (m_coverTicket)
        platform::RemoteImageLoader::shared()->cancel(m_coverTicket);
}

void VEXOCoverTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void VEXOCoverTile::layoutParts()
{
    const qreal w = width();
    const qreal h = height();
    m_frame->setGeometry(rect());
    VEXOCataloguePictures::showPicture(m_frame, QStringLiteral("imagebtnbackground1.png"));
    // For a grid item of 142.4 by 177.65 the cover sits at 13.5,13.5 and measures 115.4 by 150.65.
    const QRect cover = VEXOCatalogueUtility::frame(kCoverInset, kCoverInset, w - 2 * kCoverInset, h - 2 * kCoverInset);
    m_coverButton->setGeometry(cover);
    // A 43-point square whose right edge is 5.5 points inside the tile's right edge.
    m_mark->setGeometry(VEXOCatalogueUtility::frame(w - 48.5, 7, 43, 43));
    // The strip sits on the cover's foot; with stripInset 1 its left edge moves one point right
    // and its width shrinks by one, so its right edge stays at w - 13.5.
    const QRect strip = VEXOCatalogueUtility::frame(kCoverInset + m_stripInset, h - kCoverInset - kStripHeight,
        w - 2 * kCoverInset - m_stripInset, kStripHeight);
    m_strip->setGeometry(strip);
    m_name->setGeometry(strip);
}

void VEXOCoverTile::showRecord(const VEXOSortDTO& comic)
{
    m_record = comic;
    showCover(comic.comicCover());
    m_name->setText(comic.comicName());
    m_coverButton->setTitle(QString());
    const QString mark = VEXOCatalogueUtility::accreditImageName(comic.comicAccredit());
    // An empty mark name clears the image, so a tile reused for another comic never keeps the
    // previous comic's mark.
    if (mark.isEmpty())
        m_mark->setImage(QPixmap());
    else
        VEXOCataloguePictures::showPicture(m_mark, mark);
    show();
}

void VEXOCoverTile::clearRecord()
{
    // With no record, the subclasses' tap handlers return early; showCover with an empty URL also
    // drops any pending fetch.
    m_record.reset();
    showCover(QString());
    m_name->setText(QString());
    m_mark->setImage(QPixmap());
    hide();
}

void VEXOCoverTile::showCover(const QString& url)
{
    platform::RemoteImageLoader* loader = platform::RemoteImageLoader::shared();
    // A fetch started for an earlier record is cancelled so it cannot overwrite the new cover.
    if (m_coverTicket) {
        loader->cancel(m_coverTicket);
        m_coverTicket = 0;
    }
    m_coverUrl = url;
    // The size is read at call time, and the cover caches are asked for that size.
    const QSize size = m_coverButton->size();
    const QPixmap shown = VEXOCataloguePictures::cachedCover(url, size);
    if (!shown.isNull()) {
        m_coverButton->setBackgroundImage(shown);
        return;
    }
    const QUrl address(url);
    const bool fetchable = platform::RemoteImageLoader::isFetchable(address);
    const QImage cached = fetchable ? loader->cachedImage(address) : QImage();
    if (!cached.isNull()) {
        m_coverButton->setBackgroundImage(VEXOCataloguePictures::keepCover(url, size, cached));
        return;
    }
    m_coverButton->setBackgroundImage(VEXOCataloguePictures::picture(QStringLiteral("dcoverdefault.png"), size));
    if (!fetchable)
        return;
    m_coverTicket = loader->load(address, this, [this, url, size](const QImage& image) {
        m_coverTicket = 0;
        // A reply for a URL other than the current one, or a null image, leaves the cover as it
        // is.
        if (url == m_coverUrl && !image.isNull())
            m_coverButton->setBackgroundImage(VEXOCataloguePictures::keepCover(url, size, image));
    });
}
