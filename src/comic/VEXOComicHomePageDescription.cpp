// The comic page's description line, opened to its full height with the
// top-page previews below it, and closed again.

#include "comic/VEXOChapterView.h"
#include "comic/VEXOComicHomePageView.h"
#include "comic/VEXOTopImageButton.h"
#include "common/VEXOUtility.h"
#include "platform/ActivityIndicator.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewTag.h"

#include <cmath>

namespace {

constexpr double kSeconds = 0.5;
// Height the preview strip grows to when opened, matching the 130-point height of each tile laid
// out in layoutPreviewTiles.
constexpr qreal kStripHeight = 130;

QString descriptionText(const QString& description)
{
    return QStringLiteral("作品简介 : %1").arg(description);
}

// Measures with the label's font (Helvetica Bold 13) and tail truncation at the given width, and
// keeps only the height; callers turn it into a line count.
qreal measuredHeight(const QString& text, qreal width)
{
    return VEXOUtility::heightForText(text, platform::Fonts::helveticaBold(13), platform::LineBreakMode::TruncateTail,
        width)
        .height();
}

bool isLandscape(int orientation)
{
    return !VEXOComicHomePageFrames::isPortrait(orientation);
}

} // namespace

// Puts the description, its button and the chapter table in their closed frames for the current
// size and orientation; it leaves the preview strip alone.
void VEXOComicHomePageView::refreshClosePreview()
{
    const VEXOComicHomePageFrames f = VEXOComicHomePageFrames::forPage(size(), m_comicHomeOrientation);
    const QString text = descriptionText(m_comicInfoDTO ? m_comicInfoDTO->comicDescription() : QString());
    const qreal h = measuredHeight(text, f.description.width());
    // Over 16 points means more than one line, so a measured 30 gives 2 lines and 14 gives 1; a
    // height of 0 or less leaves the label's line count as it was.
    if (h > 16)
        m_descriptionLabel->setNumberOfLines(2);
    else if (h > 0)
        m_descriptionLabel->setNumberOfLines(1);
    m_descriptionLabel->setGeometry(f.description.toRect());
    m_detailButton->setGeometry(f.descriptionButton.toRect());
    m_descriptionLabel->setText(text);
    m_chapterView->setGeometry(f.chapterTable.toRect());
}

// Lines for the whole description at the width; the label's height.
qreal VEXOComicHomePageView::openDescriptionHeight(qreal width)
{
    const QString description = m_comicInfoDTO ? m_comicInfoDTO->comicDescription() : QString();
    const qreal h = measuredHeight(description, width);
    // One line per 16 points, plus one. For h = 40, trunc(2.5) = 2, giving 3 lines and a height of
    // 48; h = 20 gives 2 lines and h = 0 gives 1.
    const int lines = int(std::trunc(h * 0.0625)) + 1;
    m_descriptionLabel->setNumberOfLines(lines);
    m_descriptionLabel->setText(descriptionText(description));
    // Under three lines the label keeps the closed frame's 34-point height, so opening never makes
    // it shorter than when closed.
    return lines < 3 ? 34 : 16.0 * lines;
}

QRectF VEXOComicHomePageView::previewStripFrame(const QRectF& description, qreal height) const
{
    const bool landscape = isLandscape(m_comicHomeOrientation);
    // The strip starts 2 points under the description; in landscape it is indented 30 on each
    // side, which makes it 60 narrower.
    return QRectF(description.x() + (landscape ? 30 : 0), description.y() + description.height() + 2,
        description.width() - (landscape ? 60 : 0), height);
}

