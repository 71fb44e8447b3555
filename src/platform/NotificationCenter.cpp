/*
 * Holds observations behind a mutex; each is a callback that an owner registers for a notification
 * name, optionally tied to one sender. Posting copies the matching observations under the lock and
 * calls them without it. An atomic active flag lets a removal made meanwhile stop a pending call.
 * Each owner gets one connection to its destroyed signal, which removes all its observations and
 * is dropped once the owner has none left.
 */
#include "platform/NotificationCenter.h"

#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

#include <atomic>

namespace platform {

struct NotificationCenter::Observation {
    QObject* owner = nullptr; // identity only; never dereferenced
    QString name;
    // Guarded, so a destroyed sender reads as null; an observation filtering on it then matches no
    // post.
    QPointer<QObject> sender;
    bool filtersSender = false;
    Callback callback;
    // Cleared on removal; postNotification checks it because its copied list may still hold a
    // removed observation.
    std::atomic<bool> active { true };
};

NotificationCenter& NotificationCenter::defaultCenter()
{
    // A function-local static is built on first use, and C++11 and later make that initialisation
    // thread-safe.
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter() = default;

NotificationCenter::~NotificationCenter()
{
    QMutexLocker lock(&m_mutex);
    // The destroyed watches are disconnected first, so an owner destroyed later cannot call back
    // into this destroyed center.
    for (const auto& connection : std::as_const(m_ownerWatch))
        QObject::disconnect(connection);
    m_ownerWatch.clear();
    for (const auto& o : std::as_const(m_observations))
        o->active = false;
    m_observations.clear();
}

void NotificationCenter::addObserver(QObject* owner, const QString& name, Callback callback,
    QObject* sender)
{
    if (!owner || !callback) {
        qWarning() << "NotificationCenter: observer for" << name << "needs an owner and a callback";
        return;
    }
    auto observation = std::make_shared<Observation>();
    observation->owner = owner;
    observation->name = name;
    observation->sender = sender;
    observation->filtersSender = sender != nullptr;
    observation->callback = std::move(callback);

    QMutexLocker lock(&m_mutex);
    m_observations.append(std::move(observation));
    // One destroyed connection per owner, however many observations it adds.
    if (!m_ownerWatch.contains(owner)) {
        // Runs in the destroying thread while the owner is still a QObject,
        // so the observations are gone before its memory is released.
        m_ownerWatch.insert(owner, QObject::connect(owner, &QObject::destroyed, [this, owner] {
            removeObserver(owner);
        }));
    }
}

void NotificationCenter::removeObserver(QObject* owner)
{
    removeWhere(owner, nullptr);
}

void NotificationCenter::removeObserver(QObject* owner, const QString& name)
{
    removeWhere(owner, &name);
}

void NotificationCenter::removeWhere(QObject* owner, const QString* name)
{
    if (!owner)
        return;
    QMutexLocker lock(&m_mutex);
    m_observations.removeIf([&](const std::shared_ptr<Observation>& o) {
        // A null name matches every observation of the owner.
        if (o->owner != owner || (name && o->name != *name))
            return false;
        o->active = false;
        return true;
    });
    forgetOwnerLocked(owner);
}

// The caller must hold m_mutex; the owner's destroyed connection is dropped only when no
// observation of it is left.
void NotificationCenter::forgetOwnerLocked(QObject* owner)
{
    for (const auto& o : std::as_const(m_observations)) {
        if (o->owner == owner)
            return;
    }
    if (auto it = m_ownerWatch.find(owner); it != m_ownerWatch.end()) {
        QObject::disconnect(it.value());
        m_ownerWatch.erase(it);
    }
}

int NotificationCenter::observationCount(QObject* owner) const
{
    QMutexLocker lock(&m_mutex);
    int count = 0;
    for (const auto& o : m_observations) {
        if (o->owner == owner)
            ++count;
    }
    return count;
}

void NotificationCenter::postNotification(const QString& name, QObject* object,
    const QVariantMap& userInfo)
{
    QList<std::shared_ptr<Observation>> targets;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto& o : std::as_const(m_observations)) {
            if (o->name != name)
                continue;
            if (o->filtersSender && (!o->sender || o->sender.data() != object))
                continue;
            targets.append(o);
        }
    }
    if (targets.isEmpty())
        return;

    const Notification notification { name, object, userInfo };
    // The lock is not held here: a callback may add or remove observers or
    // post again. An observation removed meanwhile is skipped.
    for (const auto& o : std::as_const(targets)) {
        if (o->active)
            o->callback(notification);
    }
}

void NotificationCenter::postNotificationOnMainThread(const QString& name, QObject* object,
    const QVariantMap& userInfo)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // No event loop to queue to: deliver here rather than drop it.
        postNotification(name, object, userInfo);
        return;
    }
    // If the object is destroyed before delivery, the notification carries null, and
    // sender-filtered observers no longer match it.
    QPointer<QObject> guarded(object);
    runOnMainThread(app, [this, name, guarded, userInfo] {
        postNotification(name, guarded.data(), userInfo);
    });
}

} // namespace platform
