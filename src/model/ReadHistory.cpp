/*
 * Builds ReadHistory's entity description once, on first call: three text attributes in the
 * Attribute enum's order, and a factory making empty rows.
 */
#include "model/ReadHistory.h"

const platform::EntityDescription& ReadHistory::entityDescription()
{
    static const platform::EntityDescription description(entityName(),
        {
            { QStringLiteral("comicId"), platform::AttributeType::Text },
            { QStringLiteral("chapterId"), platform::AttributeType::Text },
            { QStringLiteral("pageId"), platform::AttributeType::Text },
        },
        [] { return std::unique_ptr<platform::ManagedObject>(new ReadHistory); });
    return description;
}
