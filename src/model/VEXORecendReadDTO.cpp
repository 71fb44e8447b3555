/*
 * Orders recent-read rows newest first by their read time.
 */
#include "model/VEXORecendReadDTO.h"

#include "model/RecordCompare.h"

int VEXORecendReadDTO::recendReadPositiveUpdate(const VEXORecendReadDTO& other) const
{
    return recordcompare::newestFirst(m_readTime, other.m_readTime);
}
