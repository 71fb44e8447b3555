#pragma once

// The reading preferences, kept in the user defaults. Every setter stores the
// value, writes it under its key and synchronises the defaults at once.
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
    void setIsNotifyUpdate(bool v);
    bool isTurnPageByVolumeBtn() const { return m_isTurnPageByVolumeBtn; }
    void setIsTurnPageByVolumeBtn(bool v);
    bool isDisplayTuCao() const { return m_isDisplayTuCao; }
    void setIsDisplayTuCao(bool v);
    bool isVerticalScreen() const { return m_isVerticalScreen; }
    void setIsVerticalScreen(bool v);
    bool isOpenLuminanceAutoAdjust() const { return m_isOpenLuminanceAutoAdjust; }
    void setIsOpenLuminanceAutoAdjust(bool v);
    float luminanceValue() const { return m_luminanceValue; }
    void setLuminanceValue(float v);
    bool isAutoLuminance() const { return m_isAutoLuminance; }
    void setIsAutoLuminance(bool v);

private:
    bool m_isNotifyUpdate = true;
    bool m_isTurnPageByVolumeBtn = false;
    bool m_isDisplayTuCao = false;
    bool m_isVerticalScreen = true;
    bool m_isOpenLuminanceAutoAdjust = false;
    float m_luminanceValue = 0.0f;
    bool m_isAutoLuminance = false;
};
