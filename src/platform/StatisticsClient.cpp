/*
 * Logs usage events as one JSON object per line in statistics.log in the outside services' folder,
 * each stamped with the time in seconds. startWithAppkey() must come first: it turns logging on
 * and writes a start record that notes only whether an app key was given, never the key itself.
 * event() writes nothing before that call.
 */
#include "platform/StatisticsClient.h"

#include "platform/FileAppend.h"
#include "platform/OutsideServiceSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace platform {

StatisticsClient& StatisticsClient::shared()
{
    static StatisticsClient client;
    return client;
}

QString StatisticsClient::logFilePath()
{
    return OutsideServiceSettings::storageFolder() + QStringLiteral("statistics.log");
}

void StatisticsClient::startWithAppkey(const QString& appKey, int reportPolicy, const QString& channelId)
{
    m_started = true;
    append({ { QStringLiteral("event"), QStringLiteral("start") },
        { QStringLiteral("hasAppKey"), !appKey.isEmpty() },
        { QStringLiteral("reportPolicy"), reportPolicy },
        { QStringLiteral("channel"), channelId } });
}

void StatisticsClient::event(const QString& eventId, const QString& label)
{
    // Events sent before the start are dropped, not queued.
    if (!m_started)
        return;
    QJsonObject record { { QStringLiteral("event"), eventId } };
    if (!label.isEmpty())
        record.insert(QStringLiteral("label"), label);
    append(record);
}

void StatisticsClient::append(const QJsonObject& record)
{
    QJsonObject line = record;
    line.insert(QStringLiteral("time"), QDateTime::currentSecsSinceEpoch());
    const QString path = logFilePath();
    // The results of making the folder and of appending are not checked, so a failed write is
    // never reported to the caller.
    QDir().mkpath(QFileInfo(path).absolutePath());
    appendWhole(path, QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace platform
