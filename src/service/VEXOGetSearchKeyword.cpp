/*
 * Builds a keyword search request and turns its JSON reply into a total and a list of comic
 * records. The base calls path and parameter to form the URL. After a reply it calls
 * parseResponseString, which empties the list, checks the reply's shape, then keeps each item that
 * carries a comic id. Callers read the results back through countTotal and searchArray.
 */
#include "service/VEXOGetSearchKeyword.h"

#include "service/VEXOInkfoxIpadWebServiceUtility.h"
#include "model/VEXOReplyValue.h"

#include <QJsonArray>

QString VEXOGetSearchKeyword::path() const
{
    return QStringLiteral("ios/pad/search.php");
}

// A keyword that was never set goes in as an empty, non-null text.
QVariantMap VEXOGetSearchKeyword::parameter() const
{
    // The base percent-escapes every value once; escaping here as well
    // would send "%25" for every "%".
    return {
        { QStringLiteral("q"), m_keywordString.isNull() ? QString(QLatin1String("")) : m_keywordString },
        { QStringLiteral("page"), m_page },
        { QStringLiteral("from"), QStringLiteral("appstore4") },
    };
}

void VEXOGetSearchKeyword::parseResponseString(const QString& text)
{
    // Clearing first means a failed or wrongly shaped reply leaves an empty list, never the rows
    // of the previous search.
    m_searchArray.clear();
    const std::optional<QJsonObject> parsed = jsonObjectFromText(text);
    expectObjectReply(parsed, QStringLiteral("data"));
    // An unreadable reply goes on as an empty object, so the steps below still run, on an object
    // with no fields.
    const QJsonObject reply = parsed.value_or(QJsonObject());
    m_countTotal = VEXOReplyValue::integer(reply, QStringLiteral("total"));
    // A comic without its id is no comic: it would be a row that opens
    // nothing.
    const QJsonArray items = VEXOReplyValue::list(reply, QStringLiteral("data"));
    for (const QJsonValue& value : items) {
        const QJsonObject item = VEXOReplyValue::object(value);
        VEXOSearchListDTO comic;
        comic.setComicId(VEXOReplyValue::text(item, QStringLiteral("comic_id")));
        if (comic.comicId().isEmpty())
            continue;
        comic.setComicName(VEXOReplyValue::text(item, QStringLiteral("name")));
        comic.setComicCover(VEXOReplyValue::text(item, QStringLiteral("cover")));
        comic.setComicDescription(VEXOReplyValue::text(item, QStringLiteral("description")));
        comic.setComicAuthor(VEXOReplyValue::text(item, QStringLiteral("nick_name")));
        // The raw JSON value is passed on, so only the texts "1" and "2" give 1 and 2; a JSON
        // number 1 yields 0.
        comic.setArredit(
            VEXOInkfoxIpadWebServiceUtility::comicAccreditWithString(item.value(QStringLiteral("accredit"))));
        comic.setLastUpdate(VEXOReplyValue::time(item, QStringLiteral("last_update_time")));
        m_searchArray.append(comic);
    }
    // For example, a "data" list of four items where none has a comic_id marks the reply unusable
    // instead of reading as no results.
    expectKeptItems(items.size(), m_searchArray.size());
}
