#include "state/VEXOAppGlobalData.h"

#include "model/VEXORecordArchive.h"
#include "platform/DamagedFile.h"
#include "platform/DiskWriter.h"
#include "platform/KeyedArchive.h"
#include "platform/SecretStore.h"
#include "state/VEXOFolderLayout.h"
#include "state/VEXOInstallNumbers.h"
#include "state/VEXOQQLoginRecord.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>

#include <memory>
#include <utility>

namespace {

const QString kUserArchiveKey = QStringLiteral("User");
const QString kAppStatusArchiveKey = QStringLiteral("AppStatus");
const QString kLoginKeySecret = QStringLiteral("loginKey");
// In the user file of a sign-out whose key could not be removed from the
// secret store: the key there is dead and must not sign the user in again.
const QString kKeyLeftBehind = QStringLiteral("loginKeyLeftBehind");

bool saveArchive(const QJsonValue& object, const QString& key, const QString& filePath)
{
    if (filePath.isEmpty()) {
        qWarning() << "archive not written: no valid path for" << key;
        return false;
    }
    return platform::KeyedArchive::archiveRootObject(object, key, filePath);
}

// The fields of `record` whose kind is not what `reference` (a record as
// this program writes it) has under the same key: a number where a number
// belongs (or null), a text or null where a text belongs. Keys the
// reference does not have are not looked at.
QStringList wrongKindFields(const QJsonObject& record, const QJsonObject& reference)
{
    QStringList wrong;
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        const auto known = reference.constFind(it.key());
        if (known == reference.constEnd() || it->isNull())
            continue;
        const bool fits = known->isDouble() ? it->isDouble() : it->isString();
        if (!fits)
            wrong << it.key();
    }
    return wrong;
}

// The record stored under `key`, or what still reads of a damaged file
// (kept aside); empty when nothing does. A file that reads as JSON but not
// in the shape of `reference` (its root not an object, fields of the wrong
// kind) is damaged as well: kept aside, with the fields of the right kind
// taken.
QJsonObject readRecord(const QString& key, const QString& filePath, const QString& what,
    const QJsonObject& reference, bool* damaged = nullptr)
{
    if (damaged)
        *damaged = false;
    if (filePath.isEmpty())
        return {};
    const platform::KeyedArchive::Reading reading = platform::KeyedArchive::readRootObject(key, filePath, what);
    QJsonObject record = reading.root.toObject();
    if (reading.state == platform::KeyedArchive::Reading::State::Whole) {
        const bool rootMisfits = !reading.root.isUndefined() && !reading.root.isObject();
        const QStringList wrong = wrongKindFields(record, reference);
        if (rootMisfits || !wrong.isEmpty()) {
            qWarning().noquote() << what << "of the wrong shape:"
                                 << (rootMisfits ? QStringLiteral("not a record") : wrong.join(QStringLiteral(", ")));
            if (platform::keepDamagedFileAside(filePath, what).isEmpty())
                return {};
            for (const QString& field : wrong)
                record.remove(field);
            if (damaged)
                *damaged = true;
            return record;
        }
    }
    if (reading.state == platform::KeyedArchive::Reading::State::Damaged) {
        if (damaged)
            *damaged = true;
        qWarning().noquote() << what << "damaged:" << record.size() << "of its fields still read";
        for (const QString& field : wrongKindFields(record, reference))
            record.remove(field);
    }
    return record;
}

bool isScramblerNumber(const QJsonValue& value)
{
    return value.isDouble() && value.toDouble() >= 0 && value.toDouble() <= 99999;
}

} // namespace

namespace {

bool& loginKeyReadLater()
{
    static bool later = false;
    return later;
}

} // namespace

VEXOAppGlobalData& VEXOAppGlobalData::shareAppGlobalData()
{
    static VEXOAppGlobalData instance(loginKeyReadLater());
    return instance;
}

VEXOAppGlobalData::VEXOAppGlobalData()
    : VEXOAppGlobalData(false)
{
}

VEXOAppGlobalData::VEXOAppGlobalData(bool loginKeyLater)
    : m_appStatus(storedOrNewAppStatus(&m_numbersDrawnNow))
{
    platform::DiskWriter::shared().flush();
    UserRecord record = readUserRecord();
    StoredUser stored = readStoredUser(record, !loginKeyLater);
    if (loginKeyLater)
        m_recordWithoutKey = std::move(record);
    m_loginKeyUnread = stored.keyUnread;
    if (stored.user) {
        m_user = *stored.user;
    } else {
        m_user.setUserType(1);
    }
    checkDownloadsScrambler(m_numbersDrawnNow);
}

