#include "Faults.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace devsite {

void FaultTable::set(const QString& path, const FaultRule& rule)
{
    if (rule.mode == Fault::None)
        m_faults.remove(path);
    else
        m_faults.insert(path, rule);
}

void FaultTable::clear()
{
    m_faults.clear();
}

std::optional<FaultRule> FaultTable::take(const QString& path)
{
    auto it = m_faults.find(path);
    if (it == m_faults.end()) {
        it = m_faults.begin();
        for (; it != m_faults.end(); ++it) {
            if (it.key().endsWith(QLatin1Char('*')) && path.startsWith(it.key().chopped(1)))
                break;
        }
    }
    if (it == m_faults.end())
        return std::nullopt;
    FaultRule rule = it.value();
    if (it->count > 0 && --it->count == 0)
        m_faults.erase(it);
    return rule;
}

namespace {

QJsonValue numbersForTexts(const QJsonValue& v)
{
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
            out.append(numbersForTexts(item));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), numbersForTexts(it.value()));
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

QJsonValue setNumbers(const QJsonValue& v, const QStringList& names, int number)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : v.toArray())
            out.append(setNumbers(item, names, number));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), names.contains(it.key()) ? QJsonValue(number) : setNumbers(it.value(), names, number));
        return out;
    }
    return v;
}

void changePageList(SiteReply& reply, int delta)
{
    if (!reply.isJson || !reply.json.isObject())
        return;
    QJsonObject root = reply.json.toObject();
    QJsonArray pages = root.value(QStringLiteral("data")).toArray();
    if (delta < 0) {
        for (int i = 0; i < -delta && !pages.isEmpty(); ++i)
            pages.removeLast();
    } else if (!pages.isEmpty()) {
        const QJsonObject last = pages.last().toObject();
        const QString lastId = last.value(QStringLiteral("image_id")).toString();
        const QString lastUrl = last.value(QStringLiteral("location")).toString();
        for (int i = 1; i <= delta; ++i) {
            QJsonObject extra = last;
            const QString id = QString::number(lastId.toLongLong() + i);
            extra.insert(QStringLiteral("image_id"), id);
            QString url = lastUrl;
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
    case Fault::NotJson:
        reply = SiteReply::html(QStringLiteral("<html><body><p>系统维护中，请稍后再试</p></body></html>"));
        return;
    case Fault::ArrayRoot:
        if (reply.isJson)
            reply.json = QJsonArray{reply.json};
        return;
    case Fault::NumbersForTexts:
        if (reply.isJson)
            reply.json = numbersForTexts(reply.json);
        return;
    case Fault::UnsafeId:
        if (reply.isJson)
            reply.json = unsafeIds(reply.json, fault.pattern.isEmpty() ? QStringLiteral("../%1") : fault.pattern);
        return;
    case Fault::ShortPageList:
        changePageList(reply, -qMax(1, fault.amount));
        return;
    case Fault::LongPageList:
        changePageList(reply, qMax(1, fault.amount));
        return;
    case Fault::SetNumbers:
        if (reply.isJson)
            reply.json = setNumbers(reply.json, fault.pattern.split(QLatin1Char(','), Qt::SkipEmptyParts), fault.amount);
        return;
    case Fault::Truncated:
        reply.finalize();
        reply.body.truncate(reply.body.size() / 2);
        return;
    case Fault::InvalidUtf8: {
        reply.finalize();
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
        {Fault::SetNumbers, QStringLiteral("set-numbers")},
    };
    return names;
}
} // namespace

std::optional<Fault> faultFromName(const QString& name)
{
    for (const auto& p : faultNames()) {
        if (p.second == name)
            return p.first;
    }
    return std::nullopt;
}

} // namespace devsite
