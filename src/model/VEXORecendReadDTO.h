#pragma once

#include "model/PagePlaceRecord.h"

#include <QDateTime>

// A row of the recent-read list.
class VEXORecendReadDTO : public PagePlaceRecord {
public:
    VEXORecendReadDTO() = default;

    QDateTime readTime() const { return m_readTime; }
    void setReadTime(const QDateTime& v) { m_readTime = v; }

    // -1 when this comic was read more recently than `other`, 1 when
    // earlier, 0 when at the same time.
    int recendReadPositiveUpdate(const VEXORecendReadDTO& other) const;

private:
    QDateTime m_readTime;
};
