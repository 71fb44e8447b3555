/*
 * Describes the stored DownloadComic entity: fifteen attributes (five text, nine integer and one
 * date), and a factory lambda that makes a new empty DownloadComic row.
 */
#include "model/DownloadComic.h"

const platform::EntityDescription& DownloadComic::entityDescription()
{
    // Built once on the first call, as a function-local static. The integer counters come in two
    // sets, with one set named for downloaded chapters and pages and the other for those still
    // downloading.
    static const platform::EntityDescription description(entityName(),
        {
            { QStringLiteral("comicId"), platform::AttributeType::Text },
            { QStringLiteral("comicName"), platform::AttributeType::Text },
            { QStringLiteral("coverUrl"), platform::AttributeType::Text },
            { QStringLiteral("authorName"), platform::AttributeType::Text },
            { QStringLiteral("theme"), platform::AttributeType::Text },
            { QStringLiteral("comicSerial"), platform::AttributeType::Integer },
            { QStringLiteral("downloadChapterCount"), platform::AttributeType::Integer },
            { QStringLiteral("downloadPageCount"), platform::AttributeType::Integer },
            { QStringLiteral("downloadPageSize"), platform::AttributeType::Integer },
            { QStringLiteral("downloadingChapterCount"), platform::AttributeType::Integer },
            { QStringLiteral("downloadingPageCount"), platform::AttributeType::Integer },
            { QStringLiteral("downloadingPageSize"), platform::AttributeType::Integer },
            { QStringLiteral("downloadingCompletePageCount"), platform::AttributeType::Integer },
            { QStringLiteral("downloadingCompleteTucaoCount"), platform::AttributeType::Integer },
            { QStringLiteral("createComicDate"), platform::AttributeType::Date },
        },
        [] { return std::unique_ptr<platform::ManagedObject>(new DownloadComic); });
    // The reference points at the static description, so it stays valid for the rest of the
    // program.
    return description;
}
