/*
 * Stores the QQ sign-in record in two places: the open id and nickname go into the user defaults
 * at once, and the token and expiry go into the secret store through the shared DiskWriter. While
 * a write is queued, its secrets sit in one process-wide slot that load() reads instead of the
 * store. A load right after save() or remove() therefore sees the new values. A request counter
 * lets only the newest write's answer empty that slot.
 */
#include "state/VEXOQQLoginRecord.h"

#include "platform/DiskWriter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QDebug>
#include <QPointer>
#include <QVariantMap>

namespace {

const QString kRecord = QStringLiteral("QQLoginData");
const QString kOpenId = QStringLiteral("QQLoginOpenId");
const QString kNickName = QStringLiteral("QQLoginnickName");
const QString kToken = QStringLiteral("QQLoginAccessTokenkey");
const QString kExpiry = QStringLiteral("QQLoginExpirationDateKey");

// The secret parts as the secret store holds them; none when removed.
struct Secrets {
    // When true, writeSecrets removes both entries instead of writing them.
    bool removed = false;
    QString token;
    QString expiry;
};

// Main thread: the secrets the last save or removal handed to the disk
// writer, until the writer has answered for it.
std::optional<Secrets>& secretsOnTheirWay()
{
    static std::optional<Secrets> secrets;
    return secrets;
}

quint64& secretWritesAsked()
{
    static quint64 asked = 0;
    return asked;
}

bool writeSecrets(const Secrets& secrets)
{
    platform::SecretStore& store = platform::SecretStore::instance();
    if (secrets.removed) {
        // Both entries are always attempted: the first result is taken before the second call, so
        // a failure on the token does not skip the expiry.
        const bool tokenGone = store.remove(kToken);
        return store.remove(kExpiry) && tokenGone;
    }
    const bool tokenKept = store.write(kToken, secrets.token);
    return store.write(kExpiry, secrets.expiry) && tokenKept;
}

void writeSecretsLater(const Secrets& secrets, QObject* context, std::function<void(bool kept)> done)
{
    secretsOnTheirWay() = secrets;
    // Each request gets a number, so its answer can tell whether it is still the newest. After
    // saves numbered 1 and 2, the answer to 1 sees 2 and leaves the slot holding the second save's
    // secrets; only the answer to 2 empties it.
    const quint64 asked = ++secretWritesAsked();
    const bool hasContext = context != nullptr;
    // The QPointer turns null when the context is destroyed, so `done` is skipped for a context
    // that is gone but still runs when no context was given.
    const QPointer<QObject> guard(context);
    platform::DiskWriter::shared().run([secrets] { return writeSecrets(secrets); }, {}, nullptr,
        [asked, hasContext, guard, done = std::move(done)](bool kept) {
            if (!kept)
                qWarning() << "the QQ sign-in record's secrets could not be written";
            // A later save or removal on its way holds what load() gives.
            if (asked == secretWritesAsked())
                secretsOnTheirWay().reset();
            if (done && (!hasContext || guard))
                done(kept);
        });
}

} // namespace

std::optional<VEXOQQLoginRecord> VEXOQQLoginRecord::load()
{
    const QVariant stored = platform::UserDefaults::standard().value(kRecord);
    if (!stored.isValid())
        return std::nullopt;
    const QVariantMap map = stored.toMap();
    VEXOQQLoginRecord record;
    record.openId = map.value(kOpenId).toString();
    record.nickName = map.value(kNickName).toString();
    QString expiryText;
    if (const std::optional<Secrets>& onTheirWay = secretsOnTheirWay()) {
        record.accessToken = onTheirWay->token;
        expiryText = onTheirWay->expiry;
    } else {
        platform::SecretStore& secrets = platform::SecretStore::instance();
        record.accessToken = secrets.read(kToken).value_or(QString());
        expiryText = secrets.read(kExpiry).value_or(QString());
    }
    // An empty or non-numeric expiry text leaves expirationDate invalid. save() writes an invalid
    // date as the empty text, so that case round-trips.
    bool ok = false;
    const qint64 expiry = expiryText.toLongLong(&ok);
    if (ok)
        record.expirationDate = QDateTime::fromSecsSinceEpoch(expiry, Qt::UTC);
    return record;
}

void VEXOQQLoginRecord::save(QObject* context, std::function<void(bool kept)> done) const
{
    // The expiry is stored as seconds since the epoch in decimal text, the form load() parses back
    // as UTC.
    const QString expiry = expirationDate.isValid() ? QString::number(expirationDate.toSecsSinceEpoch()) : QString();
    writeSecretsLater({ false, accessToken, expiry }, context, std::move(done));
    platform::UserDefaults::standard().setValue(kRecord, QVariantMap { { kOpenId, openId }, { kNickName, nickName } });
}

void VEXOQQLoginRecord::remove()
{
    removeDefaults();
    // The defaults go at once; the secrets are queued like a save, with no callback to tell.
    writeSecretsLater({ true, {}, {} }, nullptr, {});
}

void VEXOQQLoginRecord::removeDefaults()
{
    platform::UserDefaults::standard().remove(kRecord);
}

void VEXOQQLoginRecord::removeSecrets()
{
    // Removes at once on the calling thread. Unlike remove(), it goes neither through the
    // DiskWriter nor through the slot load() reads.
    platform::SecretStore& secrets = platform::SecretStore::instance();
    secrets.remove(kToken);
    secrets.remove(kExpiry);
}
