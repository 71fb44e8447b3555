#include "service/VEXOTicket_logService.h"

QString VEXOTicket_logService::path() const
{
    return QStringLiteral("android/phone/ticket_log.php");
}

QVariantMap VEXOTicket_logService::parameter() const
{
    return {
        { QStringLiteral("page"), m_ticketpage },
        { QStringLiteral("type"), m_ticketType },
    };
}

void VEXOTicket_logService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
}
