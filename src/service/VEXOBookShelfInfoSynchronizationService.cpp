/*
 * Describes the shelf sync request to the base web service: its fixed path, one Base64 "data"
 * item, and a parse step that keeps the reply object.
 */
#include "service/VEXOBookShelfInfoSynchronizationService.h"

QString VEXOBookShelfInfoSynchronizationService::path() const
{
    return QStringLiteral("ios/pad/fav.php");
}

QVariantMap VEXOBookShelfInfoSynchronizationService::parameter() const
{
    // Base64 output is plain ASCII, so reading it as Latin-1 keeps every character.
    return { { QStringLiteral("data"), QString::fromLatin1(m_comicIdsDate.toUtf8().toBase64()) } };
}

void VEXOBookShelfInfoSynchronizationService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
    expectObjectReply(m_data);
}
