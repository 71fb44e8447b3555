/*
 * Lists the tickets a user has received. The screen is the shared ticket-log view fed with texts
 * for received tickets. parsedata turns a reply's "data" array into ticket records, and
 * appendRecords adds them to m_ticket_Array and reports how many arrived.
 */
#include "account/VEXOGetTicketLogView.h"

#include "model/VEXOReplyValue.h"
#include "service/VEXOTicket_logService.h"

namespace {

VEXOTicketLogTexts receivedTexts()
{
    VEXOTicketLogTexts t;
    t.ticketType = VEXOTicketLogReceived;
    t.firstPageBusy = QStringLiteral("获得月票记录请求中");
    t.nextPageBusy = QStringLiteral("获得月票记录第%ld页");
    t.noMore = QStringLiteral("无更多获得月票记录");
    t.emptyFirstLine = QStringLiteral(" 月票空空如也!");
    t.emptySecondLine = QStringLiteral("赶快成为VIP获得月票吧！");
    return t;
}

} // namespace

VEXOGetTicketLogView::VEXOGetTicketLogView(const QRect& frame, QWidget* parent)
    : VEXOTicketLogView(frame, receivedTexts(), parent)
{
}

std::optional<QList<VEXOGetTicketDTO>> VEXOGetTicketLogView::parsedata(const std::optional<QJsonObject>& reply)
{
    // A missing reply gives no list at all. A reply without a "data" array gives an empty list.
    if (!reply)
        return std::nullopt;
    QList<VEXOGetTicketDTO> records;
    for (const QJsonValue& item : VEXOReplyValue::list(*reply, QStringLiteral("data")))
        records.append(VEXOGetTicketDTO::fromReply(VEXOReplyValue::object(item)));
    return records;
}

int VEXOGetTicketLogView::appendRecords(const QJsonObject& reply)
{
    // A missing reply counts as no records, so the array is left unchanged and 0 is returned.
    const QList<VEXOGetTicketDTO> records = parsedata(reply).value_or(QList<VEXOGetTicketDTO>());
    m_ticket_Array.append(records);
    return int(records.size());
}
