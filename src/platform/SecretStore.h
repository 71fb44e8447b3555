#pragma once

#include <QMutex>
#include <QString>

#include <optional>

namespace platform {

// Secure storage for secrets such as the login key. The backend is chosen
// once per process, at first use: the system keychain (Secret Service
// through QtKeychain, service "Inkfox") when it answers a probe within a
// short time, otherwise a private JSON file readable only by the user
// (mode 0600) in the support-data folder. INKFOX_SECRET_BACKEND=file forces
// the file. The file path is resolved at each call, so it follows
// INKFOX_HOME. Secrets and their keys are never logged.
//
// Synchronous: a keychain call waits in a local event loop (user input
// excluded) with a time-out. Thread-safe.
class SecretStore {
public:
    enum class Backend { Keychain, File };

    static SecretStore& instance();

    SecretStore() = default;
    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;

    // Stores `secret` (the empty text included) under `key`.
    bool write(const QString& key, const QString& secret);
    // None when nothing is stored under `key` or the store cannot be read.
    std::optional<QString> read(const QString& key);
    // True when nothing is stored under `key` afterwards.
    bool remove(const QString& key);

    Backend backend();

    // The private file of the current support-data folder.
    static QString filePath();

private:
    Backend backendLocked();

    QMutex m_mutex;
    std::optional<Backend> m_backend;
};

} // namespace platform
