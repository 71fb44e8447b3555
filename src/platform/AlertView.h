#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPushButton;

namespace platform {

class AlertView;

// Told which button of an alert was tapped. Not owned by the alert: a
// QObject delegate is tracked and never called once destroyed; any other
// delegate clears itself with setDelegate(nullptr) when it goes away.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertView(AlertView* alertView, int buttonIndex) = 0;
};

// A small alert box: title, message and buttons. Button indices are those of
// the tablet toolkit: the cancel button is 0 when there is one, then the
// other buttons in order (without a cancel button the first other button is
// 0).
//
// show() places it centred over its parent when it has one, else over the
// active top-level window (or the app's visible main window), as a child of
// that window; when there is no window it becomes a tool window of its own.
// A tap (or clickButton()) tells the delegate, emits clicked(), then closes
// and deletes the alert. All texts are shown as plain text.
//
// No press answers an alert no one saw: a press that began before the alert
// came on screen (it waited while the app was held up, or its own handling
// brought the alert) goes where the finger was aimed, through the alert and
// its shade, and the alert stays; the first press that began after it
// reaches it as usual. Judged by the presses' stamps against the window
// system's clock when the alert had come in: its first frame (by
// platform::WindowClock) and the quarter second the tablet's alert takes to
// come in. Where that clock cannot be asked, against the least the clock
// can have read when the alert was shown, as the presses seen so far tell
// it.
//
// As on the tablet, an open alert is answered before anything else: a shade
// lies over the view it was shown on, under the alert, and until a button is
// tapped every touch and key aimed at that window outside the alert is
// dropped (the window's shortcuts, such as turning the device, still work).
// Several open alerts on one window stack: only the newest is above the
// shade; the one before it comes back on top once it is answered.
class AlertView : public QWidget {
    Q_OBJECT
public:
    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
        const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
        QWidget* parent = nullptr);
    ~AlertView() override;

    void setTag(int tag);
    int tag() const;

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    // In index order.
    QStringList buttonTitles() const { return m_buttonTitles; }
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    // 0 with a cancel button, -1 without.
    int cancelButtonIndex() const { return m_hasCancel ? 0 : -1; }
    // The button widget of an index (null when out of range).
    QPushButton* button(int index) const;

    void setDelegate(AlertViewDelegate* delegate);
    AlertViewDelegate* delegate() const;

    void show();

    // What a tap on button `index` does. Out-of-range indices and any tap
    // after the first answer are ignored.
    void clickButton(int index);

    // The alerts on screen now, oldest first (main thread only).
    static QList<AlertView*> visibleAlerts();

    // A press that began before it came on screen is under way: the press
    // passes through it and its shade (see above).
    bool isPassingPress() const { return m_passingPress; }
    // A press on its window stamped `stampMs` (the finger's time) begins,
    // or the press ends (the input guard tells).
    void pressBegan(qint64 stampMs);
    void pressEnded();

signals:
    void clicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildContent();
    void placeOverParent();
    // Puts the shade of the view the alert lies over under its newest open
    // alert, or removes it when none is left.
    void restack();
    void setPassingPress(bool passing);

    QString m_title;
    QString m_message;
    QStringList m_buttonTitles;
    bool m_hasCancel = false;
    bool m_answered = false;
    bool m_takesPresses = true; // a press that began after it came has reached it
    bool m_passingPress = false;
    qint64 m_shownAtFingerMs = 0; // the finger's time when it came on screen
    // With the window system's clock: when it was first drawn, by that
    // clock (none until the clock answers), and by the app's.
    bool m_asksWindowClock = false;
    int m_showings = 0; // an answer for an earlier showing is stale
    bool m_drawn = false;
    std::optional<qint64> m_drawnAtStamp;
    qint64 m_drawnAtAppMs = 0;
    std::optional<qint64> m_drawnAtLeast; // the finger's clock's least reading then
    QList<QPushButton*> m_buttons;

    AlertViewDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
};

} // namespace platform
