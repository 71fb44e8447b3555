/*
 * Packs the shelf's comic ids and update times into one text field, posts it, and keeps the parsed
 * reply.
 */
#include "service/VEXOCheckComicUpdateService.h"

#include <algorithm>

QString VEXOCheckComicUpdateService::path() const
{
    return QStringLiteral("ios/pad/check_update.php");
}

QString VEXOCheckComicUpdateService::postData() const
{
    QString text;
    // Pairs entries by index up to the shorter list, so ids {"7","9"} with times {"100"} give the
    // text "7|100||".
    const qsizetype count = std::min(m_comicIdList.size(), m_updateTimeList.size());
    for (qsizetype i = 0; i < count; ++i)
        text += m_comicIdList.at(i) + QLatin1Char('|') + m_updateTimeList.at(i) + QLatin1String("||");
    return text;
}

QVariantMap VEXOCheckComicUpdateService::parameter() const
{
    return { { QStringLiteral("post_data"), postData() } };
}

void VEXOCheckComicUpdateService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
}
