/*
 * Builds each record type from one JSON record object through the VEXOReplyValue readers.
 */
#include "account/VEXOTicketLogDTO.h"

#include "model/VEXOReplyValue.h"

VEXOGetTicketDTO VEXOGetTicketDTO::fromReply(const QJsonObject& item)
{
    VEXOGetTicketDTO r;
    r.setTime(VEXOReplyValue::time(item, QStringLiteral("create_time")));
    r.setTicketNum(VEXOReplyValue::integer(item, QStringLiteral("change_ticket")));
    // The received record's name column comes from "type_name", while the cast record's comes from
    // "name".
    r.setComicName(VEXOReplyValue::text(item, QStringLiteral("type_name")));
    return r;
}

VEXOThrowTicketDTO VEXOThrowTicketDTO::fromReply(const QJsonObject& item)
{
    VEXOThrowTicketDTO r;
    // comic_id is read as text, not as a number.
    r.setComic_id(VEXOReplyValue::text(item, QStringLiteral("comic_id")));
    r.setComicname(VEXOReplyValue::text(item, QStringLiteral("name")));
    r.setCreate_time(VEXOReplyValue::time(item, QStringLiteral("create_time")));
    r.setOri_value(VEXOReplyValue::integer(item, QStringLiteral("ori_value")));
    return r;
}
