/*
 * Fetches the recommendation list and its slide banner. The request is built from the category: 3
 * adds a "sort" filter and 2 adds a "serial" filter. The reply's "data" items become comic records
 * through the sort service's reader, and its "slide_data" items become slide records through
 * slideWithReply.
 */
#include "service/VEXOGetRcommentService.h"

#include "service/VEXOInkfoxIpadWebServiceUtility.h"
#include "model/VEXOReplyValue.h"
#include "service/VEXOSortWebService.h"

#include <QJsonArray>

QString VEXOGetRcommentService::path() const
{
    return QStringLiteral("ios/pad/list.php");
}

QVariantMap VEXOGetRcommentService::parameter() const
{
    // Paging is fixed to the first page of 30 with slides requested; any other category sends only
    // these four fields.
    QVariantMap p {
        { QStringLiteral("from"), QStringLiteral("appstore4") },
        { QStringLiteral("page"), QStringLiteral("0") },
        { QStringLiteral("size"), QStringLiteral("30") },
        { QStringLiteral("slide"), QStringLiteral("1") },
    };
    if (m_comicCategory == 3) {
        p.insert(QStringLiteral("argname"), QStringLiteral("sort"));
        p.insert(QStringLiteral("argval"), VEXOInkfoxIpadWebServiceUtility::parameterWithComicSort(m_comicSort));
    } else if (m_comicCategory == 2) {
        p.insert(QStringLiteral("argname"), QStringLiteral("serial"));
        p.insert(QStringLiteral("argval"), VEXOInkfoxIpadWebServiceUtility::parameterWithComicSerial(m_comicSerial));
        p.insert(QStringLiteral("con"), QStringLiteral("2"));
    }
    return p;
}

void VEXOGetRcommentService::parseResponseString(const QString& text)
{
    // Both lists are emptied before parsing, so a failed reply leaves nothing from an earlier
    // parse.
    m_recommentArray.clear();
    m_slideArray.clear();
    const std::optional<QJsonObject> reply = jsonObjectFromText(text);
    expectObjectReply(reply, QStringLiteral("data"));
    if (!reply)
        return;
    // A comic without its id is no comic: it would be a tile that opens
    // nothing.
    const QJsonArray items = VEXOReplyValue::list(*reply, QStringLiteral("data"));
    for (const QJsonValue& item : items) {
        const auto comic = VEXOSortWebService::comicWithReply(VEXOReplyValue::object(item));
        if (!comic.comicId().isEmpty())
            m_recommentArray.append(comic);
    }
    // Passes the received and kept counts to the base; with 30 items of which 2 lack an id, it
    // gets 30 and 28.
    expectKeptItems(items.size(), m_recommentArray.size());
    for (const QJsonValue& item : VEXOReplyValue::list(*reply, QStringLiteral("slide_data"))) {
        // Slide entries that are not objects are skipped and are not counted the way comics are.
        if (item.isObject())
            m_slideArray.append(slideWithReply(item.toObject()));
    }
}

// Builds a slide record from one item: "image" fills the cover, and "type" is handed to the
// utility as a raw JSON value, so that mapping decides how a number or a string is read.
VEXOSlideComicDTO VEXOGetRcommentService::slideWithReply(const QJsonObject& item)
{
    VEXOSlideComicDTO slide;
    slide.setComicId(VEXOReplyValue::text(item, QStringLiteral("comic_id")));
    slide.setComicName(VEXOReplyValue::text(item, QStringLiteral("comic_name")));
    slide.setComicCover(VEXOReplyValue::text(item, QStringLiteral("image")));
    slide.setComicTitle(VEXOReplyValue::text(item, QStringLiteral("title")));
    slide.setComicUrl(VEXOReplyValue::text(item, QStringLiteral("url")));
    slide.setComicSort(VEXOReplyValue::integer(item, QStringLiteral("sort")));
    slide.setSlideType(VEXOInkfoxIpadWebServiceUtility::SlideTypeWithString(item.value(QStringLiteral("type"))));
    return slide;
}
