#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>

// The small texts and marks that the comment list and the reply thread
// share.
class VEXOCommentText {
public:
    // How long ago the time was, seen at `now`: seconds, minutes, hours,
    // days, weeks, months, years; earlier than three years reads "很久以前"
    // with the date in the device's time zone, and a time after `now` reads
    // "刚刚".
    static QString timeAgo(const QDateTime& created, const QDateTime& now);
    static QString timeAgo(const QDateTime& created);
    // The level mark's image for a membership group and a level; the empty
    // name for group 0 (no mark).
    static QString levelMarkImage(int group, int level);
    // A nickname or comment as a row shows it: the writer's characters,
    // without the invisible ones that would draw boxes or turn the rest of
    // the row around (control characters, direction overrides and
    // isolates, byte-order marks, lone surrogates). Line breaks of every
    // kind become "\n", a tab a space. Blank lines (empty or of spaces)
    // at the start and the end go, and a run of them in between becomes
    // one empty line.
    static QString shownText(const QString& text);
    // The room of a shown nickname on its one line (Helvetica-Bold 13): as
    // wide as the text, at most `widest` points (a longer one ends in
    // "..."), and one line high, so that the level mark beside it and the
    // text under it keep to that line.
    static QSize nicknameSize(const QString& nickname, int widest = kNicknameWidest);
    static constexpr int kNicknameWidest = 150;
    // How wide a nickname starting at `x` may be on a line that ends at
    // `end`, with `after` points of level mark and time following it; never
    // less than the usual 150.
    static int nicknameRoom(int x, int end, int after);
};
