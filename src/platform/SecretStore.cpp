#include "platform/SecretStore.h"

#include "platform/StandardFolders.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTimer>

#ifdef INKFOX_HAVE_QTKEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace platform {

namespace {

const QString kServiceName = QStringLiteral("Inkfox");

// ---- private file ---------------------------------------------------------

QJsonObject loadSecretFile(const QString& path, bool* ok)
{
    *ok = true;
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "SecretStore: cannot read the secret file" << path;
        *ok = false;
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        // Unreadable: treated as empty, and replaced on the next write.
        qWarning().noquote() << "SecretStore: damaged secret file" << path;
        return {};
    }
    return document.object();
}

bool saveSecretFile(const QString& path, const QJsonObject& secrets)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The new file is made readable by the user alone before a byte of it
    // is written; an old file with a wider mode is replaced by it.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qWarning().noquote() << "SecretStore: cannot write the secret file" << path;
        file.cancelWriting();
        return false;
    }
    const QByteArray bytes = QJsonDocument(secrets).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning().noquote() << "SecretStore: cannot write the secret file" << path;
        file.cancelWriting();
        return false;
    }
    return true;
}

// ---- system keychain ------------------------------------------------------

#ifdef INKFOX_HAVE_QTKEYCHAIN

constexpr int kProbeTimeoutMs = 1500;
constexpr int kCallTimeoutMs = 15000;

struct JobResult {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Runs `job` to its end in a local event loop, or gives up after
// `timeoutMs`. The job deletes itself when it finishes, also after a
// time-out.
JobResult runJob(QKeychain::Job* job, const QString& key, int timeoutMs)
{
    JobResult result;
    QEventLoop loop;
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&result, &loop](QKeychain::Job* done) {
        result.finished = true;
        result.error = done->error();
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            result.text = reader->textData();
        loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    job->start();
    if (!result.finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

bool keychainAnswers()
{
    if (!QCoreApplication::instance())
        return false;
    const JobResult probe = runJob(new QKeychain::ReadPasswordJob(kServiceName),
        QStringLiteral("inkfox.probe"), kProbeTimeoutMs);
    return probe.finished
        && (probe.error == QKeychain::NoError || probe.error == QKeychain::EntryNotFound);
}

void logKeychainFailure(const char* what, const JobResult& result)
{
    if (!result.finished)
        qWarning() << "SecretStore: the keychain did not answer a" << what;
    else
        qWarning() << "SecretStore: the keychain refused a" << what << "- error" << int(result.error);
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

bool SecretStore::write(const QString& key, const QString& secret)
{
    QMutexLocker lock(&m_mutex);
#ifdef INKFOX_HAVE_QTKEYCHAIN
    if (backendLocked() == Backend::Keychain) {
        auto* job = new QKeychain::WritePasswordJob(kServiceName);
        job->setTextData(secret);
        const JobResult result = runJob(job, key, kCallTimeoutMs);
        if (result.finished && result.error == QKeychain::NoError)
            return true;
        logKeychainFailure("write", result);
        return false;
    }
#else
    backendLocked();
#endif
    const QString path = filePath();
    bool ok = false;
    QJsonObject secrets = loadSecretFile(path, &ok);
    if (!ok)
        return false; // never replace a file we could not read
    secrets.insert(key, secret);
    return saveSecretFile(path, secrets);
}

std::optional<QString> SecretStore::read(const QString& key)
{
    QMutexLocker lock(&m_mutex);
#ifdef INKFOX_HAVE_QTKEYCHAIN
    if (backendLocked() == Backend::Keychain) {
        const JobResult result = runJob(new QKeychain::ReadPasswordJob(kServiceName), key,
            kCallTimeoutMs);
        if (result.finished && result.error == QKeychain::NoError)
            return result.text;
        if (!result.finished || result.error != QKeychain::EntryNotFound)
            logKeychainFailure("read", result);
        return std::nullopt;
    }
#else
    backendLocked();
#endif
    bool ok = false;
    const QJsonObject secrets = loadSecretFile(filePath(), &ok);
    const auto it = secrets.constFind(key);
    if (it == secrets.constEnd() || !it->isString())
        return std::nullopt;
    return it->toString();
}

bool SecretStore::remove(const QString& key)
{
    QMutexLocker lock(&m_mutex);
#ifdef INKFOX_HAVE_QTKEYCHAIN
    if (backendLocked() == Backend::Keychain) {
        const JobResult result = runJob(new QKeychain::DeletePasswordJob(kServiceName), key,
            kCallTimeoutMs);
        if (result.finished
            && (result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound))
            return true;
        logKeychainFailure("removal", result);
        return false;
    }
#else
    backendLocked();
#endif
    const QString path = filePath();
    bool ok = false;
    QJsonObject secrets = loadSecretFile(path, &ok);
    if (!ok)
        return false;
    if (!secrets.contains(key))
        return true;
    secrets.remove(key);
    return saveSecretFile(path, secrets);
}

} // namespace platform
