#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {

// Hears how a registration for remote notifications ended.
class RemoteNotificationsDelegate {
public:
    virtual ~RemoteNotificationsDelegate() = default;
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken) = 0;
    virtual void didFailToRegisterForRemoteNotificationsWithError(const QString& error) { Q_UNUSED(error); }
};

// Remote notifications and the application's icon badge. The device token
// is made once per install (32 random bytes kept in "device-token" in the
// outside services' folder) and delivered after each registration, on the
// main thread, never from inside the call. Incoming notifications do not
// exist on this platform.
class RemoteNotifications : public QObject {
    Q_OBJECT
public:
    enum Type { Badge = 1, Sound = 2, Alert = 4 };

    static RemoteNotifications& shared();

    void registerForRemoteNotificationTypes(int types, RemoteNotificationsDelegate* delegate);
    int registeredTypes() const { return m_types; }

    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int number) { m_badge = number; }

    // The install's token, made when missing; empty when it cannot be kept.
    static QByteArray deviceToken();
    static QString tokenFilePath();

private:
    explicit RemoteNotifications(QObject* parent = nullptr);

    int m_types = 0;
    int m_badge = 0;
};

} // namespace platform
