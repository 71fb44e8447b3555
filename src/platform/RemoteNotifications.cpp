#include "platform/RemoteNotifications.h"

#include "platform/OutsideServiceSettings.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

namespace platform {

RemoteNotifications& RemoteNotifications::shared()
{
    static RemoteNotifications* notifications = new RemoteNotifications; // lives for the whole run
    return *notifications;
}

RemoteNotifications::RemoteNotifications(QObject* parent)
    : QObject(parent)
{
}

QString RemoteNotifications::tokenFilePath()
{
    return OutsideServiceSettings::storageFolder() + QStringLiteral("device-token");
}

QByteArray RemoteNotifications::deviceToken()
{
    const QString path = tokenFilePath();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray token = QByteArray::fromHex(existing.readAll().trimmed());
        if (token.size() == 32)
            return token;
    }
    QByteArray token(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(token.data()), token.size() / 4);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!writeWholeFile(path, token.toHex()))
        return {};
    return token;
}

void RemoteNotifications::registerForRemoteNotificationTypes(int types, RemoteNotificationsDelegate* delegate)
{
    m_types = types;
    QPointer<QObject> guard = dynamic_cast<QObject*>(delegate);
    const bool isObject = guard != nullptr;
    QTimer::singleShot(0, this, [delegate, guard, isObject] {
        if (!delegate || (isObject && !guard))
            return;
        const QByteArray token = deviceToken();
        if (token.isEmpty())
            delegate->didFailToRegisterForRemoteNotificationsWithError(QStringLiteral("no device token"));
        else
            delegate->didRegisterForRemoteNotificationsWithDeviceToken(token);
    });
}

} // namespace platform
