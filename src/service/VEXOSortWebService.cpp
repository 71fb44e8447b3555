/*
 * Builds one page request of the category list and turns its reply into comic rows. parameter()
 * always sends "from", "page" and "size", and adds argname and argval. Both come from switches on
 * m_comicCategory, so the two values always name the same filter. parseResponseString empties the
 * list, reads "total", and passes each "data" item through comicWithReply, keeping only comics
 * that have an id.
 */
#include "service/VEXOSortWebService.h"

#include "service/VEXOInkfoxIpadWebServiceUtility.h"
#include "model/VEXOReplyValue.h"

#include <QJsonArray>

#include <cmath>

namespace {

// A count as plain decimal digits: a JSON number or a text that holds one;
// the empty text for anything else.
QString countText(const QJsonValue& value)
{
    // A JSON number that is NaN or infinite gives the empty text instead of going on to integer64.
    if (value.isDouble()) {
        const double d = value.toDouble();
        return std::isfinite(d) ? QString::number(VEXOReplyValue::integer64(value)) : QString(QLatin1String(""));
    }
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return QString::number(VEXOReplyValue::integer64(value));
    }
    return QString(QLatin1String(""));
}

} // namespace

QString VEXOSortWebService::argName() const
{
    switch (m_comicCategory) {
    case 0: return QStringLiteral("theme");
    case 1: return QStringLiteral("cate");
    case 2: return QStringLiteral("serial");
    case 3: return QStringLiteral("sort");
    // Any category outside 0 to 3 gives the empty name, and parameter() reads that as no filter.
    default: return {};
    }
}

QString VEXOSortWebService::argValue() const
{
    switch (m_comicCategory) {
    case 0: return VEXOInkfoxIpadWebServiceUtility::parameterWithComicTheme(m_comicTheme);
    case 1: return VEXOInkfoxIpadWebServiceUtility::parameterWithComicType(m_comicType);
    case 2: return VEXOInkfoxIpadWebServiceUtility::parameterWithComicSerial(m_comicSerial);
    case 3: return VEXOInkfoxIpadWebServiceUtility::parameterWithComicSort(m_comicSort);
    // An unknown category gives the empty value, so it stays paired with the empty name.
    default: return {};
    }
}

QString VEXOSortWebService::path() const
{
    return QStringLiteral("ios/pad/list.php");
}

QVariantMap VEXOSortWebService::parameter() const
{
    QVariantMap p {
        { QStringLiteral("from"), QStringLiteral("appstore4") },
        { QStringLiteral("page"), m_page },
        { QStringLiteral("size"), m_size },
    };
    const QString name = argName();
    // The test is on the name, not the category, so argname and argval are sent together or not at
    // all. With category 7, neither is sent.
    if (!name.isEmpty()) {
        p.insert(QStringLiteral("argname"), name);
        p.insert(QStringLiteral("argval"), argValue());
    }
    return p;
}

void VEXOSortWebService::parseResponseString(const QString& text)
{
    m_comicList.clear();
    const std::optional<QJsonObject> reply = jsonObjectFromText(text);
    expectObjectReply(reply, QStringLiteral("data"));
    // Without an object reply, the total falls back to 0 along with the already emptied list, so
    // no count from an earlier page remains.
    if (!reply) {
        m_totalCount = 0;
        return;
    }
    m_totalCount = VEXOReplyValue::integer(*reply, QStringLiteral("total"));
    // A comic without its id is no comic: it would be a row that opens
    // nothing.
    const QJsonArray items = VEXOReplyValue::list(*reply, QStringLiteral("data"));
    for (const QJsonValue& item : items) {
        // Items that are not objects, or that lack a text comic_id, give a comic with an empty id
        // and are dropped below.
        VEXOSortDTO comic = comicWithReply(VEXOReplyValue::object(item));
        if (!comic.comicId().isEmpty())
            m_comicList.append(comic);
    }
    // Reports the drop. For example, 30 items with 2 lacking ids gives expectKeptItems(30, 28).
    expectKeptItems(items.size(), m_comicList.size());
}

VEXOSortDTO VEXOSortWebService::comicWithReply(const QJsonObject& item)
{
    VEXOSortDTO comic;
    comic.setComicId(VEXOReplyValue::text(item, QStringLiteral("comic_id")));
    comic.setComicName(VEXOReplyValue::text(item, QStringLiteral("name")));
    comic.setComicCover(VEXOReplyValue::text(item, QStringLiteral("cover")));
    comic.setComicAuthor(VEXOReplyValue::text(item, QStringLiteral("author_name")));
    comic.setComicDescription(VEXOReplyValue::text(item, QStringLiteral("description")));
    comic.setComicClickTotal(countText(item.value(QStringLiteral("click_total"))));
    // The accredit text "1" gives 1 and "2" gives 2; anything else, numbers included, gives 0.
    comic.setComicAccredit(
        VEXOInkfoxIpadWebServiceUtility::comicAccreditWithString(item.value(QStringLiteral("accredit"))));
    comic.setComicLastUpdate(VEXOReplyValue::time(item, QStringLiteral("last_update_time")));
    return comic;
}
