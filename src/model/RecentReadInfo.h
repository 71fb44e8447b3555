#pragma once

#include "model/PagePlaceRow.h"

#include <QDateTime>
#include <QString>

// A stored RecentReadInfo row. One comic of the recent-read list with the
// place it was left. Rows belong to the context that handed them out; a setter
// records the change, which the context writes on its next save.
class RecentReadInfo : public PagePlaceRow {
public:
    static QString entityName() { return QStringLiteral("RecentReadInfo"); }
    static const platform::EntityDescription& entityDescription();

    QString coverUrl() const { return textValue(CoverSlot); }
    void setCoverUrl(const QString& v) { setTextValue(CoverSlot, v); }
    QDateTime readTime() const { return dateValue(TimeSlot); }
    void setReadTime(const QDateTime& v) { setDateValue(TimeSlot, v); }

private:
    RecentReadInfo() = default;
};
