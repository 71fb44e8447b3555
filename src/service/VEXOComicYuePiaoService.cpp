/*
 * Builds the monthly ticket request and keeps the parsed reply.
 */
#include "service/VEXOComicYuePiaoService.h"

QString VEXOComicYuePiaoService::path() const
{
    return QStringLiteral("ios/pad/ticket.php");
}

QVariantMap VEXOComicYuePiaoService::parameter() const
{
    QVariantMap parameters {
        { QStringLiteral("act"), m_act },
        { QStringLiteral("comic_id"), m_comic_id },
        { QStringLiteral("ticket_num"), m_ticket_num },
    };
    // An empty message leaves the field out; otherwise "hi" becomes its UTF-8 bytes and then the
    // Base64 text "aGk=".
    if (!m_ticket_content.isEmpty())
        parameters.insert(QStringLiteral("ticket_content"),
            QString::fromLatin1(m_ticket_content.toUtf8().toBase64()));
    return parameters;
}

void VEXOComicYuePiaoService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
}
