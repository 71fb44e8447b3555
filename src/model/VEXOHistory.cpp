/*
 * Holds the search keywords newest first and moves them to and from a JSON object holding one
 * string array.
 */
#include "model/VEXOHistory.h"

#include <QJsonArray>

QJsonObject VEXOHistory::toArchive() const
{
    return QJsonObject { { QStringLiteral("historyListArray"), QJsonArray::fromStringList(m_historyListArray) } };
}

VEXOHistory VEXOHistory::fromArchive(const QJsonObject& archive)
{
    VEXOHistory history;
    const QJsonArray list = archive.value(QStringLiteral("historyListArray")).toArray();
    for (const QJsonValue& v : list) {
        if (v.isString())
            history.m_historyListArray.append(v.toString());
    }
    return history;
}

void VEXOHistory::addSearchKey(const QString& keyword)
{
    if (keyword.isEmpty())
        return;
    m_historyListArray.removeOne(keyword);
    // Trimming to four before the prepend leaves at most five; with six entries loaded from an
    // archive and a new keyword, two entries go.
    while (m_historyListArray.size() >= kMaxCount)
        m_historyListArray.removeLast();
    m_historyListArray.prepend(keyword);
}
