/*
 * Builds one row of the category list and fills it from a record. The constructor places the
 * cover, the mark and six text labels on the content view. paintEvent draws one shared backdrop
 * pixmap under them: the band, the cover frame, the separator and the two captions, cached in
 * QPixmapCache by band, size and pixel ratio. setComicList sets the texts and sizes the
 * description to its text. Each label is a RowLabel, which keeps its rendered text in a pixmap
 * until something it depends on changes.
 */
#include "catalogue/VEXOSortCell.h"

#include "catalogue/VEXOCatalogueUtility.h"
#include "catalogue/VEXOCataloguePictures.h"
#include "common/VEXOUtility.h"
#include "platform/Fonts.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewStyle.h"

#include <QPainter>
#include <QPixmapCache>

#include <utility>

using F = VEXOCatalogueUtility;

namespace {

// kTextX and kTextWidth are used both by the labels and by the separator drawn in backdrop, so
// changing them moves both together; the update age's right edge (368.98 + 86.18) meets the same
// x, 167.65 + 287.5.
constexpr qreal kTextX = 167.65;
constexpr qreal kTextWidth = 287.5;
constexpr qreal kDescriptionMaxHeight = 51;
const QColor kCaptionColour = platform::rgb(115, 115, 115);

// A label of the row that keeps what it drew: scrolling repaints the row
// on every frame, and laying the text out again each time (the wrapping and
// the "..." of the description) cost more than the rest of the row. It
// draws as the toolkit's label does, again only when what it shows changed.
class RowLabel : public platform::Label {
public:
    using platform::Label::Label;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // draw() only paints text, so a visible background or shadow falls back to the toolkit's
        // own drawing and skips the cache.
        if (backgroundColor().alpha() > 0 || shadowColor().alpha() > 0) {
            platform::Label::paintEvent(event);
            return;
        }
        const qreal ratio = devicePixelRatioF();
        // The key holds everything draw() reads; the QChar(0) separators keep the text and the
        // font key from running together, and the ratio makes a move to a screen of another
        // density redraw.
        const QString key = text() + QChar(0) + font().key() + QChar(0)
            + QStringLiteral("%1x%2/%3/%4/%5/%6")
                  .arg(width())
                  .arg(height())
                  .arg(numberOfLines())
                  .arg(textColor().rgba())
                  .arg(int(alignment()))
                  .arg(ratio);
        // While scrolling, the same text at the same size gives the same key, so the stored pixmap
        // is reused with no new layout.
        if (key != m_drawnKey) {
            m_drawn = draw(ratio);
            m_drawnKey = key;
        }
        // No lines or a zero size give a null pixmap, and nothing is drawn.
        if (!m_drawn.isNull())
            QPainter(this).drawPixmap(0, 0, m_drawn);
    }

private:
    QPixmap draw(qreal ratio) const
    {
        const QStringList lines = visibleLines();
        if (lines.isEmpty() || width() <= 0 || height() <= 0)
            return {};
        // The pixmap is sized in device pixels, so a 100x30 label at ratio 2 gets 200x60; setting
        // the ratio lets the painter keep working in logical units.
        QPixmap pixmap(size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setFont(font());
        painter.setPen(textColor());
        const QFontMetricsF metrics(font());
        const QRectF area = contentsRect();
        const qreal lineHeight = metrics.lineSpacing();
        const Qt::Alignment align = alignment();
        // Vertical placement follows the alignment; centred, a 51-high area with two 17-high lines
        // starts at top + (51 - 34) / 2 = top + 8.5.
        qreal y = area.top();
        if (align & Qt::AlignBottom)
            y = area.bottom() - lineHeight * lines.size();
        else if (!(align & Qt::AlignTop))
            y = area.top() + (area.height() - lineHeight * lines.size()) / 2.0;
        for (const QString& line : lines) {
            const qreal w = metrics.horizontalAdvance(line);
            qreal x = area.left();
            if (align & Qt::AlignHCenter)
                x = area.left() + (area.width() - w) / 2.0;
            else if (align & Qt::AlignRight)
                x = area.right() - w;
            // drawText takes the baseline, so the line's ascent is added to its top.
            painter.drawText(QPointF(x, y + metrics.ascent()), line);
            y += lineHeight;
        }
        return pixmap;
    }

    QString m_drawnKey;
    QPixmap m_drawn;
};

// Every row label is a bold RowLabel owned by the content view it is given.
platform::Label* label(QWidget* parent, const QRect& frame, qreal fontSize, const QColor& colour)
{
    auto* l = new RowLabel(parent);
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
    m_cover = new platform::RemoteImageView(content);
    m_cover->setGeometry(F::frame(56.5, 13, 91.15, 117.12));

    const QColor grey148 = platform::rgb(148, 148, 148);
    const QColor grey115 = kCaptionColour;
    m_name = label(content, F::frame(kTextX, 3, 177.3, 30), 19, Qt::black);
    m_updateAge = label(content, F::frame(368.98, 3, 86.18, 30), 11, grey148);
    m_updateAge->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_author = label(content, F::frame(207.65, 39, 123.75, 20), 14, grey115);
    m_click = label(content, F::frame(371.4, 39, 123.75, 20), 14, platform::rgb(102, 140, 1));
    // The description starts at height 0; setComicList gives it its height.
    m_description = label(content, F::frame(kTextX, 64, kTextWidth, 0), 13, grey148);
    m_mark = new platform::ImageView(content);
    m_mark->setGeometry(F::frame(110.15, 8, 43, 43));
}

void VEXOSortCell::setBand(int band)
{
    // A reused cell that keeps its band does not repaint.
    if (band == m_band)
        return;
    m_band = band;
    update();
}

QString VEXOSortCell::bandPictureName(int band)
{
    // Any band other than 1 or 2 gets the same picture as 0.
    switch (band) {
    case 1:
        return QStringLiteral("boolshelfline1.png");
    case 2:
        return QStringLiteral("boytableline.png");
    default:
        return QStringLiteral("fboytableline.png");
    }
}

QPixmap VEXOSortCell::backdrop(int band, const QSize& size, qreal devicePixelRatio)
{
    // Every row with the same band, size and ratio shares one pixmap; a new width, as after a
    // rotation, makes a new entry.
    const QString key = QStringLiteral("catalogue-sort-row:%1@%2x%3*%4")
                            .arg(band)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio);
    QPixmap found;
    // The cache may drop entries at any time; a miss just draws the pixmap again.
    if (QPixmapCache::find(key, &found))
        return found;
    found = QPixmap(size * devicePixelRatio);
    found.setDevicePixelRatio(devicePixelRatio);
    found.fill(Qt::transparent);
    QPainter p(&found);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Bottom to top, as the pictures overlap: band, cover frame, separator.
    const auto draw = [&p](const QString& name, const QRect& frame) {
        p.drawPixmap(frame, VEXOCataloguePictures::picture(name, frame.size()));
    };
    draw(bandPictureName(band), F::frame(0, 103, 507, 53));
    draw(QStringLiteral("imagebtnbackground1.png"), F::frame(45, 2, 114.15, 139.12));
    draw(QStringLiteral("boyline.png"), F::frame(kTextX, 33, kTextWidth, 2));
    // The captions, set as a one-line label sets them: at the left, centred
    // on the height.
    const QFont font = platform::Fonts::helveticaBold(14);
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(kCaptionColour);
    // The captions sit in the backdrop and not in labels; each is centred on its frame's height,
    // the same way a one-line label places its text.
    for (const auto& [text, frame] : { std::pair { QStringLiteral("作者:"), F::frame(kTextX, 39, 40, 20) },
             std::pair { QStringLiteral("人气:"), F::frame(331.4, 39, 40, 20) } }) {
        const qreal y = frame.top() + (frame.height() - metrics.lineSpacing()) / 2.0;
        p.drawText(QPointF(frame.left(), y + metrics.ascent()), text);
    }
    p.end();
    // The painter is ended before the pixmap is stored and returned.
    QPixmapCache::insert(key, found);
    return found;
}

