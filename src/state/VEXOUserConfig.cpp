#include "state/VEXOUserConfig.h"

#include "platform/UserDefaults.h"

#include <QVariant>

namespace {

const QString kIsNotifyUpdate = QStringLiteral("KIsNotifyUpdate");
const QString kIsTurnPageByVolumeBtn = QStringLiteral("KIsTurnPageByVolumeBtn");
const QString kIsDisplayTuCao = QStringLiteral("KIsDisplayTuCao");
const QString kIsVerticalScreen = QStringLiteral("KIsVerticalScreen");
const QString kIsOpenLuminanceAutoAdjust = QStringLiteral("KIsOpenLuminanceAutoAdjust");
const QString kLuminanceValue = QStringLiteral("KLuminanceValue");
const QString kIsAutoLuminance = QStringLiteral("KIsAutoLuminance");

bool readBool(const QString& key, bool whenAbsent)
{
    return platform::UserDefaults::standard().value(key, whenAbsent).toBool();
}

// The value in use changes only when the defaults hold it: a change that
// could not be stored (a full disk) leaves the kept one.
template <typename T>
bool writeThrough(const QString& key, T& field, T value)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (!defaults.setValue(key, QVariant::fromValue(value)))
        return false;
    defaults.synchronize();
    field = value;
    return true;
}

// Before any preference is read: a value of the wrong kind is damage, told
// like a file cut short; the others are kept.
void dropDamagedValues()
{
    using Kind = platform::UserDefaults::Kind;
    platform::UserDefaults::standard().dropValuesOfWrongKind({
        { kIsNotifyUpdate, Kind::Bool },
        { kIsTurnPageByVolumeBtn, Kind::Bool },
        { kIsDisplayTuCao, Kind::Bool },
        { kIsVerticalScreen, Kind::Bool },
        { kIsOpenLuminanceAutoAdjust, Kind::Bool },
        { kLuminanceValue, Kind::Number },
        { kIsAutoLuminance, Kind::Bool },
    });
}

} // namespace

VEXOUserConfig& VEXOUserConfig::shareUserConfigInstance()
{
    static VEXOUserConfig instance;
    return instance;
}

VEXOUserConfig::VEXOUserConfig()
{
    dropDamagedValues();
    m_isNotifyUpdate = readBool(kIsNotifyUpdate, true);
    m_isTurnPageByVolumeBtn = readBool(kIsTurnPageByVolumeBtn, false);
    m_isDisplayTuCao = readBool(kIsDisplayTuCao, false);
    m_isVerticalScreen = readBool(kIsVerticalScreen, true);
    m_isOpenLuminanceAutoAdjust = readBool(kIsOpenLuminanceAutoAdjust, false);
    m_luminanceValue = platform::UserDefaults::standard().value(kLuminanceValue, 0.0f).toFloat();
    m_isAutoLuminance = readBool(kIsAutoLuminance, false);
}

bool VEXOUserConfig::setIsNotifyUpdate(bool v)
{
    return writeThrough(kIsNotifyUpdate, m_isNotifyUpdate, v);
}

bool VEXOUserConfig::setIsTurnPageByVolumeBtn(bool v)
{
    return writeThrough(kIsTurnPageByVolumeBtn, m_isTurnPageByVolumeBtn, v);
}

bool VEXOUserConfig::setIsDisplayTuCao(bool v)
{
    return writeThrough(kIsDisplayTuCao, m_isDisplayTuCao, v);
}

bool VEXOUserConfig::setIsVerticalScreen(bool v)
{
    // The reading orientation is the screen's as it is now: it follows the
    // turn even when it cannot be stored (each reading starts from the
    // device's orientation anyway).
    m_isVerticalScreen = v;
    return platform::UserDefaults::standard().setValue(kIsVerticalScreen, v);
}

bool VEXOUserConfig::setIsOpenLuminanceAutoAdjust(bool v)
{
    return writeThrough(kIsOpenLuminanceAutoAdjust, m_isOpenLuminanceAutoAdjust, v);
}

bool VEXOUserConfig::setLuminanceValue(float v)
{
    return writeThrough(kLuminanceValue, m_luminanceValue, v);
}

bool VEXOUserConfig::setIsAutoLuminance(bool v)
{
    return writeThrough(kIsAutoLuminance, m_isAutoLuminance, v);
}
