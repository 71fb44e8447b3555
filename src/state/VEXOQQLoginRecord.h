#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The QQ sign-in record "QQLoginData" that a QQ sign-in writes and the
// start-up sign-in reads the nickname from. The open id and the nickname
// are a dictionary in the user defaults ("QQLoginOpenId",
// "QQLoginnickName"); the access token and its expiry are secrets, kept in
// the secret store under "QQLoginAccessTokenkey" and
// "QQLoginExpirationDateKey". Main thread, but for removeSecrets().
struct VEXOQQLoginRecord {
    QString openId;
    QString nickName;
    QString accessToken;
    QDateTime expirationDate;

    // The stored record; none without the user-defaults dictionary. The
    // secret parts are empty when the secret store holds none.
    static std::optional<VEXOQQLoginRecord> load();
    // Writes both parts; false when either could not be written.
    bool save() const;
    // Removes both parts.
    static void remove();
    // The parts one at a time: the secrets may go on any thread (the secret
    // store is thread-safe), the user-defaults dictionary on the main thread.
    static void removeSecrets();
    static void removeDefaults();
};
