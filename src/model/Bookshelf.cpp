/*
 * Describes the stored Bookshelf entity, with twelve attributes and their storage types, through
 * one description built on the first call and shared after that. It also gives two three-way
 * comparisons that callers can use to sort shelf rows by update time or by first letter.
 */
#include "model/Bookshelf.h"

#include "model/RecordCompare.h"

const platform::EntityDescription& Bookshelf::entityDescription()
{
    // The attributes are listed in the same order as the Attribute enum in Bookshelf.h, one for
    // one. The factory lambda can reach the private constructor because it is written inside a
    // member.
    static const platform::EntityDescription description(entityName(),
        {
            { QStringLiteral("comicId"), platform::AttributeType::Text },
            { QStringLiteral("comicName"), platform::AttributeType::Text },
            { QStringLiteral("coverUrl"), platform::AttributeType::Text },
            { QStringLiteral("latestReadChapterId"), platform::AttributeType::Text },
            { QStringLiteral("latestReadChapterName"), platform::AttributeType::Text },
            { QStringLiteral("latestUpdateChapterId"), platform::AttributeType::Text },
            { QStringLiteral("latestUpdateChapterName"), platform::AttributeType::Text },
            { QStringLiteral("nameFirstLetter"), platform::AttributeType::Text },
            { QStringLiteral("updateTime"), platform::AttributeType::Date },
            { QStringLiteral("adddateTime"), platform::AttributeType::Date },
            { QStringLiteral("isHasUpdate"), platform::AttributeType::Boolean },
            { QStringLiteral("isNotRead"), platform::AttributeType::Boolean },
        },
        [] { return std::unique_ptr<platform::ManagedObject>(new Bookshelf); });
    return description;
}

int Bookshelf::updateTimeCompare(const Bookshelf& other) const
{
    // Earlier update times come first: -1 when this row's updateTime is earlier than the other's.
    return recordcompare::ascending(updateTime(), other.updateTime());
}

int Bookshelf::nameFirstLetterCompare(const Bookshelf& other) const
{
    // Plain text comparison, so letters sort by character code, with no locale rules applied.
    return recordcompare::text(nameFirstLetter(), other.nameFirstLetter());
}
