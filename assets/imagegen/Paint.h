#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

// Drawing helpers of the picture generator: one palette, one font, a few
// shapes. Everything is drawn at one point per pixel.
namespace paint {

// The palette.
namespace colors {
inline const QColor green { 102, 160, 1 };
inline const QColor darkGreen { 66, 110, 0 };
inline const QColor lightGreen { 196, 226, 120 };
inline const QColor orange { 245, 140, 30 };
inline const QColor red { 216, 58, 46 };
inline const QColor ink { 51, 51, 51 };
inline const QColor grey { 148, 148, 148 };
inline const QColor lightGrey { 226, 226, 226 };
inline const QColor paper { 248, 246, 240 };
inline const QColor white { 255, 255, 255 };
inline const QColor gold { 238, 186, 40 };
} // namespace colors

QFont font(qreal pixels, bool bold = true);
void text(QPainter& p, const QRectF& r, const QString& s, qreal pixels, const QColor& color,
    bool bold = true, int align = Qt::AlignCenter);
// Shrinks the font until `s` fits the width.
void fittedText(QPainter& p, const QRectF& r, const QString& s, qreal pixels, const QColor& color,
    bool bold = true, int align = Qt::AlignCenter);

// A glossy rounded button face.
void button(QPainter& p, const QRectF& r, const QColor& base, bool pressed, qreal radius = 6);
// A flat rounded panel with a hairline border.
void panel(QPainter& p, const QRectF& r, const QColor& fill, const QColor& border, qreal radius = 6);
void verticalGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom);

enum class Icon {
    Home, Boy, Girl, Heart, PictureBook, Shelf, Download, Search, Gear, User, Palette,
    Landscape, Portrait, Sun, BookmarkAdd, Bookmark, Help, List, Back, Grid, Share, Star,
    StarFilled, Comment, Ticket, Sync, SortUp, SortDown, Play, Pause, Clock, ArrowDown, Check,
    Cross, Pencil, Trash, Undo, Move, Resize, Eye, EyeOff, PageUp, PageDown, Plus, Crown, Coin,
    BrokenLink, Book, Phone, Zoom, Tap
};
// An icon in a square area, drawn in one colour.
void icon(QPainter& p, const QRectF& r, Icon kind, const QColor& color);
// The fox mascot's head.
void fox(QPainter& p, const QRectF& r, const QColor& body, const QColor& face);

} // namespace paint
