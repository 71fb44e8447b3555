#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace platform {

class ActivityIndicator;

// The progress overlay: a dark rounded box in the middle of the view it
// covers, with a spinner and a text (or the text alone), optionally over a
// dimmed background. While shown it keeps touches from the views under it.
// It follows its parent's size, and by default removes itself (deletes
// itself later) once hidden. A timed close belongs to the overlay: a newer
// hide request replaces the older one.
class ProgressHUD : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Indeterminate, Text };

    explicit ProgressHUD(QWidget* parent);
    ~ProgressHUD() override;

    // A new overlay on `view`, shown.
    static ProgressHUD* showHUDAddedTo(QWidget* view, bool animated);
    // A text-only notice on `view` that hides itself after `seconds`.
    static ProgressHUD* showText(QWidget* view, const QString& text, qreal seconds);
    // Hides the topmost overlay of `view`; false when there is none.
    static bool hideHUDForView(QWidget* view, bool animated);
    static ProgressHUD* HUDForView(QWidget* view);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QString labelText() const { return m_label; }
    void setLabelText(const QString& text);
    QString detailsLabelText() const { return m_details; }
    void setDetailsLabelText(const QString& text);
    void setLabelFont(const QFont& font);
    void setDetailsLabelFont(const QFont& font);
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

signals:
    void wasHidden();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void layoutBox();
    void finishHide();

    Mode m_mode = Mode::Indeterminate;
    QString m_label;
    QString m_details;
    QFont m_labelFont;
    QFont m_detailsFont;
    bool m_dim = false;
    bool m_removeOnHide = true;
    bool m_hiding = false;
    ActivityIndicator* m_spinner = nullptr;
    QRect m_box;
    QTimer m_hideTimer;
};

} // namespace platform
