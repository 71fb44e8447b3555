#pragma once

#include "account/VEXOSettingTopView.h"

#include <QPointer>
#include <QWidget>

class QSlider;
class VEXOSettingView;
class VEXOUserConfig;

namespace platform {
class BrightnessVeil;
class ImageButton;
}

// The reading-brightness screen pushed onto the settings panel: a slider
// that previews the dimming on the root screen's veil and stores it on
// leaving, and the automatic-brightness switch.
class VEXOAdjustLuminanceViewController : public QWidget, public VEXOSettingTopViewDelegate {
    Q_OBJECT
public:
    explicit VEXOAdjustLuminanceViewController(QWidget* parent = nullptr);
    ~VEXOAdjustLuminanceViewController() override;

    VEXOSettingView* setttingView() const { return m_settingView; }
    void setSetttingView(VEXOSettingView* view) { m_settingView = view; }

    QSlider* slider() const { return m_slider; }
    platform::ImageButton* switchButton() const { return m_switch; }
    VEXOSettingTopView* topView() const { return m_topView; }

    // The slider's value v in 0 to 1 and the dimming L it stands for.
    static double luminanceForSliderValue(double v) { return (1.0 - v) / 1.2; }
    static double sliderValueForLuminance(double l);

    void adjustLuminance();
    void kaiguanBtnClick();
    // VEXOSettingTopViewDelegate: stores the dimming, hides the veil and
    // goes back to the list.
    void backUpView() override;

private:
    double sliderValue() const;
    void setVeilOpacity(double opacity);
    void showSwitchState();
    // Stores the slider's dimming; one that cannot be stored is told over
    // `toldOver`. False when nothing needed a write.
    bool viewDidDisappear(QWidget* toldOver);

    VEXOSettingView* m_settingView = nullptr;
    VEXOUserConfig* m_userConfig = nullptr;
    QSlider* m_slider = nullptr;
    platform::ImageButton* m_switch = nullptr;
    VEXOSettingTopView* m_topView = nullptr;
    QPointer<platform::BrightnessVeil> m_veil;
    bool m_left = false;
    float m_storedLuminance = 0;
    int m_startValue = 0;
};