void VEXOAppGlobalData::readLoginKeyLater()
{
    loginKeyReadLater() = true;
}

bool VEXOAppGlobalData::readLoginKey()
{
    if (!m_recordWithoutKey)
        return false;
    const StoredUser stored = readStoredUser(*std::exchange(m_recordWithoutKey, std::nullopt));
    m_loginKeyUnread = stored.keyUnread;
    if (!m_user.key() && !m_user.signOutPending() && stored.user && stored.user->key())
        m_user.setKey(stored.user->key());
    return true;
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

// User -------------------------------------------------------------------------

bool VEXOAppGlobalData::skipsSignedOutSave()
{
    // A user saved before the stored key was read must not lose it.
    readLoginKey();
    if (m_user.key() || !m_loginKeyUnread || m_user.signOutPending())
        return false;
    qInfo() << "the signed-out user of this run is not saved: the stored login key could not be read"
               " and is kept for the next start";
    return true;
}

bool VEXOAppGlobalData::saveUser()
{
    if (skipsSignedOutSave())
        return true;
    // After every save asked before, in their order.
    platform::DiskWriter::shared().flush();
    const UserWrite written = writeUser(userToStore());
    applyUserWrite(written);
    return written.kept;
}

void VEXOAppGlobalData::saveUserLater(QObject* context, std::function<void(bool kept)> done)
{
    platform::DiskWriter& writer = platform::DiskWriter::shared();
    if (skipsSignedOutSave()) {
        writer.run([] { return true; }, {}, context, std::move(done));
        return;
    }
    const VEXOUser user = userToStore();
    auto written = std::make_shared<UserWrite>();
    const std::weak_ptr<bool> alive = m_alive;
    const bool hasContext = context != nullptr;
    const QPointer<QObject> guard(context);
    writer.run([user, written] {
        *written = writeUser(user);
        return written->kept;
    },
        { { userFile(), userFileBytes(user) } }, nullptr,
        [this, alive, written, hasContext, guard, done = std::move(done)](bool kept) {
            if (alive.lock())
                applyUserWrite(*written);
            if (done && (!hasContext || guard))
                done(kept);
        });
}

VEXOAppGlobalData::UserWrite VEXOAppGlobalData::writeUser(const VEXOUser& user)
{
    UserWrite written;
    written.withKey = user.key().has_value();
    if (written.withKey) {
        written.kept = storeUserWithKey(user);
        return written;
    }
    writeSignedOutUser(user, &written.keyGone, &written.recorded);
    written.kept = written.keyGone && written.recorded;
    return written;
}

void VEXOAppGlobalData::applyUserWrite(const UserWrite& written)
{
    if (written.withKey) {
        if (written.kept)
            m_loginKeyUnread = false;
        return;
    }
    if ((written.keyGone || written.recorded) && !m_user.key()) {
        // The sign-out holds: nothing stored can sign the user in again.
        m_loginKeyUnread = false;
        m_user.clearSignOutPending();
    }
}

bool VEXOAppGlobalData::storeUserWithKey(const VEXOUser& user)
{
    // The key and the user file are kept together or not at all: a key
    // without its file would sign the next start in although the reader was
    // told it would not (the key may well fit where the file does not: in
    // the block a removed user file freed).
    platform::SecretStore& secrets = platform::SecretStore::instance();
    const platform::SecretStore::Lookup before = secrets.lookUp(kLoginKeySecret);
    if (!storeLoginKey(user.key())) {
        qWarning() << "the login key could not be stored; the user file is left as it was";
        return false;
    }
    if (writeUserFile(user))
        return true;
    qWarning() << "the user file could not be written; the login key stored before is put back";
    if (before.found() && before.secret == *user.key())
        return false; // the file stored before goes with this same key
    if (before.found() && storeLoginKey(before.secret))
        return false;
    // Without the key stored before (none, unreadable, or no room to put it
    // back) no key stays: the next start is signed out.
    if (!storeLoginKey(std::nullopt))
        qWarning() << "the login key could not be taken back from the secret store";
    return false;
}

void VEXOAppGlobalData::writeSignedOutUser(const VEXOUser& user, bool* keyGone, bool* recorded)
{
    *keyGone = storeLoginKey(std::nullopt);
    if (!*keyGone)
        qWarning() << "the login key could not be removed from the secret store: the user file records the"
                      " sign-out and the next start tries the removal again";
    *recorded = writeUserFile(user, !*keyGone);
    if (*keyGone && !*recorded && QFile::exists(userFile()) && QFile::remove(userFile())) {
        // No room for the signed-out record (a full disk): the record of the
        // user who signed out goes instead, so nothing of them stays, an
        // older file's key included. The next start is a guest's.
        qWarning() << "the signed-out user could not be written: the user file was removed instead";
        *recorded = true;
    }
}

void VEXOAppGlobalData::signOutLater(QObject* context, std::function<void(bool signedOut)> done)
{
    readLoginKey();
    VEXOUser signedOut = m_user;
    signedOut.clearLogin();
    ++m_signOutsOnTheirWay;
    auto written = std::make_shared<UserWrite>();
    const std::weak_ptr<bool> alive = m_alive;
    const bool hasContext = context != nullptr;
    const QPointer<QObject> guard(context);
    // In the writer's order: a sign-in still on its way does not store its
    // key after the sign-out.
    platform::DiskWriter::shared().run([signedOut, written] {
        VEXOQQLoginRecord::removeSecrets();
        *written = writeUser(signedOut);
        return written->keyGone || written->recorded;
    },
        { { userFile(), userFileBytes(signedOut) } }, nullptr,
        [this, alive, written, hasContext, guard, done = std::move(done)](bool held) {
            if (alive.lock()) {
                --m_signOutsOnTheirWay;
                if (held) {
                    VEXOQQLoginRecord::removeDefaults();
                    m_user.clearLogin();
                    applyUserWrite(*written);
                } else {
                    qWarning() << "the sign-out could not be saved; the user stays signed in";
                    // Saves asked meanwhile stored the user as signed out.
                    if (m_savedWhileSigningOut && !isSigningOut())
                        saveUserLater();
                }
                if (!isSigningOut())
                    m_savedWhileSigningOut = false;
            }
            if (done && (!hasContext || guard))
                done(held);
        });
}

VEXOUser VEXOAppGlobalData::userToStore()
{
    if (!isSigningOut())
        return m_user;
    m_savedWhileSigningOut = true;
    VEXOUser signedOut = m_user;
    signedOut.clearLogin();
    return signedOut;
}

QJsonObject VEXOAppGlobalData::userArchive(const VEXOUser& user, bool keyLeftBehind)
{
    QJsonObject archive = user.toArchive();
    if (keyLeftBehind)
        archive.insert(kKeyLeftBehind, true);
    return archive;
}

QByteArray VEXOAppGlobalData::userFileBytes(const VEXOUser& user)
{
    return platform::KeyedArchive::archiveBytes(userArchive(user, false), kUserArchiveKey);
}

bool VEXOAppGlobalData::writeUserFile(const VEXOUser& user, bool keyLeftBehind)
{
    return saveArchive(userArchive(user, keyLeftBehind), kUserArchiveKey, userFile());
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
    // The user file and the key are read as a pair: a save of the pair
    // still on its way is waited for (nothing is, at a start).
    platform::DiskWriter::shared().flush();
    return readStoredUser(readUserRecord()).user;
}

VEXOAppGlobalData::UserRecord VEXOAppGlobalData::readUserRecord()
{
    UserRecord record;
    record.archive = readRecord(kUserArchiveKey, userFile(), QStringLiteral("user file"), VEXOUser().toArchive(),
        &record.damaged);
    return record;
}

VEXOAppGlobalData::StoredUser VEXOAppGlobalData::readStoredUser(UserRecord record, bool withSecret)
{
    StoredUser stored;
    const bool damaged = record.damaged;
    QJsonObject& archive = record.archive;
    const bool hasRecord = !archive.isEmpty();
    // A record of which the user type did not survive is a guest's.
    if (hasRecord && damaged && !archive.contains(QStringLiteral("userType")))
        archive.insert(QStringLiteral("userType"), 1);
    VEXOUser user = VEXOUser::fromArchive(archive);
    if (!hasRecord)
        user.setUserType(1);

    if (!withSecret) {
        user.setKey(std::nullopt);
        if (hasRecord)
            stored.user = user;
        return stored;
    }
    // The rewrites below go to the disk writer, in order with every save of
    // the pair (the key and the user file): the main thread does not wait
    // for them, reads of the file see the new one at once, and a read of
    // the pair (loadUser) waits for them.
    platform::DiskWriter& writer = platform::DiskWriter::shared();
    if (archive.value(kKeyLeftBehind).toBool()) {
        // An earlier sign-out could not remove its key: the user stays signed
        // out, and the removal is tried again.
        user.setKey(std::nullopt);
        writer.run([user] { return storeLoginKey(std::nullopt) && writeUserFile(user); },
            { { userFile(), userFileBytes(user) } });
        stored.user = user;
        return stored;
    }

    const platform::SecretStore::Lookup secret = platform::SecretStore::instance().lookUp(kLoginKeySecret);
    // A file of the older form: its key moves into the secret store.
    const bool moveKey = !secret.found() && user.key();
    if (secret.found()) {
        user.setKey(secret.secret);
    } else if (!user.key() && secret.failed()) {
        stored.keyUnread = true;
        qWarning() << "the stored login key could not be read: this run starts signed out, and the key is kept";
    }
    // Drop the key from the file once the secret store holds it; put back
    // what still read of a damaged file.
    if (archive.contains(QStringLiteral("key")) || (damaged && hasRecord)) {
        writer.run([user, moveKey, damaged] {
            const bool keySafe = !moveKey || storeLoginKey(user.key());
            if (!keySafe)
                qWarning() << "the login key could not be moved into the secret store";
            return (keySafe || damaged) && writeUserFile(user);
        }, { { userFile(), userFileBytes(user) } });
    }
    if (hasRecord || user.key())
        stored.user = user;
    return stored;
}

// App status ---------------------------------------------------------------------

bool VEXOAppGlobalData::saveAppStatus()
{
    // After every save asked before, in their order.
    platform::DiskWriter::shared().flush();
    bool checkWritten = false;
    const bool saved = writeAppStatus(m_appStatus, m_appStatus.toArchive(), m_checkToWrite, &checkWritten);
    if (checkWritten)
        m_checkToWrite.reset();
    return saved;
}

void VEXOAppGlobalData::saveAppStatusLater(QObject* context, std::function<void(bool kept)> done)
{
    const VEXOAppStatus status = m_appStatus;
    const std::optional<QString> check = m_checkToWrite;
    const std::weak_ptr<bool> alive = m_alive;
    const bool hasContext = context != nullptr;
    const QPointer<QObject> guard(context);
    // The archive is made here, once: its date is read in the local zone,
    // whose state the C library reloads at every local time asked, on the
    // thread that asks. The main thread asks all the time; the writer, which
    // only writes what it is given, never does.
    const QJsonObject archive = status.toArchive();
    const QByteArray bytes = platform::KeyedArchive::archiveBytes(archive, kAppStatusArchiveKey);
    auto checkWritten = std::make_shared<bool>(false);
    platform::DiskWriter::shared().run(
        [status, archive, check, checkWritten] { return writeAppStatus(status, archive, check, checkWritten.get()); },
        { { appStatusFile(), bytes } }, nullptr,
        [this, alive, check, checkWritten, hasContext, guard, done = std::move(done)](bool saved) {
            if (*checkWritten && alive.lock() && m_checkToWrite == check)
                m_checkToWrite.reset();
            if (done && (!hasContext || guard))
                done(saved);
        });
}

bool VEXOAppGlobalData::writeAppStatus(const VEXOAppStatus& status, const QJsonObject& archive,
    const std::optional<QString>& check, bool* checkWritten)
{
    const bool saved = saveArchive(archive, kAppStatusArchiveKey, appStatusFile());
    const VEXOInstallNumbers numbers = VEXOInstallNumbers::of(status);
    if (VEXOInstallNumbers::readCopy() != numbers && !VEXOInstallNumbers::writeCopy(numbers))
        qWarning() << "the second copy of the scrambler numbers could not be written";
    // The check goes with the downloads once the numbers it stands for are
    // stored; it is written again at the next save when it could not be.
    *checkWritten = saved && check && VEXOInstallNumbers::writeCheck(*check);
    return saved;
}

void VEXOAppGlobalData::acceptScramblerForDownloads()
{
    // The check goes with the status's save, which stores the numbers it
    // stands for first; one that cannot be written stays to be written at
    // the next save. On the disk writer: the main thread does not wait.
    m_checkToWrite = VEXOInstallNumbers::scramblerCheck(m_appStatus.encryptHighId(), m_appStatus.encryptLowId());
    m_scramblerMatchesDownloads = true;
    saveAppStatusLater();
}

namespace {

// Whether the comic-book folder holds anything but the scrambler check.
bool hasDownloadedFiles()
{
    const QString folder = VEXOFolderLayout::comicBookDirectory();
    if (folder.isEmpty())
        return false;
    const QString check = QFileInfo(VEXOInstallNumbers::checkFile()).fileName();
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (!it.fileName().startsWith(check))
            return true;
    }
    return false;
}

} // namespace

