/*
 * Specialises the paged ticket list for cast tickets. castTexts gives the base list its request
 * type and its texts. Each answer's "data" array becomes records appended to m_ticket_Array.
 */
#include "account/VEXOThrowTicketLogView.h"

#include "model/VEXOReplyValue.h"
#include "service/VEXOTicket_logService.h"

namespace {

VEXOTicketLogTexts castTexts()
{
    VEXOTicketLogTexts t;
    t.ticketType = VEXOTicketLogCast;
    t.firstPageBusy = QStringLiteral("投月票记录请求中");
    // The base list replaces "%ld" with the page number, so page 3 shows "投月票记录第3页".
    t.nextPageBusy = QStringLiteral("投月票记录第%ld页");
    t.noMore = QStringLiteral("无更多投月票记录");
    t.emptyFirstLine = QStringLiteral("您当前是普通会员!");
    t.emptySecondLine = QStringLiteral("不能使用月票功能，马上成为VIP吧！ ");
    return t;
}

} // namespace

VEXOThrowTicketLogView::VEXOThrowTicketLogView(const QRect& frame, QWidget* parent)
    : VEXOTicketLogView(frame, castTexts(), parent)
{
}

std::optional<QList<VEXOThrowTicketDTO>> VEXOThrowTicketLogView::parsedata(const std::optional<QJsonObject>& reply)
{
    if (!reply)
        return std::nullopt;
    QList<VEXOThrowTicketDTO> records;
    for (const QJsonValue& item : VEXOReplyValue::list(*reply, QStringLiteral("data")))
        records.append(VEXOThrowTicketDTO::fromReply(VEXOReplyValue::object(item)));
    return records;
}

int VEXOThrowTicketLogView::appendRecords(const QJsonObject& reply)
{
    // Returns only this answer's count, not the total. The base list shows the no-more notice when
    // a later page adds 0.
    const QList<VEXOThrowTicketDTO> records = parsedata(reply).value_or(QList<VEXOThrowTicketDTO>());
    m_ticket_Array.append(records);
    return int(records.size());
}
