#include "platform/SecretStore.h"

#include "platform/DamagedFile.h"
#include "platform/DiskWriter.h"
#include "platform/JsonSalvage.h"
#include "platform/KeychainCall.h"
#include "platform/OwnModule.h"
#include "platform/StandardFolders.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMutexLocker>

#include <cerrno>

#include <sys/stat.h>


namespace platform {

namespace {

const QString kServiceName = QStringLiteral("Inkfox");

// Only text entries are secrets; anything else in the file is dropped.
QJsonObject textEntries(const QJsonObject& object)
{
    QJsonObject secrets;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it->isString())
            secrets.insert(it.key(), *it);
    }
    return secrets;
}

// What a damaged secret file is kept aside as: its shape (the entries that
// still read, each value replaced by its kind and size) and its length, for
// finding out what damaged it. No secret, not even a cut one, is kept.
QJsonValue shapeOf(const QJsonValue& value)
{
    if (value.isObject()) {
        QJsonObject shape;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            shape.insert(it.key(), shapeOf(*it));
        return shape;
    }
    if (value.isArray()) {
        QJsonArray shape;
        for (const QJsonValue& item : value.toArray())
            shape.append(shapeOf(item));
        return shape;
    }
    if (value.isString())
        return QStringLiteral("text of %1 characters (wiped)").arg(value.toString().size());
    if (value.isDouble())
        return QStringLiteral("number (wiped)");
    if (value.isBool())
        return QStringLiteral("true or false (wiped)");
    return QStringLiteral("null");
}

// `wellFormed`: the document read as a JSON object (of the wrong shape).
QByteArray damagedShape(const QByteArray& bytes, bool wellFormed, const QJsonDocument& document)
{
    QJsonObject shape;
    shape.insert(QStringLiteral("bytes"), double(bytes.size()));
    shape.insert(QStringLiteral("readAsJson"), wellFormed);
    if (wellFormed)
        shape.insert(QStringLiteral("entries"), shapeOf(document.object()));
    else
        shape.insert(QStringLiteral("entriesBeforeTheDamage"), shapeOf(salvageJsonObject(bytes)));
    return QJsonDocument(shape).toJson(QJsonDocument::Indented);
}

// ---- system keychain ------------------------------------------------------

#ifdef INKFOX_HAVE_QTKEYCHAIN

// The keychain library's one call, loaded at the first keychain use; null
// when it cannot be loaded (the secrets then go to the private file).
RunKeychainOperation keychainLibrary()
{
    static const RunKeychainOperation run = [] {
        const auto found = reinterpret_cast<RunKeychainOperation>(
            resolveInOwnModule(QStringLiteral("libinkfox_keychain.so"), kRunKeychainOperationSymbol));
        if (!found)
            qWarning("SecretStore: the keychain library could not be loaded");
        return found;
    }();
    return run;
}

KeychainAnswer runKeychain(KeychainOperation operation, const QString& key, int timeoutMs,
    const QString& secret = {})
{
    KeychainAnswer answer;
    if (const RunKeychainOperation run = keychainLibrary())
        run(operation, kServiceName, key, secret, timeoutMs, &answer);
    return answer;
}

bool keychainAnswers()
{
    if (!QCoreApplication::instance() || !keychainLibrary())
        return false;
    const KeychainAnswer probe = runKeychain(KeychainOperation::Read,
        SecretStore::keychainEntryName(QStringLiteral("inkfox.probe")), SecretStore::probeTimeoutMs);
    return probe.status == KeychainAnswer::Status::Done || probe.status == KeychainAnswer::Status::NotFound;
}

void logKeychainFailure(const char* what, const KeychainAnswer& answer)
{
    if (answer.status == KeychainAnswer::Status::NoAnswer)
        qWarning() << "SecretStore: the keychain did not answer a" << what << "within"
                   << SecretStore::callTimeoutMs << "ms";
    else
        qWarning() << "SecretStore: the keychain refused a" << what << "- error" << answer.error;
}

#endif

} // namespace

SecretStore& SecretStore::instance()
{
    static SecretStore store;
    return store;
}

QString SecretStore::filePath()
{
    return folderPath(Folder::ApplicationSupport) + QStringLiteral("/secrets.json");
}

