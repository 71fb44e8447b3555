#pragma once

#include <QWidget>

namespace platform {
class ImageView;
}

// How a main screen asks the root screen to slide the dock and the content
// panel aside for a comic page (or the download detail panel) it laid over
// the root's view, and back when that is gone.
class VEXOFatherViewDelegate {
public:
    virtual ~VEXOFatherViewDelegate() = default;
    virtual void fatherToucuInView() = 0;
    virtual void fatherToucuOutView() = 0;
};

// The base of the five main screens: a white panel with curved corners and
// a grey border, a thin line picture at the top and the head bar
// `headView`, to which a screen adds its own title and controls.
class VEXOFatherView : public QWidget {
    Q_OBJECT
public:
    explicit VEXOFatherView(const QRect& frame, QWidget* parent = nullptr);
    ~VEXOFatherView() override;

    QWidget* headView() const { return m_headView; }

    // Not owned; the root screen sets itself and clears it when it goes away.
    VEXOFatherViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(VEXOFatherViewDelegate* delegate) { m_delegate = delegate; }

    static constexpr int kCornerRadius = 15;
    static constexpr int kBorderWidth = 3;

protected:
    // Subclasses that draw call this first.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBase();

    platform::ImageView* m_lineView = nullptr;
    QWidget* m_headView = nullptr;
    VEXOFatherViewDelegate* m_delegate = nullptr;
};
