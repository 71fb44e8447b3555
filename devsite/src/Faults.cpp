/*
 * Keeps fault rules that tests set per path, and turns a finished site reply into the broken reply
 * a fault describes. take() picks the rule for a request and counts it down. applyFault() then
 * rewrites the reply, mostly through recursive helpers that each copy the JSON tree with one
 * change. faultFromName() maps the text names tests use to modes. Delay, Reset and Drip leave the
 * reply unchanged here.
 */
#include "Faults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace devsite {

void FaultTable::set(const QString& path, const FaultRule& rule)
{
    // Setting mode None removes the path's rule instead of storing it.
    if (rule.mode == Fault::None)
        m_faults.remove(path);
    else
        m_faults.insert(path, rule);
}

void FaultTable::clear()
{
    m_faults.clear();
}

std::optional<FaultRule> FaultTable::take(const QString& path, const QMap<QString, QString>& query)
{
    auto it = m_faults.end();
    // Query parameters are tried in key order and the first match wins. For path "comic/detail"
    // with query {id: 5}, the key tried is "comic/detail?id=5".
    for (auto item = query.cbegin(); item != query.cend() && it == m_faults.end(); ++item)
        it = m_faults.find(path + u'?' + item.key() + u'=' + item.value());
    if (it == m_faults.end())
        it = m_faults.find(path);
    if (it == m_faults.end()) {
        it = m_faults.begin();
        for (; it != m_faults.end(); ++it) {
            if (it.key().endsWith(QLatin1Char('*')) && path.startsWith(it.key().chopped(1)))
                break;
        }
    }
    if (it == m_faults.end())
        return std::nullopt;
    // The rule is copied before counting down, so the caller sees the count as it was before this
    // request.
    FaultRule rule = it.value();
    // A count of 0 or less never runs out. A positive count fires that many times, then the rule
    // is erased; count 2 affects two requests.
    if (it->count > 0 && --it->count == 0)
        m_faults.erase(it);
    return rule;
}

namespace {

QJsonValue numbersForTexts(const QJsonValue& v, const QStringList& keep)
{
    // At most 15 digits with an optional minus, so the value fits a double exactly. "0123" also
    // matches and becomes the number 123.
    static const QRegularExpression numeric(QStringLiteral("^-?[0-9]{1,15}$"));
    if (v.isString()) {
        const QString s = v.toString();
        if (numeric.match(s).hasMatch())
            return QJsonValue(double(s.toLongLong()));
        return v;
    }
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : v.toArray())
            out.append(numbersForTexts(item, keep));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), keep.contains(it.key()) ? it.value() : numbersForTexts(it.value(), keep));
        return out;
    }
    return v;
}

QJsonValue unsafeIds(const QJsonValue& v, const QString& pattern)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : v.toArray())
            out.append(unsafeIds(item, pattern));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString& k = it.key();
            // Only string values of "id" or of keys ending in "_id" are rewritten; numeric ids
            // stay. With pattern "../%1", the id "42" becomes "../42".
            const bool isId = k == QLatin1String("id") || k.endsWith(QLatin1String("_id"));
            if (isId && it.value().isString())
                out.insert(k, pattern.arg(it.value().toString()));
            else
                out.insert(k, unsafeIds(it.value(), pattern));
        }
        return out;
    }
    return v;
}

QJsonValue setValues(const QJsonValue& v, const QStringList& names, const QJsonValue& value)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : v.toArray())
            out.append(setValues(item, names, value));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), names.contains(it.key()) ? value : setValues(it.value(), names, value));
        return out;
    }
    return v;
}

// Every member of every object that is no object or list, at any depth,
// becomes null; lists keep their length.
QJsonValue nullFields(const QJsonValue& v)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : v.toArray())
            out.append(item.isObject() || item.isArray() ? nullFields(item) : item);
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QJsonValue value = it.value();
            out.insert(it.key(), value.isObject() || value.isArray() ? nullFields(value) : QJsonValue(QJsonValue::Null));
        }
        return out;
    }
    return v;
}

QJsonValue withoutField(const QJsonValue& v, const QString& name)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : v.toArray())
            out.append(withoutField(item, name));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            // The member is removed at every depth, not only from the root.
            if (it.key() != name)
                out.insert(it.key(), withoutField(it.value(), name));
        }
        return out;
    }
    return v;
}

QJsonValue listsAsObjects(const QJsonValue& v)
{
    if (v.isArray()) {
        QJsonObject out;
        const QJsonArray items = v.toArray();
        for (qsizetype i = 0; i < items.size(); ++i)
            out.insert(QString::number(i), listsAsObjects(items.at(i)));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), listsAsObjects(it.value()));
        return out;
    }
    return v;
}

