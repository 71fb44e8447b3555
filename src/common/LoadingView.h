#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace platform {
class ActivityIndicator;
class Label;
}

// The loading panel laid over a view while something loads: a light grey
// cover with a small dark box (spinner and text) in the middle. It never
// takes touches: the views behind it stay usable.
class LoadingView : public QWidget {
    Q_OBJECT
public:
    LoadingView(const QRect& frame, const QString& content, QWidget* parent = nullptr);

    QString content() const { return m_content; }
    // The dark box in this view's coordinates.
    QRect boxRect() const { return m_box; }
    platform::Label* label() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutBox();

    QString m_content;
    platform::ActivityIndicator* m_spinner = nullptr;
    platform::Label* m_label = nullptr;
    QSize m_boxSize;
    QRect m_box;
};
