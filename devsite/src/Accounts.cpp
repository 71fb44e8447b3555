/*
 * Keeps site accounts and login sessions in the site's SQL store. Every account read goes through
 * readUser, which selects a fixed column list with a caller's WHERE clause and, as a side effect,
 * lowers a lapsed member to former member in both the returned row and the table. Passwords are
 * stored as a 16-byte random salt plus a salted SHA-256 chain, which checkPassword recomputes
 * before rereading the user by id. signIn pairs newSession, which inserts a random hex key into
 * sessions, with userJson, the user object the sign-in replies carry.
 */
#include "Accounts.h"

#include "Envelope.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace devsite {

namespace {
// The trailing space lets callers append a WHERE clause directly, and this column order fixes the
// indexes readUser reads, 0 for id through 9 for vip_until.
const QString kUserColumns = QStringLiteral(
    "SELECT id, username, nickname, site, group_user, level, vip_level, coin, ticket, vip_until FROM users ");
}

// Only the first matching row is used; none when the query fails or matches nothing.
std::optional<UserRow> Accounts::readUser(const QString& where, const QVariantList& values) const
{
    QSqlQuery q = m_ctx.store.run(kUserColumns + where, values);
    if (!q.isActive() || !q.next())
        return std::nullopt;
    UserRow u;
    u.id = q.value(0).toLongLong();
    u.username = q.value(1).toString();
    u.nickname = q.value(2).toString();
    u.site = q.value(3).toString();
    u.groupUser = q.value(4).toString();
    u.level = q.value(5).toInt();
    u.vipLevel = q.value(6).toInt();
    u.coin = q.value(7).toInt();
    u.ticket = q.value(8).toInt();
    u.vipUntil = q.value(9).toLongLong();
    refreshMembership(u);
    return u;
}

void Accounts::refreshMembership(UserRow& user) const
{
    // Only group "1" with a nonzero end time already in the past is changed; vipUntil 0 means no
    // end time, so such a member keeps group "1" here.
    if (user.groupUser == QLatin1String("1") && user.vipUntil > 0 && user.vipUntil < m_ctx.now()) {
        user.groupUser = QStringLiteral("2");
        m_ctx.store.exec(QStringLiteral("UPDATE users SET group_user = '2' WHERE id = ?"), {user.id});
    }
}

std::optional<UserRow> Accounts::user(qint64 id) const
{
    return readUser(QStringLiteral("WHERE id = ?"), {id});
}

std::optional<UserRow> Accounts::userByName(const QString& username) const
{
    return readUser(QStringLiteral("WHERE username = ?"), {username});
}

std::optional<UserRow> Accounts::userForKey(const QString& key) const
{
    if (key.isEmpty())
        return std::nullopt;
    // An unknown key gives an invalid QVariant and no user; the session's created time is not
    // checked here.
    const QVariant id = m_ctx.store.scalar(QStringLiteral("SELECT user_id FROM sessions WHERE key = ?"), {key});
    if (!id.isValid())
        return std::nullopt;
    return user(id.toLongLong());
}

std::optional<UserRow> Accounts::checkPassword(const QString& username, const QString& password) const
{
    QSqlQuery q = m_ctx.store.run(QStringLiteral("SELECT id, salt, pw_hash FROM users WHERE username = ?"),
                                  {username});
    if (!q.isActive() || !q.next())
        return std::nullopt;
    const QByteArray salt = q.value(1).toByteArray();
    const QByteArray stored = q.value(2).toByteArray();
    // An account stored with an empty hash, which createUser writes for an empty password, can
    // never pass this check.
    if (salt.isEmpty() || stored.isEmpty() || hashPassword(salt, password) != stored)
        return std::nullopt;
    return user(q.value(0).toLongLong());
}

QString Accounts::newSession(qint64 userId) const
{
    // 16 random bytes, returned as 32 hex characters.
    const QString key = randomToken(16);
    m_ctx.store.exec(QStringLiteral("INSERT INTO sessions(key, user_id, created) VALUES(?, ?, ?)"),
                     {key, userId, m_ctx.now()});
    return key;
}

qint64 Accounts::createUser(const QString& username, const QString& password, const QString& nickname,
                            const QString& site, const QString& mobile) const
{
    const QByteArray salt = newSalt();
    const QByteArray hash = password.isEmpty() ? QByteArray() : hashPassword(salt, password);
    QSqlQuery q = m_ctx.store.run(
        QStringLiteral("INSERT INTO users(username, salt, pw_hash, nickname, site, group_user, level, vip_level, "
                       "coin, ticket, vip_until, mobile, created) VALUES(?, ?, ?, ?, ?, '0', 1, 0, 0, 0, 0, ?, ?)"),
        {username, salt, hash, nickname, site, mobile, m_ctx.now()});
    // Callers treat any id of 0 or below as a failed registration.
    if (!q.isActive())
        return 0;
    return q.lastInsertId().toLongLong();
}

QJsonObject Accounts::userJson(const UserRow& u) const
{
    return QJsonObject{
        {QStringLiteral("site"), u.site},
        {QStringLiteral("nickname"), u.nickname},
        {QStringLiteral("user_id"), idText(u.id)},
        {QStringLiteral("username"), u.username},
        {QStringLiteral("group_user"), u.groupUser},
        {QStringLiteral("face"), m_ctx.url(QStringLiteral("img/face/%1.png").arg(u.id))},
        {QStringLiteral("coin"), u.coin},
        {QStringLiteral("level"), u.level},
        {QStringLiteral("vip_level"), u.vipLevel},
        {QStringLiteral("ticket"), u.ticket},
    };
}

QJsonObject Accounts::signIn(qint64 userId) const
{
    const auto u = user(userId);
    // An unknown id yields an empty object, so the sign-in reply then carries neither key nor
    // user.
    if (!u)
        return {};
    return QJsonObject{{QStringLiteral("key"), newSession(userId)}, {QStringLiteral("user"), userJson(*u)}};
}

QByteArray Accounts::newSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    // Four 32-bit words fill exactly the 16 bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
    return salt;
}

QByteArray Accounts::hashPassword(const QByteArray& salt, const QString& password)
{
    // Starts from salt plus the UTF-8 password, then hashes salt plus the previous digest 500
    // times; the result is 32 bytes and is the same for the same salt and password.
    QByteArray digest = salt + password.toUtf8();
    for (int i = 0; i < 500; ++i)
        digest = QCryptographicHash::hash(salt + digest, QCryptographicHash::Sha256);
    return digest;
}

QString Accounts::randomToken(int bytes)
{
    // Rounds up to whole 32-bit words for fillRange and keeps the first `bytes`; for bytes 5 it
    // fills 8, keeps 5 and returns 10 hex characters.
    QByteArray raw(((bytes + 3) / 4) * 4, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), raw.size() / 4);
    return QString::fromLatin1(raw.left(bytes).toHex());
}

} // namespace devsite
