#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <optional>

namespace platform {

// Secure storage for secrets such as the login key. The backend is chosen
// once per process, at first use: the system keychain (Secret Service
// through QtKeychain, service "Inkfox") when it answers a probe within a
// short time, otherwise a private JSON file readable only by the user
// (mode 0600) in the support-data folder. INKFOX_SECRET_BACKEND=file forces
// the file. Both follow the data root (INKFOX_HOME): the file lies in its
// support-data folder and each keychain entry carries that folder in its
// name, so two data roots never share a secret. Secrets and their keys are
// never logged.
//
// A damaged file is kept aside (".broken-<time>") and what still reads of it
// is kept; the parsed file is held in memory until it changes on disk.
//
// Synchronous: a keychain call waits in a local event loop (user input
// excluded) for at most callTimeoutMs; a call that did not end in time
// counts as failed. Thread-safe.
class SecretStore {
public:
    enum class Backend { Keychain, File };

    // What a look-up found: the secret, nothing (the store answered that it
    // holds none), or no answer (the store could not be read: a locked or
    // silent keychain, an unreadable file). Callers must not treat a failed
    // look-up as "nothing stored".
    struct Lookup {
        enum class Status { Found, Missing, Failed };
        Status status = Status::Missing;
        QString secret;
        bool found() const { return status == Status::Found; }
        bool failed() const { return status == Status::Failed; }
    };

    static SecretStore& instance();

    SecretStore() = default;
    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;

    // Stores `secret` (the empty text included) under `key`.
    bool write(const QString& key, const QString& secret);
    Lookup lookUp(const QString& key);
    // The secret, or none when nothing is stored or the store cannot be read.
    std::optional<QString> read(const QString& key);
    // True when nothing is stored under `key` afterwards. Needs no free room:
    // with the private file, a secret that cannot be taken out of it (a full
    // disk) goes with the whole file and every other secret in it.
    bool remove(const QString& key);

    Backend backend();

    // The private file of the current support-data folder.
    static QString filePath();
    // The name of the keychain entry that holds `key` for the current data
    // root.
    static QString keychainEntryName(const QString& key);

    // The longest a keychain call may hold its caller, and the longest the
    // first-use probe waits for the keychain to answer.
    static constexpr int callTimeoutMs = 2000;
    static constexpr int probeTimeoutMs = 1000;

private:
    Backend backendLocked();

    // The parsed secret file; `ok` is false when it could not be read.
    QJsonObject loadFileLocked(const QString& path, bool* ok);
    bool saveFileLocked(const QString& path, const QJsonObject& secrets);

    struct FileStamp {
        bool exists = false;
        // The path could not be looked at (other than its not being there):
        // the file may be there, unreadable.
        bool unreadable = false;
        // A plain file (not a folder or anything else standing in its place).
        bool isFile = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& path);

    QMutex m_mutex;
    std::optional<Backend> m_backend;
    // The last file read or written, while its stamp is unchanged.
    QString m_cachedPath;
    FileStamp m_cachedStamp;
    QJsonObject m_cachedSecrets;
};

} // namespace platform
