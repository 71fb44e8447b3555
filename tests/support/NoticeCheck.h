#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace platform {
class ProgressHUD;
}

namespace testsupport {

// Reads a shown notice (progress overlay) as a person would: its box lies
// in the window, it is the topmost widget at the box's centre (the window's
// childAt there is the notice or one of its children), and its whole label
// is visible: the label's area of the window's picture holds as much white
// ink as the label's text drawn on one line with the same font (a cut or
// elided text, or a view painted over it, shows clearly less or more).
// An empty text when all holds, else what is wrong.
QString noticeProblem(platform::ProgressHUD* notice);

// The problems of every shown notice in the window of `anyWidget`, one
// text each.
QStringList noticeProblems(QWidget* anyWidget);

// Whether the notice shows the picture `imageName` (by the image library's
// name) above its text: the tick of a success, the failure mark.
bool noticeShowsPicture(platform::ProgressHUD* notice, const QString& imageName);

// Reads the notice over `view` as a person reads a failure: it says `text`
// with the failure mark above it, whole and on top. An empty text when all
// holds, else what is wrong.
QString failureNoticeProblem(QWidget* view, const QString& text);

// Puts the notice over `view` away at once, so that the next one is read
// alone.
void hideNotice(QWidget* view);

} // namespace testsupport
