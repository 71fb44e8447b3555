#include "state/VEXOAppGlobalData.h"

#include "platform/KeyedArchive.h"
#include "platform/SecretStore.h"
#include "state/VEXOFolderLayout.h"

#include <QDebug>
#include <QJsonObject>

namespace {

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

VEXOUser storedUserOrGuest()
{
    if (std::optional<VEXOUser> stored = VEXOAppGlobalData::loadUser())
        return *stored;
    VEXOUser guest;
    guest.setUserType(1);
    return guest;
}

bool saveArchive(const QJsonValue& object, const QString& key, const QString& filePath)
{
    if (filePath.isEmpty()) {
        qWarning() << "archive not written: no valid path for" << key;
        return false;
    }
    return platform::KeyedArchive::archiveRootObject(object, key, filePath);
}

std::optional<QJsonValue> loadArchive(const QString& key, const QString& filePath)
{
    if (filePath.isEmpty())
        return std::nullopt;
    return platform::KeyedArchive::unarchiveRootObject(key, filePath);
}

} // namespace

VEXOAppGlobalData& VEXOAppGlobalData::shareAppGlobalData()
{
    static VEXOAppGlobalData instance;
    return instance;
}

VEXOAppGlobalData::VEXOAppGlobalData()
    : m_appStatus(storedOrNewAppStatus())
    , m_user(storedUserOrGuest())
{
}

VEXOAppGlobalData::~VEXOAppGlobalData() = default;

VEXOBookShelfManager& VEXOAppGlobalData::bookShelfManager()
{
    Q_ASSERT_X(m_bookShelfManager, "VEXOAppGlobalData", "start-up installs the bookshelf manager first");
    return *m_bookShelfManager;
}

void VEXOAppGlobalData::setBookShelfManager(std::shared_ptr<VEXOBookShelfManager> manager)
{
    m_bookShelfManager = std::move(manager);
}

QString VEXOAppGlobalData::userFile()
{
    return VEXOFolderLayout::userDataFile(QStringLiteral("User.txt"));
}

QString VEXOAppGlobalData::appStatusFile()
{
    return VEXOFolderLayout::userDataFile(QStringLiteral("AppStatus.txt"));
}

bool VEXOAppGlobalData::saveUser()
{
    const bool fileWritten = writeUserFile(m_user);
    const bool keyStored = storeLoginKey(m_user.key());
    if (!keyStored)
        qWarning() << "the login key could not be updated in the secret store";
    return fileWritten && keyStored;
}

bool VEXOAppGlobalData::writeUserFile(const VEXOUser& user)
{
    return saveArchive(user.toArchive(), kUserArchiveKey,
        userFile());
}

bool VEXOAppGlobalData::storeLoginKey(const std::optional<QString>& key)
{
    platform::SecretStore& secrets = platform::SecretStore::instance();
    if (!key)
        return secrets.remove(kLoginKeySecret);
    return secrets.write(kLoginKeySecret, *key);
}

std::optional<VEXOUser> VEXOAppGlobalData::loadUser()
{
    const std::optional<QJsonValue> root = loadArchive(kUserArchiveKey,
        userFile());
    if (!root || !root->isObject())
        return std::nullopt;
    const QJsonObject archive = root->toObject();
    VEXOUser user = VEXOUser::fromArchive(archive);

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
    return saveArchive(m_appStatus.toArchive(), kAppStatusArchiveKey,
        appStatusFile());
}

std::optional<VEXOAppStatus> VEXOAppGlobalData::loadAppStatus()
{
    const std::optional<QJsonValue> root = loadArchive(kAppStatusArchiveKey,
        appStatusFile());
    if (!root || !root->isObject())
        return std::nullopt;
    return VEXOAppStatus::fromArchive(root->toObject());
}
