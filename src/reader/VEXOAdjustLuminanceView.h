#pragma once

#include <QObject>
#include <QRect>

class QPushButton;
class QSlider;
class QWidget;
class VEXOReadScreenActions;

// The reader's brightness panel: a clear full-screen button (tag 10001) that
// closes it, and a small panel with a slider from dark to bright. It is a
// child of the reading screen and goes with it; it removes its views and
// itself when closed. It follows the screen when it turns while open.
class VEXOAdjustLuminanceView : public QObject {
    Q_OBJECT
public:
    VEXOAdjustLuminanceView(const QRect& frame, float currentLuminanceValue, VEXOReadScreenActions* parentPointer,
        QWidget* screenView);
    ~VEXOAdjustLuminanceView() override;

    static constexpr int kMaskButtonTag = 10001;

    QSlider* slider() const { return m_slider; }
    QWidget* panel() const { return m_luminanceView; }
    QPushButton* maskButton() const { return m_maskButton; }
    // The slider's value from 0 (dark) to 1 (bright).
    double sliderValue() const;
    // The veil's alpha for a slider value: (1 - v) / 1.2.
    static float luminanceForSlider(double value);

    // The tap on the full-screen button.
    void mengbanBtnClick();
    // Puts the slider where `luminance` puts it, without telling the screen
    // (the dimming in use when a change could not be stored). A slider held
    // by the finger goes there when it is let go.
    void showLuminanceValue(float luminance);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adjustLuminanceSliderValueChange();
    // The closing button over the whole frame and the panel where the
    // frame's orientation puts it.
    void layoutWithFrame(const QRect& frame);

    VEXOReadScreenActions* m_parentPointer;
    QPushButton* m_maskButton = nullptr;
    QWidget* m_luminanceView = nullptr;
    QSlider* m_slider = nullptr;
    bool m_closed = false;
    bool m_showOnRelease = false;
    float m_luminanceToShow = 0;
};
