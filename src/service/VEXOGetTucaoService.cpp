/*
 * Builds the request for one page of comments and keeps the whole reply as one JSON value for the
 * caller to read.
 */
#include "service/VEXOGetTucaoService.h"

QString VEXOGetTucaoService::path() const
{
    return QStringLiteral("ios/pad/get_tucao.php");
}

QVariantMap VEXOGetTucaoService::parameter() const
{
    QVariantMap parameters {
        { QStringLiteral("image_id"), m_pageId },
        { QStringLiteral("page_size"), QString::number(m_pageSize) },
        { QStringLiteral("type"), m_isNext ? QStringLiteral("next_page") : QStringLiteral("prev_page") },
    };
    // An empty but non-null firstId still counts as set. Only a null text falls through to
    // last_id, which is sent even when it was never set.
    if (!m_firstId.isNull())
        parameters.insert(QStringLiteral("first_id"), m_firstId);
    else
        parameters.insert(QStringLiteral("last_id"), m_lastId);
    return parameters;
}

void VEXOGetTucaoService::parseResponseString(const QString& text)
{
    m_jsonTucao = jsonValueFromText(text);
}
