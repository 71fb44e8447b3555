#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// A small rounded count mark (red with a white rim and white text) for
// icons and buttons. It shows nothing while its text is empty and never
// takes a touch.
class Badge : public QWidget {
    Q_OBJECT
public:
    explicit Badge(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setBadgeColor(const QColor& color);
    void setTextColor(const QColor& color);
    void setFrameColor(const QColor& color);
    // Resizes to fit the text (a circle for one or two characters), keeping
    // the centre.
    void sizeToFit();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_badge { 230, 30, 30 };
    QColor m_textColor { Qt::white };
    QColor m_frame { Qt::white };
};

} // namespace platform
