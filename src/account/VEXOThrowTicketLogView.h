#pragma once

#include "account/VEXOTicketLogDTO.h"
#include "account/VEXOTicketLogView.h"

#include <QList>

// The monthly tickets the signed-in user cast, page by page.
class VEXOThrowTicketLogView : public VEXOTicketLogView {
    Q_OBJECT
public:
    explicit VEXOThrowTicketLogView(const QRect& frame, QWidget* parent = nullptr);

    // The first page (when its tab is selected) and the next page.
    void beginRequestThrowTicketData() { beginFirstPageRequest(); }
    void beginNextRequestThrowTicketData() { beginNextPageRequest(); }

    // The records of one answer's "data", in order; none for no answer,
    // and an empty list when "data" is not a list.
    static std::optional<QList<VEXOThrowTicketDTO>> parsedata(const std::optional<QJsonObject>& reply);

    const QList<VEXOThrowTicketDTO>& ticket_Array() const { return m_ticket_Array; }
    int recordCount() const override { return int(m_ticket_Array.size()); }

protected:
    void clearRecords() override { m_ticket_Array.clear(); }
    int appendRecords(const QJsonObject& reply) override;
    QDateTime recordDate(int row) const override { return m_ticket_Array.at(row).create_time(); }
    QString recordName(int row) const override { return m_ticket_Array.at(row).comicname(); }
    int recordNumber(int row) const override { return m_ticket_Array.at(row).ori_value(); }

private:
    QList<VEXOThrowTicketDTO> m_ticket_Array;
};
