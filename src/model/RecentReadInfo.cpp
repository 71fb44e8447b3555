/*
 * Describes RecentReadInfo once, naming the shared cover slot "coverUrl" and the time slot
 * "readTime".
 */
#include "model/RecentReadInfo.h"

const platform::EntityDescription& RecentReadInfo::entityDescription()
{
    static const platform::EntityDescription description(entityName(),
        attributes(QStringLiteral("coverUrl"), QStringLiteral("readTime")),
        [] { return std::unique_ptr<platform::ManagedObject>(new RecentReadInfo); });
    return description;
}
