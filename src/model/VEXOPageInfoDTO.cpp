/*
 * Builds chapter pages from a service reply and moves each page to and from its archive object.
 * Reply fields are read through VEXOReplyValue, which accepts numeric texts and gives "" for a
 * missing text; archive fields are read through VEXORecordArchive, which takes only JSON numbers
 * and gives a null text.
 */
#include "model/VEXOPageInfoDTO.h"

#include "model/VEXORecordArchive.h"
#include "model/VEXOReplyValue.h"

VEXOPageInfoDTO VEXOPageInfoDTO::fromReply(const QJsonObject& item, int index)
{
    using namespace VEXOReplyValue;
    VEXOPageInfoDTO page;
    page.m_pageId = text(item, QStringLiteral("image_id"));
    page.m_url = text(item, QStringLiteral("location"));
    page.m_width = integer(item, QStringLiteral("width"));
    page.m_height = integer(item, QStringLiteral("height"));
    page.m_tucaoTotal = integer(item, QStringLiteral("total_tucao"));
    page.m_index = index;
    return page;
}

QList<VEXOPageInfoDTO> VEXOPageInfoDTO::listFromChapterReply(const QJsonObject& reply)
{
    QList<VEXOPageInfoDTO> pages;
    const QJsonArray items = VEXOReplyValue::list(reply, QStringLiteral("data"));
    pages.reserve(items.size());
    for (const QJsonValue& item : items) {
        if (item.isObject())
            pages.append(fromReply(item.toObject(), int(pages.size())));
    }
    return pages;
}

QJsonObject VEXOPageInfoDTO::toArchive() const
{
    using namespace VEXORecordArchive;
    QJsonObject archive;
    // A null id is written as JSON null, while an empty one read from a reply is written as an
    // empty string.
    archive.insert(QStringLiteral("pageId"), fromText(m_pageId));
    archive.insert(QStringLiteral("url"), fromText(m_url));
    archive.insert(QStringLiteral("height"), m_height);
    archive.insert(QStringLiteral("width"), m_width);
    archive.insert(QStringLiteral("tucaoTotal"), m_tucaoTotal);
    archive.insert(QStringLiteral("index"), m_index);
    return archive;
}

VEXOPageInfoDTO VEXOPageInfoDTO::fromArchive(const QJsonObject& archive)
{
    using namespace VEXORecordArchive;
    VEXOPageInfoDTO page;
    page.m_pageId = text(archive, QStringLiteral("pageId"));
    page.m_url = text(archive, QStringLiteral("url"));
    page.m_height = integer(archive, QStringLiteral("height"));
    page.m_width = integer(archive, QStringLiteral("width"));
    page.m_tucaoTotal = integer(archive, QStringLiteral("tucaoTotal"));
    page.m_index = integer(archive, QStringLiteral("index"));
    return page;
}
