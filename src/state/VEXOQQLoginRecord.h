#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The QQ sign-in record "QQLoginData" that a QQ sign-in writes and the
// start-up sign-in reads the nickname from. The open id and the nickname
// are a dictionary in the user defaults ("QQLoginOpenId",
// "QQLoginnickName"); the access token and its expiry are secrets, kept in
// the secret store under "QQLoginAccessTokenkey" and
// "QQLoginExpirationDateKey". Main thread, but for removeSecrets().
//
// The secrets are written and removed off the main thread, on the shared
// DiskWriter in order with the user's saves (the secret file syncs): until
// that is done, load() gives them as the last save or removal left them.
struct VEXOQQLoginRecord {
    QString openId;
    QString nickName;
    QString accessToken;
    QDateTime expirationDate;

    // The stored record; none without the user-defaults dictionary. The
    // secret parts are empty when the secret store holds none.
    static std::optional<VEXOQQLoginRecord> load();
    // Writes both parts: the dictionary at once, the secrets on the
    // DiskWriter. `done`, when given, is told on the main thread whether
    // the secrets were kept, unless `context` (when given) is gone by then;
    // when they were not, load() gives what the secret store holds.
    void save(QObject* context = nullptr, std::function<void(bool kept)> done = {}) const;
    // Removes both parts (the secrets on the DiskWriter, as save()).
    static void remove();
    // The parts one at a time: the secrets may go on any thread (the secret
    // store is thread-safe) and are removed there at once, the user-defaults
    // dictionary on the main thread.
    static void removeSecrets();
    static void removeDefaults();
};
