/*
 * Builds the coin purchase request for a comic's chapters and keeps the parsed reply object for
 * the caller to read stateCode and message.
 */
#include "service/VEXOBuyChapterService.h"

QString VEXOBuyChapterService::path() const
{
    return QStringLiteral("v3/app/ios/pad/buyChapter/buy");
}

QVariantMap VEXOBuyChapterService::parameter() const
{
    return {
        { QStringLiteral("comicId"), m_comic_id },
        { QStringLiteral("chapter"), m_Chapter },
    };
}

void VEXOBuyChapterService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
}
