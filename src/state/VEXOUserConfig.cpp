#include "state/VEXOUserConfig.h"

#include <QVariant>

namespace {

const QString kIsNotifyUpdate = QStringLiteral("KIsNotifyUpdate");
const QString kIsTurnPageByVolumeBtn = QStringLiteral("KIsTurnPageByVolumeBtn");
const QString kIsDisplayTuCao = QStringLiteral("KIsDisplayTuCao");
const QString kIsVerticalScreen = QStringLiteral("KIsVerticalScreen");
const QString kIsOpenLuminanceAutoAdjust = QStringLiteral("KIsOpenLuminanceAutoAdjust");
const QString kLuminanceValue = QStringLiteral("KLuminanceValue");
const QString kIsAutoLuminance = QStringLiteral("KIsAutoLuminance");

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standard();
}

// The values in use are the user defaults' own: a change that could not be
// stored is the kept value again there, whoever asks.
bool readBool(const QString& key, bool whenAbsent)
{
    return defaults().value(key, whenAbsent).toBool();
}

// Before any preference is read: a value of the wrong kind is damage, told
// like a file cut short; the others are kept.
void dropDamagedValues()
{
    using Kind = platform::UserDefaults::Kind;
    defaults().dropValuesOfWrongKind({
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
    m_isVerticalScreen = readBool(kIsVerticalScreen, true);
}

bool VEXOUserConfig::isNotifyUpdate() const
{
    return readBool(kIsNotifyUpdate, true);
}

void VEXOUserConfig::setIsNotifyUpdate(bool v, QObject* context, Told done)
{
    defaults().setValue(kIsNotifyUpdate, v, context, std::move(done));
}

bool VEXOUserConfig::isTurnPageByVolumeBtn() const
{
    return readBool(kIsTurnPageByVolumeBtn, false);
}

void VEXOUserConfig::setIsTurnPageByVolumeBtn(bool v, QObject* context, Told done)
{
    defaults().setValue(kIsTurnPageByVolumeBtn, v, context, std::move(done));
}

bool VEXOUserConfig::isDisplayTuCao() const
{
    return readBool(kIsDisplayTuCao, false);
}

void VEXOUserConfig::setIsDisplayTuCao(bool v, QObject* context, Told done)
{
    defaults().setValue(kIsDisplayTuCao, v, context, std::move(done));
}

void VEXOUserConfig::setIsVerticalScreen(bool v)
{
    // The reading orientation is the screen's as it is now: it follows the
    // turn even when it cannot be stored (each reading starts from the
    // device's orientation anyway).
    m_isVerticalScreen = v;
    defaults().setValue(kIsVerticalScreen, v);
}

bool VEXOUserConfig::isOpenLuminanceAutoAdjust() const
{
    return readBool(kIsOpenLuminanceAutoAdjust, false);
}

void VEXOUserConfig::setIsOpenLuminanceAutoAdjust(bool v, QObject* context, Told done)
{
    defaults().setValue(kIsOpenLuminanceAutoAdjust, v, context, std::move(done));
}

float VEXOUserConfig::luminanceValue() const
{
    return defaults().value(kLuminanceValue, 0.0f).toFloat();
}

void VEXOUserConfig::setLuminanceValue(float v, QObject* context, Told done)
{
    defaults().setValue(kLuminanceValue, v, context, std::move(done));
}

bool VEXOUserConfig::isAutoLuminance() const
{
    return readBool(kIsAutoLuminance, false);
}

void VEXOUserConfig::setIsAutoLuminance(bool v, QObject* context, Told done)
{
    defaults().setValue(kIsAutoLuminance, v, context, std::move(done));
}