// The reply grown to at least `megabytes` MB of valid JSON: the entries of its
// "data" list repeated when it has some (a very long list, as a runaway query
// would give), else one long padding text. Written as bytes, not through
// QJsonDocument, so that a large body costs the site little.
void growBody(SiteReply& reply, int megabytes)
{
    // Target size in bytes, at least 1 MB: a megabytes value of 0 or below gives 1048576.
    const qsizetype target = qsizetype(qMax(1, megabytes)) * 1024 * 1024;
    if (!reply.isJson)
        return;
    reply.finalize();
    // A root that is not an object is wrapped as the "data" member, so the output is always one
    // object.
    QJsonObject root = reply.json.isObject() ? reply.json.toObject() : QJsonObject{{QStringLiteral("data"), reply.json}};
    const QJsonArray list = root.value(QStringLiteral("data")).toArray();
    QByteArray grown;
    grown.reserve(target + 4096);
    if (!list.isEmpty()) {
        root.remove(QStringLiteral("data"));
        QByteArray entries;
        for (const QJsonValue& item : list) {
            if (!entries.isEmpty())
                entries += ',';
            // A non-object item is serialized inside a one-item array and the brackets are cut
            // off, because QJsonDocument cannot hold a bare scalar.
            entries += item.isObject() ? QJsonDocument(item.toObject()).toJson(QJsonDocument::Compact)
                                       : QJsonDocument(QJsonArray{item}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        }
        QByteArray head = QJsonDocument(root).toJson(QJsonDocument::Compact);
        head.chop(1); // the closing brace
        grown += head;
        // The comma is left out when the rest of the root is empty, giving "{\"data\":[".
        grown += root.isEmpty() ? "\"data\":[" : ",\"data\":[";
        grown += entries;
        // The whole run of entries is appended again until the target is reached, so the body
        // overshoots the target by at most one run plus a comma.
        while (grown.size() < target) {
            grown += ',';
            grown += entries;
        }
        grown += "]}";
    } else {
        QByteArray head = QJsonDocument(root).toJson(QJsonDocument::Compact);
        head.chop(1);
        grown += head;
        grown += root.isEmpty() ? "\"padding\":\"" : ",\"padding\":\"";
        grown += QByteArray(target, 'x');
        grown += "\"}";
    }
    reply.body = grown;
    reply.isJson = false; // the body is final
}

void changePageList(SiteReply& reply, int delta)
{
    if (!reply.isJson || !reply.json.isObject())
        return;
    QJsonObject root = reply.json.toObject();
    QJsonArray pages = root.value(QStringLiteral("data")).toArray();
    if (delta < 0) {
        // Removes up to -delta entries from the end; a list that is already empty stays empty.
        for (int i = 0; i < -delta && !pages.isEmpty(); ++i)
            pages.removeLast();
    } else if (!pages.isEmpty()) {
        const QJsonObject last = pages.last().toObject();
        const QString lastId = last.value(QStringLiteral("image_id")).toString();
        const QString lastUrl = last.value(QStringLiteral("location")).toString();
        // Extras copy the last page with ids counting on from it. A last image_id of "700" with
        // delta 2 adds "701" and "702", and the id is replaced inside each location text too.
        for (int i = 1; i <= delta; ++i) {
            QJsonObject extra = last;
            const QString id = QString::number(lastId.toLongLong() + i);
            extra.insert(QStringLiteral("image_id"), id);
            QString url = lastUrl;
            // replace() changes only the copy `url`, so lastUrl stays the base for every extra.
            extra.insert(QStringLiteral("location"), url.replace(lastId, id));
            pages.append(extra);
        }
    }
    root.insert(QStringLiteral("data"), pages);
    reply.json = root;
}

} // namespace

