#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// A coloured (usually black, partly transparent) layer laid over the screen
// to dim it. It never takes a touch: everything under it stays usable.
class BrightnessVeil : public QWidget {
    Q_OBJECT
public:
    explicit BrightnessVeil(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color { 0, 0, 0, 0 };
};

} // namespace platform
