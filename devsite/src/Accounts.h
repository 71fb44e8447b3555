#pragma once

#include "SiteContext.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace devsite {

struct UserRow {
    qint64 id = 0;
    QString username;
    QString nickname;
    QString site;
    QString groupUser; // "0" none, "1" member, "2" former member
    int level = 0;
    int vipLevel = 0;
    int coin = 0;
    int ticket = 0;
    qint64 vipUntil = 0;
};

// Site accounts, sessions (login keys) and outside identities.
class Accounts {
public:
    explicit Accounts(SiteContext& ctx) : m_ctx(ctx) {}

    std::optional<UserRow> user(qint64 id) const;
    std::optional<UserRow> userByName(const QString& username) const;
    // The account a login key belongs to; none for a missing or unknown key.
    std::optional<UserRow> userForKey(const QString& key) const;
    std::optional<UserRow> checkPassword(const QString& username, const QString& password) const;

    QString newSession(qint64 userId) const;
    qint64 createUser(const QString& username, const QString& password, const QString& nickname,
                      const QString& site, const QString& mobile = {}) const;

    // The user object of sign-in replies.
    QJsonObject userJson(const UserRow& user) const;
    // "returnData" of a sign-in: {"key", "user"} with a new session.
    QJsonObject signIn(qint64 userId) const;

    static QByteArray newSalt();
    static QByteArray hashPassword(const QByteArray& salt, const QString& password);
    static QString randomToken(int bytes);

private:
    // A member whose membership ran out becomes a former member.
    void refreshMembership(UserRow& user) const;
    std::optional<UserRow> readUser(const QString& where, const QVariantList& values) const;

    SiteContext& m_ctx;
};

} // namespace devsite
