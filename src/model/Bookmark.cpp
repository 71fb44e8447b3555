#include "model/Bookmark.h"

#include "model/RecordCompare.h"

const platform::EntityDescription& Bookmark::entityDescription()
{
    static const platform::EntityDescription description(entityName(),
        {
            { QStringLiteral("comicId"), platform::AttributeType::Text },
            { QStringLiteral("comicName"), platform::AttributeType::Text },
            { QStringLiteral("comicCover"), platform::AttributeType::Text },
            { QStringLiteral("chapterId"), platform::AttributeType::Text },
            { QStringLiteral("chapterName"), platform::AttributeType::Text },
            { QStringLiteral("pageId"), platform::AttributeType::Text },
            { QStringLiteral("chapterIndex"), platform::AttributeType::Integer },
            { QStringLiteral("pageIndex"), platform::AttributeType::Integer },
            { QStringLiteral("addBookmarkTime"), platform::AttributeType::Date },
        },
        [] { return std::unique_ptr<platform::ManagedObject>(new Bookmark); });
    return description;
}

int Bookmark::addBookmarkTimeCompare(const Bookmark& other) const
{
    return recordcompare::ascending(addBookmarkTime(), other.addBookmarkTime());
}
