#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The three programs of the end-to-end road, each in its own process: an X
// server, the stand-in site and the app. Nothing here looks inside the app;
// the site is asked only through its HTTP paths and its test controls.

// Polls cond every pollMs while running the event loop, until it holds or
// timeoutMs pass. True when it held.
bool waitUntil(const std::function<bool()>& cond, int timeoutMs, int pollMs = 100);

// The first line of every report a sanitizer (address, leak, undefined
// behaviour, thread) wrote into the log at logPath, and every warning of a
// widget Qt could not draw; none for a clean log.
QStringList appLogFaults(const QString& logPath);

// A virtual X server at 1024x768, on a display number it picks itself.
class XServer {
public:
    ~XServer();
    bool start(const QString& logPath);
    void stop();
    QString display() const { return m_display; }
    QString errorString() const { return m_error; }

private:
    QProcess m_process;
    QString m_display;
    QString m_error;
};

// inkfox-devsite with its test controls. A restart keeps its data folder
// and port, so the app finds it where it was.
class SiteProcess {
public:
    ~SiteProcess();
    bool start(const QString& program, const QString& dataDir, const QString& logPath, quint16 port = 0);
    // Stops it with SIGTERM, as a user's kill does; false, with the reason
    // in errorString(), unless it then ended by itself with status 0.
    bool stop();
    bool restart();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    QUrl appUrl() const;
    QUrl payUrl() const;
    QString errorString() const { return m_error; }

    // A GET on the site; the JSON answer, or an empty object when there is
    // none.
    QJsonObject getJson(const QString& pathAndQuery, int timeoutMs = 10000) const;
    QByteArray get(const QString& pathAndQuery, int timeoutMs = 10000) const;
    // A form POST on the site as a browser's form sends it, without
    // following a redirect: the status and, for a redirect, where it points.
    struct Answer {
        int status = 0;
        QString location;
        QByteArray body;
    };
    Answer post(const QString& path, const QList<QPair<QString, QString>>& form, int timeoutMs = 10000) const;

    // The request log since the last clearLog().
    QJsonArray requestLog() const;
    void clearLog() const;
    // Requests in the log to path (exact) whose query holds every given
    // name=value.
    QList<QJsonObject> requests(const QString& path, const QJsonObject& query = {}) const;
    // A login key of a demo account, as a signed-in app would send it.
    QString loginKey(const QString& role) const;

private:
    QProcess m_process;
    QString m_program;
    QString m_dataDir;
    QString m_logPath;
    quint16 m_port = 0;
    QString m_error;
};

// The app, started the way a user starts it, against the site.
class AppProcess {
public:
    ~AppProcess();
    // Web addresses the app hands to the desktop go to a recording opener
    // (an "xdg-open" of our own first on its PATH) and never to a browser;
    // desktopDir holds it, the list of what it was given and the desktop's
    // data, config, cache and runtime folders.
    bool start(const QString& program, const QString& display, const QString& home, const SiteProcess& site,
        const QString& desktopDir, const QString& logPath);
    // The addresses the app asked the desktop to open, oldest first.
    QStringList openedUrls() const;
    // Runs "inkfox --open-url url" in the app's own environment, as the
    // desktop does for an address in the app's scheme, and waits for it to
    // end; true when it ended by itself with status 0.
    bool handOver(const QString& url, int timeoutMs = 20000);
    // Waits for the app to end by itself (after its window was closed);
    // ends it the hard way after timeoutMs and answers false then, and
    // false too, with the reason in errorString(), unless it ended with
    // status 0.
    bool waitForExit(int timeoutMs);
    void kill();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QString errorString() const { return m_error; }

private:
    QProcess m_process;
    QString m_program;
    QString m_logPath;
    QString m_openedFile;
    QString m_error;
};