void VEXOSortCell::paintEvent(QPaintEvent* event)
{
    // The base cell paints first and the backdrop goes over it at the content view's position; the
    // labels, being child widgets, paint over both.
    platform::TableViewCell::paintEvent(event);
    QPainter p(this);
    p.drawPixmap(contentView()->pos(), backdrop(m_band, contentView()->size(), devicePixelRatioF()));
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
    // The measured height is capped at 51, so 62 becomes 51 and gives three lines, while 40 gives
    // two.
    const qreal measured = qMin(kDescriptionMaxHeight,
        VEXOUtility::heightForText(description, m_description->font(), platform::LineBreakMode::TruncateTail,
            m_description->width())
            .height());
    m_description->setNumberOfLines(descriptionLines(measured));
    m_description->setText(description);
    QRect frame = m_description->geometry();
    // Rounding up keeps a fractional height such as 40.3 from cutting off the last line.
    frame.setHeight(qCeil(measured));
    m_description->setGeometry(frame);

    // The list sets the finished flag before filling the row.
    m_updateAge->setText(m_isFinshHidden ? QStringLiteral("已完结")
                                         : VEXOCatalogueUtility::updateAgeText(comic.comicLastUpdate()));
    const QString mark = VEXOCatalogueUtility::accreditImageName(comic.comicAccredit());
    // An empty mark name clears the image, so a reused row never keeps the previous comic's mark.
    if (mark.isEmpty())
        m_mark->setImage(QPixmap());
    else
        VEXOCataloguePictures::showPicture(m_mark, mark);
}
