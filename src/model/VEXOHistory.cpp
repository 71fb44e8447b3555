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
