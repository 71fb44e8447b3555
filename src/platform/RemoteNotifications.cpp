/*
 * Hands out a 32-byte device token, kept as hex in a file in the outside-service storage folder
 * and made from the system random generator when no valid file exists. Registration reads or
 * creates the token on the disk writer and reports success or failure to the delegate on the main
 * thread.
 */
#include "platform/RemoteNotifications.h"

#include "platform/DiskWriter.h"
#include "platform/OutsideServiceSettings.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <memory>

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
        // A file whose contents do not decode to exactly 32 bytes is ignored, and a new token
        // replaces it.
        if (token.size() == 32)
            return token;
    }
    QByteArray token(32, Qt::Uninitialized);
    // 32 bytes / 4 = 8 random 32-bit words, which fill the buffer exactly.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(token.data()), token.size() / 4);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // On a failed write the empty result makes registration report failure, and the next call
    // tries again.
    if (!writeWholeFile(path, token.toHex()))
        return {};
    return token;
}

void RemoteNotifications::registerForRemoteNotificationTypes(int types, RemoteNotificationsDelegate* delegate)
{
    m_types = types;
    // The delegate need not be a QObject; dynamic_cast then gives null, isObject is false, and
    // only the raw pointer check below applies.
    QPointer<QObject> guard = dynamic_cast<QObject*>(delegate);
    const bool isObject = guard != nullptr;
    // The token is read, or made and stored, on the disk writer: the main
    // thread does not wait for the disk. The answer comes on the main thread.
    auto token = std::make_shared<QByteArray>();
    // The shared_ptr lets the worker fill the token and the main-thread callback read that same
    // buffer.
    DiskWriter::shared().run(
        [token] {
            *token = deviceToken();
            return !token->isEmpty();
        },
        {}, this,
        [delegate, guard, isObject, token](bool made) {
            // Skipped when a QObject delegate was destroyed while the disk work ran.
            if (!delegate || (isObject && !guard))
                return;
            if (!made)
                delegate->didFailToRegisterForRemoteNotificationsWithError(QStringLiteral("no device token"));
            else
                delegate->didRegisterForRemoteNotificationsWithDeviceToken(*token);
        });
}

} // namespace platform
