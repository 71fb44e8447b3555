#include "service/VEXOTicket_logService.h"

#include "model/VEXOReplyValue.h"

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
    // A refusal (code not 1) carries its message; an accepted answer brings
    // its records as a list.
    const bool accepted = m_data && VEXOReplyValue::integer(*m_data, QStringLiteral("code")) == 1;
    if (!m_data || !m_data->contains(QStringLiteral("code")))
        markReplyUnusable();
    else if (accepted)
        expectObjectReply(m_data, QStringLiteral("data"));
}
