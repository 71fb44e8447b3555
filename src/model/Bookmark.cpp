/*
 * Describes the stored Bookmark entity once, passing its two own attributes to attributes() with a
 * factory for empty rows, and compares bookmarks by addBookmarkTime.
 */
#include "model/Bookmark.h"

#include "model/RecordCompare.h"

const platform::EntityDescription& Bookmark::entityDescription()
{
    // The lambda is written inside a member function, so it can call the private constructor.
    static const platform::EntityDescription description(entityName(),
        attributes(QStringLiteral("comicCover"), QStringLiteral("addBookmarkTime")),
        [] { return std::unique_ptr<platform::ManagedObject>(new Bookmark); });
    return description;
}

int Bookmark::addBookmarkTimeCompare(const Bookmark& other) const
{
    return recordcompare::ascending(addBookmarkTime(), other.addBookmarkTime());
}
