#pragma once

// What the download bench reads off the stand-in site's request log: the
// arrivals of a run's requests, the pauses between them and, with a delay a
// reply, how long the client's two transfer slots stood idle at the site.

#include "SiteProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace bench {

// The requests the site's log holds from `sinceMs` on (wall clock), by
// their arrival: the time and the path.
inline std::vector<std::pair<qint64, QString>> siteArrivals(const QUrl& base, qint64 sinceMs)
{
    const QJsonArray log = QJsonDocument::fromJson(bench::httpGet(QUrl(base.toString() + QStringLiteral("__control/log"))))
                               .object()
                               .value(QStringLiteral("requests"))
                               .toArray();
    std::vector<std::pair<qint64, QString>> arrivals;
    for (const QJsonValue& v : log) {
        const QJsonObject o = v.toObject();
        const qint64 at = qint64(o.value(QStringLiteral("time_ms")).toDouble());
        const QString path = o.value(QStringLiteral("path")).toString();
        if (at >= sinceMs && !path.startsWith(QLatin1String("__control")))
            arrivals.emplace_back(at, path);
    }
    std::sort(arrivals.begin(), arrivals.end());
    return arrivals;
}

// With a delay a reply: the share of the two transfer slots' time, from the
// first arrival to the last reply, that no request held at the site (each
// counted as held for the delay from its arrival, so the site's own time
// beyond the delay counts as idle, for every client alike).
inline double idleSlotShare(const std::vector<std::pair<qint64, QString>>& arrivals, int latencyMs)
{
    if (arrivals.empty())
        return -1;
    std::vector<std::pair<qint64, int>> steps;
    for (const auto& [at, path] : arrivals) {
        steps.emplace_back(at, 1);
        steps.emplace_back(at + latencyMs, -1);
    }
    std::sort(steps.begin(), steps.end());
    double idle = 0;
    int held = 0;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        held += steps[i].second;
        idle += std::max(0, 2 - held) * double(steps[i + 1].first - steps[i].first);
    }
    const double span = double(steps.back().first - steps.front().first);
    return span > 0 ? idle / (2 * span) : 0;
}

// The pauses of 5 ms or more between one arrival and the next, those
// before a chapter's page list apart.
struct ArrivalGaps {
    int count = 0;
    double ms = 0;
    int beforeLists = 0;
    double beforeListsMs = 0;
};

inline ArrivalGaps arrivalGaps(const std::vector<std::pair<qint64, QString>>& arrivals)
{
    ArrivalGaps gaps;
    for (size_t i = 1; i < arrivals.size(); ++i) {
        const double gap = double(arrivals[i].first - arrivals[i - 1].first);
        if (gap < 5)
            continue;
        ++gaps.count;
        gaps.ms += gap;
        if (arrivals[i].second.contains(QLatin1String("chapter_127"))) {
            ++gaps.beforeLists;
            gaps.beforeListsMs += gap;
        }
    }
    return gaps;
}

// Appends the arrivals (ms after `sinceMs`, path) to `file`, when named.
inline void appendArrivals(const QString& file, const std::vector<std::pair<qint64, QString>>& arrivals, qint64 sinceMs)
{
    if (file.isEmpty())
        return;
    QFile out(file);
    if (!out.open(QIODevice::Append | QIODevice::Text))
        return;
    out.write("run\n");
    for (const auto& [at, path] : arrivals)
        out.write(QByteArray::number(at - sinceMs) + ' ' + path.toUtf8() + '\n');
}

} // namespace bench
