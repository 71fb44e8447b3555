/*
 * Fills a VEXOSignInResult from either reply form through the VEXOReplyValue readers. The user
 * object is kept only when the reply really holds an object there.
 */
#include "service/VEXOSignInResult.h"

#include "model/VEXOReplyValue.h"

namespace {

std::optional<QJsonObject> objectOrNone(const QJsonValue& value)
{
    if (value.isObject())
        return value.toObject();
    // A missing user, or one of another kind, gives none rather than an empty object.
    return std::nullopt;
}

} // namespace

void VEXOSignInResult::readOlderForm(const QJsonObject& reply)
{
    code = VEXOReplyValue::integer(reply, QStringLiteral("code"));
    message = VEXOReplyValue::text(reply, QStringLiteral("message"));
    key = VEXOReplyValue::text(reply, QStringLiteral("key"));
    // The older form overwrites all four fields on every read, even for a refusal.
    data = objectOrNone(reply.value(QStringLiteral("user")));
}

void VEXOSignInResult::readNewerForm(const QJsonObject& reply, bool whateverCode)
{
    const QJsonObject envelope = VEXOReplyValue::object(reply, QStringLiteral("data"));
    code = VEXOReplyValue::integer(envelope, QStringLiteral("stateCode"));
    message = VEXOReplyValue::text(envelope, QStringLiteral("message"));
    // Returning here leaves key and data as an earlier read set them, so a refused reply does not
    // erase them from this result.
    if (code != 1 && !whateverCode)
        return;
    const QJsonObject returnData = VEXOReplyValue::object(envelope, QStringLiteral("returnData"));
    key = VEXOReplyValue::text(returnData, QStringLiteral("key"));
    data = objectOrNone(returnData.value(QStringLiteral("user")));
}
