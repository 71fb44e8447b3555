#pragma once

#include <QTimer>
#include <QWidget>

namespace platform {

// The toolkit's spinner: twelve spokes turning while it animates; hidden
// while stopped (unless told otherwise). It never takes touches.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Style { Gray, White, WhiteLarge };

    explicit ActivityIndicator(Style style = Style::White, QWidget* parent = nullptr);

    Style style() const { return m_style; }
    void setStyle(Style style);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    void setHidesWhenStopped(bool on);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
    QColor m_color;
    bool m_hidesWhenStopped = true;
    int m_step = 0;
    QTimer m_timer;
};

} // namespace platform
