#pragma once

#include <QColor>
#include <QWidget>

// The storage bar of the download screen's header, with curved ends: the
// whole bar in `progressTintColor`, from the left the used space in
// `trackTintColor`, and right after it the downloaded comics' share in
// `inkfoxProgressColor`.
class VEXODownloadProgressView : public QWidget {
    Q_OBJECT
public:
    explicit VEXODownloadProgressView(QWidget* parent = nullptr);

    QColor progressTintColor() const { return m_progressTintColor; }
    void setProgressTintColor(const QColor& color);
    QColor trackTintColor() const { return m_trackTintColor; }
    void setTrackTintColor(const QColor& color);
    QColor inkfoxProgressColor() const { return m_inkfoxProgressColor; }
    void setInkfoxProgressColor(const QColor& color);

    // Percents of the bar, 0 to 100 (values outside are held at the ends).
    float progress() const { return m_progress; }
    void setprogress(float percent);
    float inkfoxProgress() const { return m_inkfoxProgress; }
    void setInkfoxProgress(float percent);

    // Where the two coloured parts lie, in the bar's coordinates.
    QRectF progressRect() const;
    QRectF inkfoxProgressRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_progressTintColor { Qt::white };
    QColor m_trackTintColor { 135, 188, 35 };
    QColor m_inkfoxProgressColor { 255, 128, 0 };
    float m_progress = 0;
    float m_inkfoxProgress = 0;
};
