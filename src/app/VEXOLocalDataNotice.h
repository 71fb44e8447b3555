#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Tells the reader, once, that local records were lost or set aside (a
// damaged store, log, user record, settings, history ...), or that the
// disk that holds them is too full to open or keep them (which is no
// damage: nothing was set aside): one alert "温馨提醒" for what start-up
// found, and one for each later loss. Each loss is told once: the damaged
// file has gone aside, so the next start finds nothing to tell. The alert
// comes before any other; those wait until it is answered. Main thread;
// made by start-up once the window shows.
class VEXOLocalDataNotice : public QObject {
    Q_OBJECT
public:
    explicit VEXOLocalDataNotice(QObject* parent = nullptr);

    // The alert's text for the kinds of records noted (the names the log
    // uses; see platform::LocalDataLosses).
    static QString messageFor(const QStringList& kinds);
    // The alert's text for a full disk.
    static QString diskFullMessage();

private:
    void announce();

    bool m_scheduled = false;
};
