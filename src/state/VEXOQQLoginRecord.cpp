#include "state/VEXOQQLoginRecord.h"

#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QVariantMap>

namespace {

const QString kRecord = QStringLiteral("QQLoginData");
const QString kOpenId = QStringLiteral("QQLoginOpenId");
const QString kNickName = QStringLiteral("QQLoginnickName");
const QString kToken = QStringLiteral("QQLoginAccessTokenkey");
const QString kExpiry = QStringLiteral("QQLoginExpirationDateKey");

} // namespace

std::optional<VEXOQQLoginRecord> VEXOQQLoginRecord::load()
{
    const QVariant stored = platform::UserDefaults::standard().value(kRecord);
    if (!stored.isValid())
        return std::nullopt;
    const QVariantMap map = stored.toMap();
    VEXOQQLoginRecord record;
    record.openId = map.value(kOpenId).toString();
    record.nickName = map.value(kNickName).toString();
    platform::SecretStore& secrets = platform::SecretStore::instance();
    record.accessToken = secrets.read(kToken).value_or(QString());
    bool ok = false;
    const qint64 expiry = secrets.read(kExpiry).value_or(QString()).toLongLong(&ok);
    if (ok)
        record.expirationDate = QDateTime::fromSecsSinceEpoch(expiry, Qt::UTC);
    return record;
}

bool VEXOQQLoginRecord::save() const
{
    platform::SecretStore& secrets = platform::SecretStore::instance();
    bool ok = secrets.write(kToken, accessToken);
    ok = secrets.write(kExpiry, expirationDate.isValid() ? QString::number(expirationDate.toSecsSinceEpoch()) : QString())
        && ok;
    platform::UserDefaults::standard().setValue(kRecord, QVariantMap { { kOpenId, openId }, { kNickName, nickName } });
    return ok;
}

void VEXOQQLoginRecord::remove()
{
    removeDefaults();
    removeSecrets();
}

void VEXOQQLoginRecord::removeDefaults()
{
    platform::UserDefaults::standard().remove(kRecord);
}

void VEXOQQLoginRecord::removeSecrets()
{
    platform::SecretStore& secrets = platform::SecretStore::instance();
    secrets.remove(kToken);
    secrets.remove(kExpiry);
}
