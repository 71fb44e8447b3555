#pragma once

#include "service/VEXOHttpBaseWebService.h"

// One page of the signed-in user's monthly-ticket history:
// "android/phone/ticket_log.php", GET, "page" (from 1) and "type"
// (VEXOTicketLogType). No page size is sent: the site answers 30 a page.
// `data` is the reply object ("code", "message", "data": the records);
// none when the reply is not a JSON object.
// The kind of ticket records asked for: those the user cast, those he
// received.
enum VEXOTicketLogType { VEXOTicketLogCast = 1, VEXOTicketLogReceived = 2 };

class VEXOTicket_logService : public VEXOHttpBaseWebService {
public:
    int ticketType() const { return m_ticketType; }
    void setTicketType(int type) { m_ticketType = type; }
    int ticketpage() const { return m_ticketpage; }
    void setTicketpage(int page) { m_ticketpage = page; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    int m_ticketType = VEXOTicketLogReceived;
    int m_ticketpage = 1;
    std::optional<QJsonObject> m_data;
};
