/*
 * Implements sign-out, the rule by which a reply gives a login key, and the archive form of
 * VEXOUser. fromArchive clamps the coded integer fields into their known ranges and reads anything
 * outside them as 0. It alone looks at a stored key, which toArchive never writes.
 */
#include "state/VEXOUser.h"

#include "model/VEXORecordArchive.h"
#include "state/VEXOQQLoginRecord.h"

namespace {

// Inclusive at both ends: with 1 to 3, a stored 3 stays 3, while 4 or -1 become 0.
int inRangeOrZero(int value, int low, int high)
{
    return (value >= low && value <= high) ? value : 0;
}

} // namespace

void VEXOUser::logonOut()
{
    // Both parts of the QQ sign-in record: the defaults and the token.
    VEXOQQLoginRecord::remove();
    // The QQ record goes before the in-memory fields. Its secrets are removed later on the
    // DiskWriter, so they may still be on disk when this returns.
    clearLogin();
}

void VEXOUser::clearLogin()
{
    m_nickName = QString();
    m_key.reset();
    m_faceImage = QString();
    m_vipUser = QString();
    m_userName = QString();
    // User type 1, unlike the 0 of a fresh or out-of-range user, marks the signed-out guest.
    m_userType = 1;
    // While this is set, the next save removes the stored key. Only setKey with a key, or
    // clearSignOutPending, lowers it again.
    m_signOutPending = true;
}

std::optional<QString> VEXOUser::loginKeyFromReply(const QJsonValue& key)
{
    // The empty text is refused here, even though an empty stored key counts as signed in.
    if (!key.isString() || key.toString().isEmpty())
        return std::nullopt;
    return key.toString();
}

QJsonObject VEXOUser::toArchive() const
{
    return QJsonObject {
        { QStringLiteral("nickName"), VEXORecordArchive::fromText(m_nickName) },
        { QStringLiteral("userType"), m_userType },
        { QStringLiteral("faceImage"), VEXORecordArchive::fromText(m_faceImage) },
        { QStringLiteral("vipUser"), VEXORecordArchive::fromText(m_vipUser) },
        { QStringLiteral("userId"), VEXORecordArchive::fromText(m_userId) },
        { QStringLiteral("level"), m_level },
        { QStringLiteral("ticket"), m_ticket },
        { QStringLiteral("userName"), VEXORecordArchive::fromText(m_userName) },
        { QStringLiteral("siteName"), VEXORecordArchive::fromText(m_siteName) },
        { QStringLiteral("userCoin"), m_userCoin },
        { QStringLiteral("userViewJumpType"), m_userViewJumpType },
        { QStringLiteral("userViewJumpIsTopupType"), m_userViewJumpIsTopupType },
    };
}

VEXOUser VEXOUser::fromArchive(const QJsonObject& a)
{
    VEXOUser u;
    u.m_nickName = VEXORecordArchive::text(a, QStringLiteral("nickName"));
    const QJsonValue key = a.value(QStringLiteral("key"));
    // Only a text key is taken, the empty one included, so such an archive reads back signed in;
    // any other kind leaves the user signed out.
    if (key.isString())
        u.m_key = key.toString();
    u.m_userType = inRangeOrZero(VEXORecordArchive::integer(a, QStringLiteral("userType")), 1, 3);
    u.m_faceImage = VEXORecordArchive::text(a, QStringLiteral("faceImage"));
    u.m_vipUser = VEXORecordArchive::text(a, QStringLiteral("vipUser"));
    u.m_userId = VEXORecordArchive::text(a, QStringLiteral("userId"));
    u.m_level = VEXORecordArchive::integer(a, QStringLiteral("level"));
    u.m_ticket = VEXORecordArchive::integer(a, QStringLiteral("ticket"));
    u.m_userName = VEXORecordArchive::text(a, QStringLiteral("userName"));
    u.m_siteName = VEXORecordArchive::text(a, QStringLiteral("siteName"));
    u.m_userCoin = VEXORecordArchive::integer(a, QStringLiteral("userCoin"));
    // The jump type allows 0 or 1 and the top-up jump type 0 to 2; anything else reads as 0.
    u.m_userViewJumpType = inRangeOrZero(VEXORecordArchive::integer(a, QStringLiteral("userViewJumpType")), 0, 1);
    u.m_userViewJumpIsTopupType = inRangeOrZero(VEXORecordArchive::integer(a, QStringLiteral("userViewJumpIsTopupType")), 0, 2);
    return u;
}