QString SecretStore::keychainEntryName(const QString& key)
{
    return key + QStringLiteral(" @ ") + folderPath(Folder::ApplicationSupport);
}

SecretStore::Backend SecretStore::backend()
{
    QMutexLocker lock(&m_mutex);
    return backendLocked();
}

SecretStore::Backend SecretStore::backendLocked()
{
    if (m_backend)
        return *m_backend;
    Backend chosen = Backend::File;
    const bool forcedFile = qEnvironmentVariable("INKFOX_SECRET_BACKEND") == QLatin1String("file");
#ifdef INKFOX_HAVE_QTKEYCHAIN
    if (!forcedFile && keychainAnswers())
        chosen = Backend::Keychain;
#endif
    m_backend = chosen;
    if (chosen == Backend::Keychain)
        qInfo() << "SecretStore: secrets are kept in the system keychain";
    else
        qInfo() << "SecretStore: secrets are kept in a private file in the support folder"
                << (forcedFile ? "(forced)" : "(no keychain answered)");
    return chosen;
}

// ---- private file ---------------------------------------------------------

SecretStore::FileStamp SecretStore::stampOf(const QString& path)
{
    FileStamp stamp;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        stamp.unreadable = errno != ENOENT;
        return stamp;
    }
    stamp.exists = true;
    stamp.isFile = S_ISREG(info.st_mode);
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

