/*
 * Reads or submits a comic's rating, depending on the action text, and keeps the parsed reply with
 * its count and score.
 */
#include "service/VEXOComicGradeService.h"

QString VEXOComicGradeService::path() const
{
    return QStringLiteral("ios/pad/grade.php");
}

QVariantMap VEXOComicGradeService::parameter() const
{
    return {
        { QStringLiteral("act"), m_act },
        { QStringLiteral("comic_id"), m_comic_id },
        { QStringLiteral("grade"), m_comic_grade },
    };
}

void VEXOComicGradeService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
}
