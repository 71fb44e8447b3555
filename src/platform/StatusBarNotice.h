#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

// A short message in a dark strip over the status bar area at the top of
// the window: it slides in, stays for its time and slides out. A finished
// message carries a check mark, a failure message a cross. One notice per
// window: a newer one takes the strip over.
class StatusBarNotice : public QWidget {
    Q_OBJECT
public:
    static StatusBarNotice* postMessage(QWidget* window, const QString& text, qreal seconds, bool animated);
    static StatusBarNotice* postFinishMessage(QWidget* window, const QString& text, qreal seconds, bool animated);
    static StatusBarNotice* postFailureMessage(QWidget* window, const QString& text, qreal seconds, bool animated);
    // The notice shown on the window, if any.
    static StatusBarNotice* current(QWidget* window);
    // Where notices on `window` stand: at its top edge (0), or right under
    // a bar that a full-screen screen lays over the top (the bar's height
    // in the window), so that the bar's title stays readable. A notice on
    // show moves there at once.
    static void setTopInset(QWidget* window, int inset);
    static int topInset(const QWidget* window);

    QString text() const { return m_text; }
    enum class Mark { None, Finished, Failed };
    Mark mark() const { return m_mark; }
    bool isFinishMessage() const { return m_mark == Mark::Finished; }
    void dismiss(bool animated);

    static constexpr int kHeight = 20;

    // The text as the notice draws it in available pixels: whole when it
    // fits, else cut with an ellipsis.
    static QString shownText(const QString& text, const QFont& font, int available);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit StatusBarNotice(QWidget* window);
    static StatusBarNotice* post(QWidget* window, const QString& text, qreal seconds, bool animated, Mark mark);
    void present(const QString& text, qreal seconds, bool animated, Mark mark);

    QString m_text;
    Mark m_mark = Mark::None;
    bool m_leaving = false;
    QTimer m_timer;
};

} // namespace platform