QJsonObject SecretStore::loadFileLocked(const QString& path, bool* ok)
{
    *ok = true;
    const FileStamp stamp = stampOf(path);
    if (path == m_cachedPath && stamp == m_cachedStamp)
        return m_cachedSecrets;
    m_cachedPath.clear();
    if (stamp.unreadable) {
        qWarning().noquote() << "SecretStore: cannot read the secret file" << path;
        *ok = false;
        return {};
    }
    if (stamp.exists && !stamp.isFile) {
        // A folder where the file belongs: nothing reads of it and every
        // write would fail on it. It goes aside and the file starts anew.
        if (keepDamagedFileAside(path, QStringLiteral("secret file")).isEmpty())
            *ok = false;
        return {};
    }
    if (!stamp.exists) {
        m_cachedPath = path;
        m_cachedStamp = stamp;
        m_cachedSecrets = {};
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "SecretStore: cannot read the secret file" << path;
        *ok = false;
        return {};
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QJsonObject secrets;
    const bool wellFormed = error.error == QJsonParseError::NoError && document.isObject();
    if (wellFormed && textEntries(document.object()).size() == document.object().size()) {
        secrets = textEntries(document.object());
    } else {
        // Set aside in its shape only (never overwritten in place); the
        // secrets that still read stay in use.
        qWarning().noquote() << "SecretStore: damaged secret file" << path;
        if (replaceDamagedFileAside(path, QStringLiteral("secret file"), damagedShape(bytes, wellFormed, document))
                .isEmpty()) {
            *ok = false;
            return {};
        }
        // A file of the wrong shape (entries that are not texts) keeps its
        // text entries.
        secrets = textEntries(wellFormed ? document.object() : salvageJsonObject(bytes));
        qWarning().noquote() << "SecretStore:" << secrets.size() << "entries of the damaged secret file still read";
        if (!secrets.isEmpty() && this == &instance()) {
            // Written whole off this thread (the write syncs), unless a
            // change writes the file first: meanwhile the entries that
            // still read are served from here.
            DiskWriter::shared().run([this, path] {
                QMutexLocker lock(&m_mutex);
                if (m_cachedPath != path || stampOf(path).exists)
                    return true;
                return saveFileLocked(path, m_cachedSecrets);
            });
        } else if (!secrets.isEmpty() && !saveFileLocked(path, secrets)) {
            *ok = false;
            return {};
        }
    }
    m_cachedPath = path;
    m_cachedStamp = stampOf(path);
    m_cachedSecrets = secrets;
    return secrets;
}

bool SecretStore::saveFileLocked(const QString& path, const QJsonObject& secrets)
{
    m_cachedPath.clear();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The new file is made readable by the user alone before a byte of it
    // is written; an old file with a wider mode is replaced by it.
    const QByteArray bytes = QJsonDocument(secrets).toJson(QJsonDocument::Compact);
    if (!writeWholeFile(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qWarning().noquote() << "SecretStore: cannot write the secret file" << path;
        return false;
    }
    m_cachedPath = path;
    m_cachedStamp = stampOf(path);
    m_cachedSecrets = secrets;
    return true;
}

// ---- operations -----------------------------------------------------------

bool SecretStore::write(const QString& key, const QString& secret)
{
    QMutexLocker lock(&m_mutex);
#ifdef INKFOX_HAVE_QTKEYCHAIN
    if (backendLocked() == Backend::Keychain) {
        const KeychainAnswer answer = runKeychain(KeychainOperation::Write, keychainEntryName(key), callTimeoutMs,
            secret);
        if (answer.status == KeychainAnswer::Status::Done)
            return true;
        logKeychainFailure("write", answer);
        return false;
    }
#else
    backendLocked();
#endif
    const QString path = filePath();
    bool ok = false;
    QJsonObject secrets = loadFileLocked(path, &ok);
    if (!ok)
        return false; // never replace a file we could not read
    // What the file holds already needs no write (nor room for one).
    const auto held = secrets.constFind(key);
    if (held != secrets.constEnd() && held->toString() == secret && stampOf(path).exists)
        return true;
    secrets.insert(key, secret);
    return saveFileLocked(path, secrets);
}

SecretStore::Lookup SecretStore::lookUp(const QString& key)
{
    using Status = Lookup::Status;
    QMutexLocker lock(&m_mutex);
#ifdef INKFOX_HAVE_QTKEYCHAIN
    if (backendLocked() == Backend::Keychain) {
        const KeychainAnswer answer = runKeychain(KeychainOperation::Read, keychainEntryName(key), callTimeoutMs);
        if (answer.status == KeychainAnswer::Status::Done)
            return { Status::Found, answer.secret };
        if (answer.status == KeychainAnswer::Status::NotFound)
            return { Status::Missing, {} };
        logKeychainFailure("read", answer);
        return { Status::Failed, {} };
    }
#else
    backendLocked();
#endif
    bool ok = false;
    const QJsonObject secrets = loadFileLocked(filePath(), &ok);
    if (!ok)
        return { Status::Failed, {} };
    const auto it = secrets.constFind(key);
    if (it == secrets.constEnd())
        return { Status::Missing, {} };
    return { Status::Found, it->toString() };
}

std::optional<QString> SecretStore::read(const QString& key)
{
    const Lookup found = lookUp(key);
    if (!found.found())
        return std::nullopt;
    return found.secret;
}

bool SecretStore::remove(const QString& key)
{
    QMutexLocker lock(&m_mutex);
#ifdef INKFOX_HAVE_QTKEYCHAIN
    if (backendLocked() == Backend::Keychain) {
        const KeychainAnswer answer = runKeychain(KeychainOperation::Remove, keychainEntryName(key), callTimeoutMs);
        if (answer.status == KeychainAnswer::Status::Done || answer.status == KeychainAnswer::Status::NotFound)
            return true;
        logKeychainFailure("removal", answer);
        return false;
    }
#else
    backendLocked();
#endif
    const QString path = filePath();
    bool ok = false;
    QJsonObject secrets = loadFileLocked(path, &ok);
    if (!ok)
        return false;
    if (!secrets.contains(key))
        return true;
    secrets.remove(key);
    // A secret that must go never stays for want of room: the file is
    // removed (which frees room) when it held nothing else, and also when it
    // cannot be written again without the secret (a full disk); the other
    // secrets go with it then, which costs their owners a new sign-in only.
    if (!secrets.isEmpty() && saveFileLocked(path, secrets))
        return true;
    m_cachedPath.clear();
    if (!QFile::remove(path) && stampOf(path).exists) {
        qWarning().noquote() << "SecretStore: cannot remove the secret file" << path;
        return false;
    }
    if (!secrets.isEmpty())
        qWarning().noquote() << "SecretStore: no room to write the secret file again: it was removed with"
                             << secrets.size() << "other secrets";
    return true;
}

} // namespace platform
