#pragma once

#include <QJsonObject>
#include <QString>

namespace platform {

// The usage-statistics client. On this platform every event is appended,
// one JSON object a line, to "statistics.log" in the outside services'
// folder; nothing leaves the machine. The application key is never written.
class StatisticsClient {
public:
    static StatisticsClient& shared();

    // Starts the client: later events are recorded. `reportPolicy` 0 sends
    // at every start on the tablet; here it is only recorded.
    void startWithAppkey(const QString& appKey, int reportPolicy, const QString& channelId);
    bool isStarted() const { return m_started; }

    void event(const QString& eventId, const QString& label = {});

    static QString logFilePath();

private:
    StatisticsClient() = default;
    void append(const QJsonObject& record);

    bool m_started = false;
};

} // namespace platform