// The tiles of the comic shown now, at most four: missing ones are made
// (with a spinner until their picture has come), those of an earlier comic
// beyond the list go, the others are laid out and load again.
void VEXOComicHomePageView::layoutPreviewTiles(qreal stripWidth, bool createMissing)
{
    QWidget* strip = platform::viewWithTag(this, kPreviewStripTag);
    if (!strip)
        return;
    const QList<VEXOComicTopInfoDTO> top = m_comicInfoDTO ? m_comicInfoDTO->topList() : QList<VEXOComicTopInfoDTO>();
    // At most kMaxPreviewTiles tiles are shown; tagged tiles past the count are deleted, so a
    // comic with fewer previews than the one before drops the extra tiles.
    const int count = int(qMin<qsizetype>(top.size(), kMaxPreviewTiles));
    for (int k = count; k < kMaxPreviewTiles; ++k) {
        if (QWidget* extra = platform::viewWithTag(strip, kPreviewTileTag + k))
            delete extra;
    }
    for (int k = 0; k < count; ++k) {
        // Tiles are 100 wide and share the strip's spare width as three equal gaps. With
        // stripWidth 520 each gap is 40: tile 1 sits at x = 140 and tile 3 at 420, so it ends at
        // 520.
        const QRect frame(qRound(k * 100 + k * (stripWidth - 400) / 3), 0, 100, 130);
        auto* tile = qobject_cast<VEXOTopImageButton*>(platform::viewWithTag(strip, kPreviewTileTag + k));
        platform::ActivityIndicator* spinner = nullptr;
        if (!tile) {
            // During a turn (createMissing false) only tiles that already exist are moved; none
            // are created.
            if (!createMissing)
                continue;
            tile = new VEXOTopImageButton(frame, strip);
            platform::setTag(tile, kPreviewTileTag + k);
            spinner = new platform::ActivityIndicator(platform::ActivityIndicator::Style::Gray, tile);
            spinner->setColor(QColor(135, 188, 35));
            spinner->setGeometry(30, 45, 40, 40);
            platform::setTag(spinner, kPreviewSpinnerTag);
            spinner->startAnimating();
            tile->show();
        }
        tile->setGeometry(frame);
        // Only newly made tiles have a spinner; for the others the guard is null and the callback
        // does nothing. The QPointer covers a spinner deleted before its picture arrives.
        QPointer<platform::ActivityIndicator> guard(spinner);
        tile->topImageView()->setImageUrl(top.at(k).urlLocation(), QStringLiteral("dcoverdefault.png"),
            [guard](bool) {
                if (guard)
                    guard->stopAnimating();
            });
    }
}

