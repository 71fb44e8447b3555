#pragma once

#include <QColor>
#include <QWidget>

// The thin progress bar of a download row: the whole bar in
// `progressTintColor`, the part done from the left edge in `trackTintColor`.
class SProgressView : public QWidget {
    Q_OBJECT
public:
    explicit SProgressView(QWidget* parent = nullptr);

    QColor progressTintColor() const { return m_progressTintColor; }
    void setProgressTintColor(const QColor& color);
    QColor trackTintColor() const { return m_trackTintColor; }
    void setTrackTintColor(const QColor& color);

    // Percent, 0 to 100 (values outside are held at the ends).
    float progress() const { return m_progress; }
    void setProgress(float percent);
    // The width of the part done, in points.
    int filledWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_progressTintColor { 245, 245, 245 };
    QColor m_trackTintColor { 135, 188, 35 };
    float m_progress = 0;
};