void applyFault(const FaultRule& fault, SiteReply& reply)
{
    switch (fault.mode) {
    case Fault::None:
    // These are applied by the server around the reply, so there is nothing to change here.
    case Fault::Delay:
    case Fault::Reset:
        return;
    case Fault::Http500:
        reply = SiteReply::html(QStringLiteral("<html><head><title>500 Internal Server Error</title></head>"
                                               "<body><h1>Internal Server Error</h1></body></html>"),
                                500);
        return;
    case Fault::Http404:
        reply = SiteReply::notFound();
        return;
    case Fault::HtmlPage:
        reply = SiteReply::html(fault.text);
        return;
    case Fault::Redirect:
        reply = SiteReply::redirect(fault.text.toUtf8());
        return;
    case Fault::NotJson:
        reply = SiteReply::html(QStringLiteral("<html><body><p>系统维护中，请稍后再试</p></body></html>"));
        return;
    case Fault::ArrayRoot:
        if (reply.isJson)
            reply.json = QJsonArray{reply.json};
        return;
    case Fault::NumbersForTexts:
        if (reply.isJson)
            reply.json = numbersForTexts(reply.json, fault.pattern.split(QLatin1Char(','), Qt::SkipEmptyParts));
        return;
    case Fault::UnsafeId:
        if (reply.isJson)
            reply.json = unsafeIds(reply.json, fault.pattern.isEmpty() ? QStringLiteral("../%1") : fault.pattern);
        return;
    case Fault::ShortPageList:
        // An amount below 1 counts as 1, so the page list always shrinks or grows by at least one
        // page.
        changePageList(reply, -qMax(1, fault.amount));
        return;
    case Fault::LongPageList:
        changePageList(reply, qMax(1, fault.amount));
        return;
    case Fault::WrongShape:
        if (reply.isJson)
            reply.json = listsAsObjects(reply.json);
        return;
    case Fault::LargeBody:
        growBody(reply, fault.amount);
        return;
    case Fault::Drip:
        return; // the server sends the body slowly
    case Fault::SetNumbers:
        if (reply.isJson)
            reply.json = setValues(reply.json, fault.pattern.split(QLatin1Char(','), Qt::SkipEmptyParts), fault.amount);
        return;
    case Fault::SetTexts:
        if (reply.isJson)
            reply.json = setValues(reply.json, fault.pattern.split(QLatin1Char(','), Qt::SkipEmptyParts), fault.text);
        return;
    case Fault::NullItems:
        if (reply.isJson && reply.json.isObject()) {
            QJsonObject root = reply.json.toObject();
            const QString name = fault.pattern.isEmpty() ? QStringLiteral("data") : fault.pattern;
            // Each item of the named list (default "data") becomes null and the count is kept.
            // Nothing changes if the root is not an object or that member is not a list.
            if (root.value(name).isArray()) {
                const qsizetype count = root.value(name).toArray().size();
                QJsonArray nulls;
                for (qsizetype i = 0; i < count; ++i)
                    nulls.append(QJsonValue::Null);
                root.insert(name, nulls);
                reply.json = root;
            }
        }
        return;
    case Fault::NullFields:
        if (reply.isJson)
            reply.json = fault.pattern.isEmpty()
                ? nullFields(reply.json)
                : setValues(reply.json, fault.pattern.split(QLatin1Char(','), Qt::SkipEmptyParts), QJsonValue::Null);
        return;
    case Fault::DropField:
        if (reply.isJson)
            reply.json = withoutField(reply.json, fault.pattern);
        return;
    case Fault::Truncated:
        reply.finalize();
        // Cuts the encoded body to half its bytes, so a 101-byte body keeps 50 and no longer
        // parses.
        reply.body.truncate(reply.body.size() / 2);
        return;
    case Fault::InvalidUtf8: {
        reply.finalize();
        // The invalid bytes go just after the first "\":\"", which is the start of a string value.
        // A body without one gets two bad bytes at its end.
        const qsizetype at = reply.body.indexOf("\":\"");
        if (at >= 0)
            reply.body.insert(at + 3, QByteArray("\xff\xfe\xc3\x28", 4));
        else
            reply.body.append(QByteArray("\xff\xfe", 2));
        return;
    }
    }
}

namespace {
const QList<QPair<Fault, QString>>& faultNames()
{
    // Names are matched exactly and case-sensitively by faultFromName.
    static const QList<QPair<Fault, QString>> names{
        {Fault::None, QStringLiteral("none")},
        {Fault::Delay, QStringLiteral("delay")},
        {Fault::Http500, QStringLiteral("http500")},
        {Fault::Http404, QStringLiteral("http404")},
        {Fault::Reset, QStringLiteral("reset")},
        {Fault::InvalidUtf8, QStringLiteral("invalid-utf8")},
        {Fault::NumbersForTexts, QStringLiteral("numbers")},
        {Fault::UnsafeId, QStringLiteral("unsafe-id")},
        {Fault::ShortPageList, QStringLiteral("short-pages")},
        {Fault::LongPageList, QStringLiteral("long-pages")},
        {Fault::NotJson, QStringLiteral("not-json")},
        {Fault::ArrayRoot, QStringLiteral("array-root")},
        {Fault::Truncated, QStringLiteral("truncated")},
        {Fault::WrongShape, QStringLiteral("wrong-shape")},
        {Fault::LargeBody, QStringLiteral("large")},
        {Fault::Drip, QStringLiteral("drip")},
        {Fault::DropField, QStringLiteral("drop-field")},
        {Fault::SetNumbers, QStringLiteral("set-numbers")},
        {Fault::SetTexts, QStringLiteral("set-texts")},
        {Fault::NullItems, QStringLiteral("null-items")},
        {Fault::NullFields, QStringLiteral("null-fields")},
        {Fault::HtmlPage, QStringLiteral("html-page")},
        {Fault::Redirect, QStringLiteral("redirect")},
    };
    return names;
}
} // namespace

std::optional<Fault> faultFromName(const QString& name)
{
    // Linear search through the table; an unknown name gives nullopt.
    for (const auto& p : faultNames()) {
        if (p.second == name)
            return p.first;
    }
    return std::nullopt;
}

} // namespace devsite
