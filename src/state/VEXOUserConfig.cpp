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

void writeThrough(const QString& key, const QVariant& value)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setValue(key, value);
    defaults.synchronize();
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

void VEXOUserConfig::setIsNotifyUpdate(bool v)
{
    m_isNotifyUpdate = v;
    writeThrough(kIsNotifyUpdate, v);
}

void VEXOUserConfig::setIsTurnPageByVolumeBtn(bool v)
{
    m_isTurnPageByVolumeBtn = v;
    writeThrough(kIsTurnPageByVolumeBtn, v);
}

void VEXOUserConfig::setIsDisplayTuCao(bool v)
{
    m_isDisplayTuCao = v;
    writeThrough(kIsDisplayTuCao, v);
}

void VEXOUserConfig::setIsVerticalScreen(bool v)
{
    m_isVerticalScreen = v;
    writeThrough(kIsVerticalScreen, v);
}

void VEXOUserConfig::setIsOpenLuminanceAutoAdjust(bool v)
{
    m_isOpenLuminanceAutoAdjust = v;
    writeThrough(kIsOpenLuminanceAutoAdjust, v);
}

void VEXOUserConfig::setLuminanceValue(float v)
{
    m_luminanceValue = v;
    writeThrough(kLuminanceValue, v);
}

void VEXOUserConfig::setIsAutoLuminance(bool v)
{
    m_isAutoLuminance = v;
    writeThrough(kIsAutoLuminance, v);
}
