#pragma once

#include "platform/TableViewCell.h"

#include <QDateTime>

namespace platform {
class ImageView;
class Label;
}

// A row of a ticket record list: the date and time, a name and a count in
// three centred columns over a separator line.
class VEXOTicketLogCell : public platform::TableViewCell {
    Q_OBJECT
public:
    // `listWidth` is the width of the separator line.
    explicit VEXOTicketLogCell(int listWidth);

    static QString reuseIdentifier() { return QStringLiteral("ticketCell"); }
    // The date as the lists write it, in the device's time zone.
    static QString dateText(const QDateTime& date);

    void setRecord(const QDateTime& date, const QString& name, int count);

    platform::Label* dateLabel() const { return m_dateLabel; }
    platform::Label* nameLabel() const { return m_nameLabel; }
    platform::Label* countLabel() const { return m_countLabel; }

private:
    platform::Label* m_dateLabel = nullptr;
    platform::Label* m_nameLabel = nullptr;
    platform::Label* m_countLabel = nullptr;
    platform::ImageView* m_separator = nullptr;
};

// The one row of a list without records: two grey lines in the middle of
// the list; it takes no selection.
class VEXOTicketLogEmptyCell : public platform::TableViewCell {
    Q_OBJECT
public:
    VEXOTicketLogEmptyCell(int tableWidth, const QString& firstLine, const QString& secondLine);

    static QString reuseIdentifier() { return QStringLiteral("ticketEmptyCell"); }

    platform::Label* firstLabel() const { return m_firstLabel; }
    platform::Label* secondLabel() const { return m_secondLabel; }

private:
    platform::Label* m_firstLabel = nullptr;
    platform::Label* m_secondLabel = nullptr;
};
