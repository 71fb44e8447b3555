#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace platform {

class ActivityIndicator;

// The progress overlay: a dark rounded box in the middle of the view it
// covers, with a spinner, a picture or nothing above a text, optionally over
// a dimmed background. The box is as wide as its whole text; a text wider
// than 80 % of the view wraps onto more lines rather than being cut. The
// overlay stays above every other child of its view while it is shown: a
// view added or raised later does not paint over it. A busy overlay keeps
// touches from the whole view under it; a timed notice (showText) takes
// only the touches on its own box, so the page under it stays usable. It
// follows its parent's size, and by default removes itself (deletes itself
// later) once hidden. A timed close belongs to the overlay: a newer hide
// request replaces the older one.
class ProgressHUD : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Indeterminate, Text, CustomView };

    explicit ProgressHUD(QWidget* parent);
    ~ProgressHUD() override;

    // A new overlay on `view`, shown.
    static ProgressHUD* showHUDAddedTo(QWidget* view, bool animated);
    // A text-only notice on `view` that hides itself after `seconds`.
    static ProgressHUD* showText(QWidget* view, const QString& text, qreal seconds);
    // The same with a picture (by the image library's name) above the text.
    static ProgressHUD* showText(QWidget* view, const QString& imageName, const QString& text, qreal seconds);
    // Hides the topmost overlay of `view`; false when there is none.
    static bool hideHUDForView(QWidget* view, bool animated);
    static ProgressHUD* HUDForView(QWidget* view);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QString labelText() const { return m_label; }
    void setLabelText(const QString& text);
    QString detailsLabelText() const { return m_details; }
    void setDetailsLabelText(const QString& text);
    QFont labelFont() const { return m_labelFont; }
    void setLabelFont(const QFont& font);
    void setDetailsLabelFont(const QFont& font);
    // The view shown above the text in CustomView mode; the overlay takes it.
    QWidget* customView() const { return m_customView; }
    void setCustomView(QWidget* view);
    // Whether the overlay takes the touches of its whole view (true) or only
    // those on its box.
    bool coversView() const { return m_coversView; }
    void setCoversView(bool on);
    bool dimBackground() const { return m_dim; }
    void setDimBackground(bool on);
    bool removeFromSuperViewOnHide() const { return m_removeOnHide; }
    void setRemoveFromSuperViewOnHide(bool on) { m_removeOnHide = on; }

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, qreal afterSeconds);
    bool isHiding() const { return m_hiding; }
    // Milliseconds until a timed close, or -1 when none is pending.
    int pendingHideMilliseconds() const;
    // The box in this view's coordinates (for tests and the gallery).
    QRect boxRect() const;
    // Where the label's lines are drawn, in this view's coordinates.
    QRect labelRect() const { return m_labelRect; }

signals:
    void wasHidden();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void layoutBox();
    void followSiblings();
    void keepOnTop();
    void finishHide();

    Mode m_mode = Mode::Indeterminate;
    QString m_label;
    QString m_details;
    QFont m_labelFont;
    QFont m_detailsFont;
    bool m_dim = false;
    bool m_removeOnHide = true;
    bool m_hiding = false;
    bool m_coversView = true;
    bool m_isNotice = false;
    // When it was last shown: of two overlays on one view the newer lies on top.
    quint64 m_shownOrder = 0;
    ActivityIndicator* m_spinner = nullptr;
    QPointer<QWidget> m_customView;
    QRect m_box;
    QRect m_labelRect;
    QRect m_detailsRect;
    QTimer m_hideTimer;
};

} // namespace platform
