#pragma once

#include "platform/UserDefaults.h"

class QObject;

// The reading preferences, kept in the user defaults. Every setter puts the
// value in use at once and has the user defaults write it under its key off
// the main thread. `context` and `done`, when given: told on the main thread,
// while `context` lives, whether the value was stored; a value that could
// not be stored (a full disk) is the kept one again by then (but for the
// reading orientation, which is the screen's).
class VEXOUserConfig {
public:
    using Told = platform::UserDefaults::Written;

    // The preferences object of the app, loaded on first use.
    static VEXOUserConfig& shareUserConfigInstance();

    // Loads the preferences from the user defaults. The app uses the shared
    // instance; a fresh one reads what an earlier one wrote.
    VEXOUserConfig();
    VEXOUserConfig(const VEXOUserConfig&) = delete;
    VEXOUserConfig& operator=(const VEXOUserConfig&) = delete;

    bool isNotifyUpdate() const;
    void setIsNotifyUpdate(bool v, QObject* context = nullptr, Told done = {});
    bool isTurnPageByVolumeBtn() const;
    void setIsTurnPageByVolumeBtn(bool v, QObject* context = nullptr, Told done = {});
    bool isDisplayTuCao() const;
    void setIsDisplayTuCao(bool v, QObject* context = nullptr, Told done = {});
    bool isVerticalScreen() const { return m_isVerticalScreen; }
    void setIsVerticalScreen(bool v);
    bool isOpenLuminanceAutoAdjust() const;
    void setIsOpenLuminanceAutoAdjust(bool v, QObject* context = nullptr, Told done = {});
    float luminanceValue() const;
    void setLuminanceValue(float v, QObject* context = nullptr, Told done = {});
    bool isAutoLuminance() const;
    void setIsAutoLuminance(bool v, QObject* context = nullptr, Told done = {});

private:
    bool m_isVerticalScreen = true;
};
