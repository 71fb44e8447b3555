#pragma once

#include "model/Bookshelf.h"
#include "model/VEXOBookShelf.h"

// The twelve fields that a shelf entry and a stored Bookshelf row share,
// copied from either one to the other. One name differs: the entry's
// nameFirstletter is the row's nameFirstLetter.
namespace bookshelffields {

inline QString firstLetterOf(const VEXOBookShelf& entry) { return entry.nameFirstletter(); }
inline QString firstLetterOf(const Bookshelf& row) { return row.nameFirstLetter(); }
inline void setFirstLetter(VEXOBookShelf& entry, const QString& v) { entry.setNameFirstletter(v); }
inline void setFirstLetter(Bookshelf& row, const QString& v) { row.setNameFirstLetter(v); }

template <typename From, typename To>
void copy(const From& from, To& to)
{
    to.setComicId(from.comicId());
    to.setComicName(from.comicName());
    to.setCoverUrl(from.coverUrl());
    setFirstLetter(to, firstLetterOf(from));
    to.setLatestUpdateChapterId(from.latestUpdateChapterId());
    to.setLatestUpdateChapterName(from.latestUpdateChapterName());
    to.setLatestReadChapterId(from.latestReadChapterId());
    to.setLatestReadChapterName(from.latestReadChapterName());
    to.setUpdateTime(from.updateTime());
    to.setAdddateTime(from.adddateTime());
    to.setIsNotRead(from.isNotRead());
    to.setIsHasUpdate(from.isHasUpdate());
}

} // namespace bookshelffields
