/*
 * Keeps the process's one user, install status and bookshelf manager, and moves them between
 * memory, the persistence manager's files and the secret store. The constructor fills status and
 * user through the static loaders, which use no instance and so can run before
 * shareAppGlobalData() has one. It then starts the daily shelf check, whose finish signal writes
 * the check time into the status and saves it. The login key lives in the secret store: saving
 * writes both places, and loading takes the key from there, first moving across a key found in an
 * older file.
 */
#include "app/VEXOAppGlobalData.h"

#include "app/VEXOSystemConfig.h"
#include "platform/SecretStore.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QDebug>
#include <QJsonObject>

namespace {

// Loaders and savers must use the same archive key for each file.
const QString kUserArchiveKey = QStringLiteral("User");
const QString kAppStatusArchiveKey = QStringLiteral("AppStatus");
const QString kLoginKeySecret = QStringLiteral("loginKey");

// A new status draws new scrambler numbers, so one is made only when none
// is stored.
VEXOAppStatus storedOrNewAppStatus()
{
    if (std::optional<VEXOAppStatus> stored = VEXOAppGlobalData::loadAppStatus())
        return *stored;
    return VEXOAppStatus();
}

// With nothing stored, a default user of type 1 is returned and is not written back here.
VEXOUser storedUserOrGuest()
{
    if (std::optional<VEXOUser> stored = VEXOAppGlobalData::loadUser())
        return *stored;
    VEXOUser guest;
    guest.setUserType(1);
    return guest;
}

} // namespace

VEXOAppGlobalData& VEXOAppGlobalData::shareAppGlobalData()
{
    static VEXOAppGlobalData instance(VEXOPersistenceManager::getPersistenceManager());
    return instance;
}

// Members are built in declaration order (status, then user, then manager), and
// startDailyShelfCheck reads the first two. The lambda runs in the manager's context, so it goes
// away with the manager, which this object owns.
VEXOAppGlobalData::VEXOAppGlobalData(VEXOPersistenceManager& fileStore)
    : m_appStatus(storedOrNewAppStatus())
    , m_user(storedUserOrGuest())
    , m_bookShelfManager(std::make_unique<VEXOBookShelfManager>(fileStore))
{
    // A check that got a reply counts as done for a day, whatever the reply
    // held; without a reply the next start tries again.
    QObject::connect(m_bookShelfManager.get(), &VEXOBookShelfManager::updateCheckFinished,
        m_bookShelfManager.get(), [this](bool replyArrived) {
            if (!replyArrived)
                return;
            // Rebuilding from the seconds count drops the milliseconds. A failed save still leaves
            // the new time in memory for this run.
            m_appStatus.setBookshelfUpdateTime(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()));
            if (!saveAppStatus())
                qWarning() << "the time of the shelf check could not be saved";
        });
    startDailyShelfCheck(QDateTime::currentDateTime());
}

VEXOAppGlobalData::~VEXOAppGlobalData() = default;

bool VEXOAppGlobalData::startDailyShelfCheck(const QDateTime& now)
{
    if (!VEXOBookShelfManager::isUpdateCheckDue(m_appStatus.bookshelfUpdateTime(), now))
        return false;
    // The request's common items come from this object: while it is being
    // made, shareAppGlobalData() cannot answer yet.
    VEXOHttpBaseWebService::CommonItems items;
    items.webServiceUrlBase = VEXOSystemConfig::getWebServiceUrlBase();
    if (m_user.isLogin())
        items.key = m_user.key();
    items.version = VEXOSystemConfig::getWebServiceVersion();
    items.deviceId = m_appStatus.deviceId();
    return m_bookShelfManager->syncBookshelfFromServer(items);
}

bool VEXOAppGlobalData::saveUser()
{
    // Both writes are tried even when the first fails.
    const bool fileWritten = writeUserFile(m_user);
    const bool keyStored = storeLoginKey(m_user.key());
    if (!keyStored)
        qWarning() << "the login key could not be updated in the secret store";
    return fileWritten && keyStored;
}

bool VEXOAppGlobalData::writeUserFile(const VEXOUser& user)
{
    return VEXOPersistenceManager::saveObject(user.toArchive(), kUserArchiveKey,
        VEXOPersistenceManager::userFile());
}

bool VEXOAppGlobalData::storeLoginKey(const std::optional<QString>& key)
{
    platform::SecretStore& secrets = platform::SecretStore::instance();
    // An absent key removes the entry, so a user without one leaves no old key behind.
    if (!key)
        return secrets.remove(kLoginKeySecret);
    return secrets.write(kLoginKeySecret, *key);
}

std::optional<VEXOUser> VEXOAppGlobalData::loadUser()
{
    const std::optional<QJsonValue> root = VEXOPersistenceManager::loadObject(kUserArchiveKey,
        VEXOPersistenceManager::userFile());
    if (!root || !root->isObject())
        return std::nullopt;
    const QJsonObject archive = root->toObject();
    VEXOUser user = VEXOUser::fromArchive(archive);

    // A key in the secret store replaces whatever the file had. With neither, keySafe stays true
    // and the user keeps the file's state.
    const std::optional<QString> secret = platform::SecretStore::instance().read(kLoginKeySecret);
    bool keySafe = true;
    if (secret) {
        user.setKey(*secret);
    } else if (user.key()) {
        // A file of the older form: its key moves into the secret store.
        keySafe = storeLoginKey(user.key());
        if (!keySafe)
            qWarning() << "the login key could not be moved into the secret store";
    }
    // Drop the key from the file once the secret store holds it.
    if (archive.contains(QStringLiteral("key")) && keySafe)
        writeUserFile(user);
    return user;
}

bool VEXOAppGlobalData::saveAppStatus()
{
    return VEXOPersistenceManager::saveObject(m_appStatus.toArchive(), kAppStatusArchiveKey,
        VEXOPersistenceManager::appStatusFile());
}

std::optional<VEXOAppStatus> VEXOAppGlobalData::loadAppStatus()
{
    const std::optional<QJsonValue> root = VEXOPersistenceManager::loadObject(kAppStatusArchiveKey,
        VEXOPersistenceManager::appStatusFile());
    if (!root || !root->isObject())
        return std::nullopt;
    return VEXOAppStatus::fromArchive(root->toObject());
}