void VEXOAppGlobalData::checkDownloadsScrambler(bool numbersDrawnNow)
{
    const QString current = VEXOInstallNumbers::scramblerCheck(m_appStatus.encryptHighId(), m_appStatus.encryptLowId());
    if (const std::optional<QString> recorded = VEXOInstallNumbers::readCheck()) {
        m_scramblerMatchesDownloads = *recorded == current;
        if (!m_scramblerMatchesDownloads)
            qWarning() << "the downloaded pages were scrambled with other numbers than those in use and cannot be read";
        return;
    }
    if (numbersDrawnNow && hasDownloadedFiles()) {
        // Pages are there but their numbers are gone: recorded as unknown,
        // so that no later start takes the new numbers for theirs.
        m_scramblerMatchesDownloads = false;
        m_checkToWrite = QStringLiteral("unknown");
        qWarning() << "new scrambler numbers were drawn over downloaded pages: those pages cannot be read";
        // The numbers' second copy is gone as well: the person's downloads
        // are lost.
        platform::LocalDataLosses::shared().note(QStringLiteral("download records"));
        return;
    }
    m_scramblerMatchesDownloads = true;
    m_checkToWrite = current;
}

std::optional<VEXOAppStatus> VEXOAppGlobalData::loadAppStatus()
{
    const QJsonObject archive = readRecord(kAppStatusArchiveKey, appStatusFile(), QStringLiteral("app status file"),
        VEXOAppStatus::archiveShape());
    if (archive.isEmpty())
        return std::nullopt;
    return VEXOAppStatus::fromArchive(archive);
}

