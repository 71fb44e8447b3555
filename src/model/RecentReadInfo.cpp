#include "model/RecentReadInfo.h"

const platform::EntityDescription& RecentReadInfo::entityDescription()
{
    static const platform::EntityDescription description(entityName(),
        {
            { QStringLiteral("comicId"), platform::AttributeType::Text },
            { QStringLiteral("comicName"), platform::AttributeType::Text },
            { QStringLiteral("coverUrl"), platform::AttributeType::Text },
            { QStringLiteral("chapterId"), platform::AttributeType::Text },
            { QStringLiteral("chapterName"), platform::AttributeType::Text },
            { QStringLiteral("pageId"), platform::AttributeType::Text },
            { QStringLiteral("chapterIndex"), platform::AttributeType::Integer },
            { QStringLiteral("pageIndex"), platform::AttributeType::Integer },
            { QStringLiteral("readTime"), platform::AttributeType::Date },
        },
        [] { return std::unique_ptr<platform::ManagedObject>(new RecentReadInfo); });
    return description;
}
