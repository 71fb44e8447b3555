#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// A modal popup: a content view centred over the whole window on a dimmed
// backdrop that keeps every touch from the views under it. A tap on the
// backdrop closes it (unless turned off). It deletes itself once closed and
// takes its content with it.
class Popup : public QWidget {
    Q_OBJECT
public:
    explicit Popup(QWidget* content);

    QWidget* contentView() const { return m_content; }
    void setTapOutsideToDismiss(bool on) { m_tapOutside = on; }
    bool tapOutsideToDismiss() const { return m_tapOutside; }

    void showIn(QWidget* window, bool animated);
    void dismiss(bool animated);
    bool isShowing() const { return isVisible() && !m_leaving; }

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centre();

    QPointer<QWidget> m_content;
    bool m_tapOutside = true;
    bool m_leaving = false;
    bool m_pressedOutside = false;
};

} // namespace platform