void VEXOComicHomePageView::detailBtnClick()
{
    const QRect table = m_chapterView->geometry();
    // A value of 1 means the description is closed and this click opens it; 0 means it is open.
    if (m_comicHomeDetailType == 1) {
        // Opening.
        const QRectF current = m_descriptionLabel->geometry();
        m_detailButton->setTitle(QStringLiteral("收起▲"));
        const qreal d = openDescriptionHeight(current.width());
        QWidget* strip = platform::viewWithTag(this, kPreviewStripTag);
        // The strip is made on the first opening and stacked under the chapter table, so the table
        // covers it while sliding back up.
        if (!strip) {
            strip = new QWidget(this);
            platform::setTag(strip, kPreviewStripTag);
            strip->hide();
            strip->stackUnder(m_chapterView);
        }
        // Children are clipped to the strip's frame by the widget system.
        const QRectF opened(current.x(), current.y(), current.width(), d);
        // The strip starts at zero height under the label and grows to kStripHeight during the
        // animation. Its tiles are laid out at the final width first.
        strip->setGeometry(previewStripFrame(current, 0).toRect());
        const QRectF stripEnd = previewStripFrame(opened, kStripHeight);
        layoutPreviewTiles(stripEnd.width(), true);
        strip->show();
        // The button (60 × 20) sits 2 points under the strip at the label's right edge; the table
        // then runs from 2 points below the button to the foot of the page.
        const QRectF button(opened.right() - 60, stripEnd.bottom() + 2, 60, 20);
        const QRectF tableEnd(table.x(), button.bottom() + 2, table.width(), height() - button.bottom() - 2);
        // The state flips before the animation starts, so a click during it takes the closing
        // path.
        m_comicHomeDetailType = 0;
        platform::animate(this, kSeconds, platform::Curve::Linear, [&](platform::Animator& a) {
            a.geometry(m_descriptionLabel, opened.toRect());
            a.geometry(strip, stripEnd.toRect());
            a.geometry(m_detailButton, button.toRect());
            a.geometry(m_chapterView, tableEnd.toRect());
        });
        m_chapterView->updateDate();
        return;
    }
    // Closing.
    m_detailButton->setTitle(QStringLiteral("展开▼"));
    const VEXOComicHomePageFrames f = VEXOComicHomePageFrames::forPage(size(), m_comicHomeOrientation);
    const QString text = descriptionText(m_comicInfoDTO ? m_comicInfoDTO->comicDescription() : QString());
    const qreal h = measuredHeight(text, f.description.width());
    // Same line rule as refreshClosePreview: over 16 points gives 2 lines, 1 to 16 gives 1.
    if (h > 16)
        m_descriptionLabel->setNumberOfLines(2);
    else if (h > 0)
        m_descriptionLabel->setNumberOfLines(1);
    m_descriptionLabel->setText(text);
    // Tracked with a QPointer so neither the animation nor its completion touches a strip that has
    // been deleted.
    QPointer<QWidget> strip = platform::viewWithTag(this, kPreviewStripTag);
    m_comicHomeDetailType = 1;
    platform::animate(this, kSeconds, platform::Curve::Linear,
        [&](platform::Animator& a) {
            a.geometry(m_descriptionLabel, f.description.toRect());
            a.geometry(m_detailButton, f.descriptionButton.toRect());
            a.geometry(m_chapterView, f.chapterTable.toRect());
            if (strip)
                a.geometry(strip, previewStripFrame(f.description, 0).toRect());
        },
        [this, strip](bool) {
            // The strip is hidden only if the page is still closed when the animation ends;
            // reopening meanwhile leaves it visible.
            if (strip && m_comicHomeDetailType == 1)
                strip->hide();
        });
    m_chapterView->updateDate();
}

// On a turn, lays the page out opened for the new orientation; the type is set to 0 (open)
// whatever it was before.
void VEXOComicHomePageView::orientationView()
{
    const VEXOComicHomePageFrames f = VEXOComicHomePageFrames::forPage(size(), m_comicHomeOrientation);
    const qreal j = VEXOComicHomePageFrames::coverFrameX(m_comicHomeOrientation);
    const qreal measureWidth = width() - f.cover.x() - j;
    const qreal d = openDescriptionHeight(measureWidth);
    const QRectF description(f.cover.x(), f.readButton.bottom() + 8, j + width() - 2 * f.cover.x() - 13, d);
    QWidget* strip = platform::viewWithTag(this, kPreviewStripTag);
    const QRectF stripEnd = previewStripFrame(description, kStripHeight);
    // Without a strip the button sits directly under the description instead of under the strip.
    const QRectF button(description.right() - 60, (strip ? stripEnd.bottom() : description.bottom()) + 2, 60, 20);
    const QRectF table(j, button.bottom() + 2, f.chapterTable.width(), height() - button.bottom() - 2);
    if (strip) {
        strip->setGeometry(previewStripFrame(description, 0).toRect());
        layoutPreviewTiles(stripEnd.width(), false);
        strip->show();
    }
    // The table first jumps to its closed frame for the new size, then animates down to its place
    // under the button.
    m_chapterView->setGeometry(f.chapterTable.toRect());
    m_comicHomeDetailType = 0;
    platform::animate(this, kSeconds, platform::Curve::Linear, [&](platform::Animator& a) {
        a.geometry(m_descriptionLabel, description.toRect());
        if (strip)
            a.geometry(strip, stripEnd.toRect());
        a.geometry(m_detailButton, button.toRect());
        a.geometry(m_chapterView, table.toRect());
    });
}
