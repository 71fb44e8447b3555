/*
 * Orders bookmarks newest first by the time they were added.
 */
#include "model/VEXOBookMarkDTO.h"

#include "model/RecordCompare.h"

int VEXOBookMarkDTO::positiveUpdate(const VEXOBookMarkDTO& other) const
{
    return recordcompare::newestFirst(m_addBookmarkTime, other.m_addBookmarkTime);
}
