#include "comic/VEXOComicHomePageFrames.h"

namespace {

constexpr qreal kCaptionWidth = 60;
constexpr qreal kCountWidth = 90;
constexpr qreal kRowHeight = 20;
constexpr qreal kRowStep = 30;
constexpr qreal kDescriptionButtonHeight = 20;
// The space kept between a text and what stands beside it on its line.
constexpr qreal kTextGap = 8;

} // namespace

QRectF VEXOComicHomePageFrames::chapterTableUnder(const QRectF& description, const QSizeF& page, int orientation)
{
    const qreal j = coverFrameX(orientation);
    const qreal top = description.bottom() + kDescriptionButtonHeight + 2;
    return QRectF(j, top, page.width() - j - 13, page.height() - description.bottom() - kDescriptionButtonHeight - 4);
}

VEXOComicHomePageFrames VEXOComicHomePageFrames::forPage(const QSizeF& page, int orientation)
{
    const bool portrait = isPortrait(orientation);
    const qreal w = page.width();
    const qreal h = page.height();
    const qreal i = inset(orientation);
    VEXOComicHomePageFrames f;
    f.background = QRectF(0, 0, w, h);
    f.strip = QRectF(i, 0, w - 24, 28);
    f.coverFrame = QRectF(i + 13, 29.5, 142.4, 177.65);
    f.cover = QRectF(f.coverFrame.x() + 13.5, 43, f.coverFrame.width() - 27, f.coverFrame.height() - 27);
    f.name = QRectF(f.cover.right() + 25, f.cover.y() - 5, w - f.cover.right() - 80, 35);

    f.commentButton = QRectF(w - 65, f.name.y(), 65, 44);
    // A long name ends short of the comment tab instead of under it.
    f.name.setWidth(qMin(f.name.width(), f.commentButton.x() - kTextGap - f.name.x()));

    const qreal captionX = f.name.x();
    f.authorCaption = QRectF(captionX, f.name.bottom() + 5, kCaptionWidth, kRowHeight);
    f.author = QRectF(captionX + kCaptionWidth, f.authorCaption.y(), 100, kRowHeight);
    f.state = portrait ? QRectF(captionX, f.author.y() + kRowStep, kCountWidth, kRowHeight)
                       : QRectF(f.author.x() + 100, f.author.y(), kCountWidth, kRowHeight);
    // A long author stays apart from the state beside it (landscape); in
    // portrait the state goes under it and the author has the line up to
    // the comment tab, whose foot reaches down to this line.
    f.author.setRight(portrait ? f.commentButton.x() - kTextGap : f.state.x() - kTextGap);

    f.popularityCaption = QRectF(captionX, f.state.y() + kRowStep, kCaptionWidth, kRowHeight);
    f.popularity = QRectF(captionX + kCaptionWidth, f.popularityCaption.y(), kCountWidth, kRowHeight);
    f.tucaoCaption = QRectF(f.popularity.x() + kCountWidth, f.popularity.y(), kCaptionWidth, kRowHeight);
    f.tucao = QRectF(f.tucaoCaption.x() + kCaptionWidth, f.popularity.y(), kCountWidth, kRowHeight);

    f.ticketCaption = QRectF(captionX, f.popularity.y() + kRowStep, kCaptionWidth, kRowHeight);
    f.ticket = QRectF(captionX + kCaptionWidth, f.ticketCaption.y(), kCountWidth, kRowHeight);
    f.gradeCaption = QRectF(f.ticket.x() + kCountWidth, f.ticket.y(), kCaptionWidth, kRowHeight);
    f.grade = QRectF(f.gradeCaption.x() + kCaptionWidth, f.ticket.y(), kCountWidth, kRowHeight);

    f.readButton = QRectF(captionX, portrait ? f.coverFrame.bottom() : f.ticket.y() + kRowStep, 94, 32);
    f.shelfButton = QRectF(f.readButton.x() + 94 + 44, f.readButton.y(), 94, 32);
    f.ticketButton = QRectF(portrait ? f.coverFrame.x() + 9 : f.shelfButton.x() + 94 + 20, f.shelfButton.y(), 29, 30);
    f.shareButton = QRectF(f.ticketButton.x() + 29 + 18, f.ticketButton.y(), 29, 30);
    f.gradeButton = QRectF(f.shareButton.x() + 29 + 18, f.ticketButton.y(), 29, 30);
    // The right-hand counts end at the page's edge (in portrait their 90
    // points would reach past it).
    f.tucao.setWidth(qMin(kCountWidth, w - f.tucao.x()));
    f.grade.setWidth(qMin(kCountWidth, w - f.grade.x()));

    f.description = QRectF(f.cover.x(), f.readButton.bottom() + 8, w - f.cover.x() - f.coverFrame.x(), 34);
    f.descriptionButton = QRectF(f.description.right() - 60, f.description.bottom() + 2, 60, kDescriptionButtonHeight);
    f.chapterTable = chapterTableUnder(f.description, page, orientation);
    f.waitView = QRectF(i, 0, w - i, h);
    return f;
}
