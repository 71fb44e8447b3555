/*
 * Describes the stored DownloadChapter entity: nine attributes (five text, three integer, one
 * Boolean) in the order of the header's Attribute enum, and a factory that makes empty rows.
 */
#include "model/DownloadChapter.h"

const platform::EntityDescription& DownloadChapter::entityDescription()
{
    // A function-local static, so the description is built on the first call and every later call
    // returns the same object.
    static const platform::EntityDescription description(entityName(),
        {
            { QStringLiteral("comicId"), platform::AttributeType::Text },
            { QStringLiteral("chapterId"), platform::AttributeType::Text },
            { QStringLiteral("chapterName"), platform::AttributeType::Text },
            { QStringLiteral("pageCompleteIds"), platform::AttributeType::Text },
            { QStringLiteral("tucaoCompleteIds"), platform::AttributeType::Text },
            { QStringLiteral("chapterIndex"), platform::AttributeType::Integer },
            { QStringLiteral("imageCount"), platform::AttributeType::Integer },
            { QStringLiteral("imageSize"), platform::AttributeType::Integer },
            { QStringLiteral("isFinishDownload"), platform::AttributeType::Boolean },
        },
        [] { return std::unique_ptr<platform::ManagedObject>(new DownloadChapter); });
    return description;
}
