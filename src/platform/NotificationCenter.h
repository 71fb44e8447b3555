#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {

// One posted notification: its name, the object that posted it (may be null
// or already gone) and its user info.
struct Notification {
    QString name;
    QPointer<QObject> object;
    QVariantMap userInfo;
};

// The process-wide notification centre: observers register a callback for a
// notification name, bound to an owner object. Delivery is synchronous on
// the posting thread, in registration order. Observers whose callback
// touches widgets must hop to the main thread themselves when the name may
// be posted from a worker thread.
//
// An observation lives until its owner is destroyed or removeObserver() is
// called for it. Removal takes effect for every delivery that reaches the
// observation afterwards, also inside a delivery already under way; a
// callback already running on another thread is not waited for, so owners
// that receive posts from worker threads remove themselves first thing in
// their destructor.
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Calls `callback` for every notification named `name`; with a `sender`,
    // only for those whose object is that sender (none once it is gone).
    // `owner` must not be null.
    void addObserver(QObject* owner, const QString& name, Callback callback,
        QObject* sender = nullptr);

    // Every observation of `owner`, or those for one name.
    void removeObserver(QObject* owner);
    void removeObserver(QObject* owner, const QString& name);

    void postNotification(const QString& name, QObject* object = nullptr,
        const QVariantMap& userInfo = {});

    // Queues the post to the main thread's event loop, even when called
    // there. The object travels as a guarded pointer: if it is destroyed
    // before delivery the notification arrives with a null object.
    void postNotificationOnMainThread(const QString& name, QObject* object = nullptr,
        const QVariantMap& userInfo = {});

    // How many observations `owner` holds (all names).
    int observationCount(QObject* owner) const;

private:
    struct Observation;

    void removeWhere(QObject* owner, const QString* name);
    void forgetOwnerLocked(QObject* owner);

    mutable QMutex m_mutex;
    QList<std::shared_ptr<Observation>> m_observations;
    QHash<QObject*, QMetaObject::Connection> m_ownerWatch;
};

} // namespace platform
