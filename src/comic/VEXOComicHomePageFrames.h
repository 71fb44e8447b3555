#pragma once

#include <QRectF>
#include <QSizeF>

// The frames of the comic page's header, buttons, closed description and
// chapter table for the page's size and orientation (1 and 2 portrait),
// in the page's coordinates. The closed description and the table are
// those that follow a load (the description's own layout), so a turn of
// the device and a load agree.
struct VEXOComicHomePageFrames {
    QRectF background;
    QRectF strip;
    QRectF coverFrame;
    QRectF cover;
    QRectF name;
    QRectF authorCaption;
    QRectF author;
    QRectF state;
    QRectF popularityCaption;
    QRectF popularity;
    QRectF tucaoCaption;
    QRectF tucao;
    QRectF ticketCaption;
    QRectF ticket;
    QRectF gradeCaption;
    QRectF grade;
    QRectF readButton;
    QRectF shelfButton;
    QRectF ticketButton;
    QRectF shareButton;
    QRectF gradeButton;
    QRectF commentButton;
    QRectF description;
    QRectF descriptionButton;
    QRectF chapterTable;
    QRectF waitView;

    static VEXOComicHomePageFrames forPage(const QSizeF& page, int orientation);

    static bool isPortrait(int orientation) { return orientation == 1 || orientation == 2; }
    // The page's left inset (24 portrait, 33 landscape) and the cover
    // frame's x (37, 46).
    static qreal inset(int orientation) { return isPortrait(orientation) ? 24 : 33; }
    static qreal coverFrameX(int orientation) { return inset(orientation) + 13; }
    // The chapter table under a description of the given frame (closed or
    // open): below the description button.
    static QRectF chapterTableUnder(const QRectF& description, const QSizeF& page, int orientation);
};