// The numbers come from the status file when both read there, else from
// their second copy; only when neither has them are new ones drawn (and the
// pages downloaded under the old ones can no longer be read). The device id
// follows the same rule.
VEXOAppStatus VEXOAppGlobalData::storedOrNewAppStatus(bool* numbersDrawnNow)
{
    *numbersDrawnNow = false;
    const QJsonObject archive = readRecord(kAppStatusArchiveKey, appStatusFile(), QStringLiteral("app status file"),
        VEXOAppStatus::archiveShape());
    const bool numbersInFile = isScramblerNumber(archive.value(QStringLiteral("encryptHighId")))
        && isScramblerNumber(archive.value(QStringLiteral("encryptLowId")));
    const bool deviceInFile = !VEXORecordArchive::text(archive, QStringLiteral("deviceId")).isEmpty();
    if (!archive.isEmpty() && numbersInFile && deviceInFile)
        return VEXOAppStatus::fromArchive(archive);

    const VEXOAppStatus fresh;
    VEXOAppStatus status = archive.isEmpty() ? fresh : VEXOAppStatus::fromArchive(archive);
    const std::optional<VEXOInstallNumbers> copy = VEXOInstallNumbers::readCopy();
    if (!numbersInFile) {
        const VEXOInstallNumbers& source = copy ? *copy : VEXOInstallNumbers::of(fresh);
        status.setEncryptHighId(source.encryptHighId);
        status.setEncryptLowId(source.encryptLowId);
        *numbersDrawnNow = !copy;
        if (copy)
            qInfo() << "the scrambler numbers were taken from their second copy";
        else if (!archive.isEmpty())
            qWarning() << "the scrambler numbers were lost with the app status: new ones were drawn";
    }
    if (!deviceInFile)
        status.setDeviceId(copy && !copy->deviceId.isEmpty() ? copy->deviceId : fresh.deviceId());
    return status;
}
