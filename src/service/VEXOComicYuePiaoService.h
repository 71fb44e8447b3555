#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Reads the ticket balance or gives monthly tickets: "ios/pad/ticket.php",
// POST, "act" ("get" or "cast"), "ticket_content" (the standard Base64 text
// of the UTF-8 message; not sent when the message is empty), "comic_id",
// "ticket_num". `data` is the reply object ("code", "message", "ticket");
// none when the reply is not a JSON object.
class VEXOComicYuePiaoService : public VEXOHttpBaseWebService {
public:
    QString act() const { return m_act; }
    void setAct(const QString& act) { m_act = act; }
    QString comic_id() const { return m_comic_id; }
    void setComic_id(const QString& comic_id) { m_comic_id = comic_id; }
    QString ticket_content() const { return m_ticket_content; }
    void setTicket_content(const QString& ticket_content) { m_ticket_content = ticket_content; }
    QString ticket_num() const { return m_ticket_num; }
    void setTicket_num(const QString& ticket_num) { m_ticket_num = ticket_num; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    int inkfoxHttpMethod() const override { return POST; }
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_act;
    QString m_comic_id;
    QString m_ticket_content;
    QString m_ticket_num;
    std::optional<QJsonObject> m_data;
};
