#pragma once

// The reading preferences, kept in the user defaults. Every setter writes the
// value under its key at once and synchronises the defaults; it is false
// when the value could not be stored, and the value in use stays the kept
// one (but for the reading orientation, which is the screen's).
class VEXOUserConfig {
public:
    // The preferences object of the app, loaded on first use.
    static VEXOUserConfig& shareUserConfigInstance();

    // Loads the preferences from the user defaults. The app uses the shared
    // instance; a fresh one reads what an earlier one wrote.
    VEXOUserConfig();
    VEXOUserConfig(const VEXOUserConfig&) = delete;
    VEXOUserConfig& operator=(const VEXOUserConfig&) = delete;

    bool isNotifyUpdate() const { return m_isNotifyUpdate; }
    bool setIsNotifyUpdate(bool v);
    bool isTurnPageByVolumeBtn() const { return m_isTurnPageByVolumeBtn; }
    bool setIsTurnPageByVolumeBtn(bool v);
    bool isDisplayTuCao() const { return m_isDisplayTuCao; }
    bool setIsDisplayTuCao(bool v);
    bool isVerticalScreen() const { return m_isVerticalScreen; }
    bool setIsVerticalScreen(bool v);
    bool isOpenLuminanceAutoAdjust() const { return m_isOpenLuminanceAutoAdjust; }
    bool setIsOpenLuminanceAutoAdjust(bool v);
    float luminanceValue() const { return m_luminanceValue; }
    bool setLuminanceValue(float v);
    bool isAutoLuminance() const { return m_isAutoLuminance; }
    bool setIsAutoLuminance(bool v);

private:
    bool m_isNotifyUpdate = true;
    bool m_isTurnPageByVolumeBtn = false;
    bool m_isDisplayTuCao = false;
    bool m_isVerticalScreen = true;
    bool m_isOpenLuminanceAutoAdjust = false;
    float m_luminanceValue = 0.0f;
    bool m_isAutoLuminance = false;
};
