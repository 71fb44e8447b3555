#pragma once

#include <QLabel>
#include <QString>

namespace platform {

// A one-line notice over the top strip of the app's window, where the tablet
// shows its status bar: the text on a dark strip, faded in, kept for a while
// and faded out, then deleted. One at a time: a new notice replaces the one
// on show. It never takes a touch.
//
// Deliberately small: enough for the finished-state messages the app shows
// until the UI kit offers a fuller notice.
class StatusBarNotice : public QLabel {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;

    // Shows `text` for `seconds` (animated, so the animation time scale
    // applies) over `window`, or over the active window, or over the app's
    // visible main window. Nothing without a window; returns the notice.
    static StatusBarNotice* showFinishedMessage(const QString& text, double seconds,
        QWidget* window = nullptr);
    // The notice on show, if any.
    static StatusBarNotice* current();

private:
    explicit StatusBarNotice(QWidget* window);
};

} // namespace platform
