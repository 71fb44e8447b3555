/*
 * Supplies the shelf row's two sort orders through the shared three-way helpers: newest update
 * first, and first letters ascending by code unit.
 */
#include "model/VEXOBookShelfDTO.h"

#include "model/RecordCompare.h"

int VEXOBookShelfDTO::updateTimeCompare(const VEXOBookShelfDTO& other) const
{
    return recordcompare::newestFirst(m_updateTime, other.m_updateTime);
}

int VEXOBookShelfDTO::nameFirstLetterCompare(const VEXOBookShelfDTO& other) const
{
    return recordcompare::text(m_nameFirstLetter, other.m_nameFirstLetter);
}
