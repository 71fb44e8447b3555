/*
 * Builds the nine attribute descriptions shared by Bookmark and RecentReadInfo rows, in the exact
 * order of PagePlaceRow's Slot enum, so a slot number indexes its description; only the cover and
 * time names come from the caller.
 */
#include "model/PagePlaceRow.h"

QList<platform::AttributeDescription> PagePlaceRow::attributes(const QString& coverName, const QString& timeName)
{
    return {
        { QStringLiteral("comicId"), platform::AttributeType::Text },
        { QStringLiteral("comicName"), platform::AttributeType::Text },
        { coverName, platform::AttributeType::Text },
        { QStringLiteral("chapterId"), platform::AttributeType::Text },
        { QStringLiteral("chapterName"), platform::AttributeType::Text },
        { QStringLiteral("pageId"), platform::AttributeType::Text },
        { QStringLiteral("chapterIndex"), platform::AttributeType::Integer },
        { QStringLiteral("pageIndex"), platform::AttributeType::Integer },
        { timeName, platform::AttributeType::Date },
    };
}
