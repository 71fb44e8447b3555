#pragma once

#include "model/PagePlaceRecord.h"

#include <QDateTime>

// A row of the bookmark list.
class VEXOBookMarkDTO : public PagePlaceRecord {
public:
    VEXOBookMarkDTO() = default;

    QDateTime addBookmarkTime() const { return m_addBookmarkTime; }
    void setAddBookmarkTime(const QDateTime& v) { m_addBookmarkTime = v; }

    // -1 when this bookmark is newer than `other`, 1 when older, 0 when equal.
    int positiveUpdate(const VEXOBookMarkDTO& other) const;

private:
    QDateTime m_addBookmarkTime;
};
