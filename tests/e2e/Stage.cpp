#include "Stage.h"

#include "support/TestWaits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

// Every wait of the road comes here or to waitForLine: given as a plain
// build needs it, it grows with the sanitizer the app and the stand-in were
// built with.
bool waitUntil(const std::function<bool()>& cond, int timeoutMs, int pollMs)
{
    const QDeadlineTimer deadline(testsupport::waitMs(timeoutMs));
    while (true) {
        if (cond())
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(pollMs);
    }
}

QStringList appLogFaults(const QString& logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression report(QStringLiteral(
        "^(==\\d+==\\s*)?(ERROR: (Address|Leak)Sanitizer|WARNING: ThreadSanitizer)|: runtime error: "
        // A widget drawn on a device that another painter holds is not drawn.
        "|^QPainter::begin: "));
    QStringList found;
    while (!log.atEnd()) {
        const QString line = QString::fromLocal8Bit(log.readLine()).trimmed();
        if (report.match(line).hasMatch())
            found << line;
    }
    return found;
}

namespace {

// Waits for a line on the process's standard output that matches pattern;
// the first capture, or an empty text after timeoutMs.
QString waitForLine(QProcess& process, const QRegularExpression& pattern, int timeoutMs, QByteArray* seen)
{
    const QDeadlineTimer deadline(testsupport::waitMs(timeoutMs));
    while (!deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        seen->append(process.readAllStandardOutput());
        const QRegularExpressionMatch m = pattern.match(QString::fromLocal8Bit(*seen));
        if (m.hasMatch())
            return m.captured(1);
    }
    return {};
}

void endProcess(QProcess& process, int graceMs = 5000)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// How a program of ours ended, or an empty text when it ended by itself
// with status 0. A sanitized build's leak check runs at exit and aborts the
// program when it fails (exit status 134), so a crash here is as much a
// fault as one during the road.
QString endingFault(const QProcess& process, const QString& name)
{
    if (process.state() != QProcess::NotRunning)
        return QStringLiteral("%1 is still running").arg(name);
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("%1 crashed (signal or abort; see its log)").arg(name);
    if (process.exitCode() != 0)
        return QStringLiteral("%1 ended with status %2").arg(name).arg(process.exitCode());
    return {};
}

} // namespace

// XServer ---------------------------------------------------------------------

XServer::~XServer()
{
    stop();
}

bool XServer::start(const QString& logPath)
{
    // -displayfd 1: the server takes the first free display and writes its
    // number on standard output once it accepts clients.
    m_process.setStandardErrorFile(logPath);
    m_process.start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-noreset") });
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb does not start: %1").arg(m_process.errorString());
        return false;
    }
    QByteArray seen;
    const QString number = waitForLine(m_process, QRegularExpression(QStringLiteral("^(\\d+)\\s*$"),
        QRegularExpression::MultilineOption), 20000, &seen);
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb gave no display number");
        stop();
        return false;
    }
    m_display = QLatin1Char(':') + number;
    return true;
}

void XServer::stop()
{
    endProcess(m_process);
}

// SiteProcess -------------------------------------------------------------------

SiteProcess::~SiteProcess()
{
    stop();
}

bool SiteProcess::start(const QString& program, const QString& dataDir, const QString& logPath, quint16 port)
{
    m_program = program;
    m_dataDir = dataDir;
    m_logPath = logPath;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    m_process.setStandardErrorFile(logPath, QIODevice::Append);
    m_process.start(program,
        { QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"), dataDir,
            QStringLiteral("--test-controls") });
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("devsite does not start: %1").arg(m_process.errorString());
        return false;
    }
    QByteArray seen;
    const QString found = waitForLine(m_process,
        QRegularExpression(QStringLiteral("application server http://127\\.0\\.0\\.1:(\\d+)/")), 30000, &seen);
    QFile log(logPath);
    if (log.open(QIODevice::Append))
        log.write(seen);
    if (found.isEmpty()) {
        m_error = QStringLiteral("devsite did not say where it listens");
        stop();
        return false;
    }
    m_port = quint16(found.toUInt());
    return true;
}

bool SiteProcess::stop()
{
    // SIGTERM quits it as a quit does; a sanitized build then checks for
    // leaks, which takes its time.
    endProcess(m_process, 120000);
    m_error = endingFault(m_process, QStringLiteral("the site"));
    return m_error.isEmpty();
}

bool SiteProcess::restart()
{
    if (!stop())
        return false;
    return start(m_program, m_dataDir, m_logPath, m_port);
}

QUrl SiteProcess::appUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QUrl SiteProcess::payUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/pay/").arg(m_port));
}

namespace {

// Polled rather than connected to: a connection to the reply hands its
// slot object to Qt's network thread, which may free it there.
void waitForReply(QNetworkReply* reply, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!reply->isFinished() && !deadline.hasExpired())
        QTest::qWait(10);
}

} // namespace

QByteArray SiteProcess::get(const QString& pathAndQuery, int timeoutMs) const
{
    QNetworkAccessManager manager;
    QNetworkRequest request(appUrl().resolved(QUrl(pathAndQuery)));
    QNetworkReply* reply = manager.get(request);
    waitForReply(reply, timeoutMs);
    QByteArray body;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
        body = reply->readAll();
    else
        reply->abort();
    delete reply;
    return body;
}

SiteProcess::Answer SiteProcess::post(const QString& path, const QList<QPair<QString, QString>>& form, int timeoutMs) const
{
    QUrlQuery fields;
    for (const auto& [name, value] : form)
        fields.addQueryItem(name, value);
    QNetworkAccessManager manager;
    QNetworkRequest request(appUrl().resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.post(request, fields.toString(QUrl::FullyEncoded).toUtf8());
    waitForReply(reply, timeoutMs);
    Answer answer;
    if (reply->isFinished()) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.location = QString::fromUtf8(reply->rawHeader("Location"));
        answer.body = reply->readAll();
    } else {
        reply->abort();
    }
    delete reply;
    return answer;
}

QJsonObject SiteProcess::getJson(const QString& pathAndQuery, int timeoutMs) const
{
    return QJsonDocument::fromJson(get(pathAndQuery, timeoutMs)).object();
}

QJsonArray SiteProcess::requestLog() const
{
    return getJson(QStringLiteral("__control/log")).value(QStringLiteral("requests")).toArray();
}

void SiteProcess::clearLog() const
{
    get(QStringLiteral("__control/log/clear"));
}

QList<QJsonObject> SiteProcess::requests(const QString& path, const QJsonObject& query) const
{
    QList<QJsonObject> found;
    for (const QJsonValue& v : requestLog()) {
        const QJsonObject r = v.toObject();
        if (r.value(QStringLiteral("path")).toString() != path)
            continue;
        const QJsonObject asked = r.value(QStringLiteral("query")).toObject();
        const QJsonObject form = r.value(QStringLiteral("form")).toObject();
        bool all = true;
        for (auto it = query.begin(); it != query.end() && all; ++it)
            all = asked.value(it.key()) == it.value() || form.value(it.key()) == it.value();
        if (all)
            found.append(r);
    }
    return found;
}

QString SiteProcess::loginKey(const QString& role) const
{
    return getJson(QStringLiteral("__control/key?role=") + role).value(QStringLiteral("key")).toString();
}

// AppProcess --------------------------------------------------------------------

AppProcess::~AppProcess()
{
    kill();
}

bool AppProcess::start(const QString& program, const QString& display, const QString& home,
    const SiteProcess& site, const QString& desktopDir, const QString& logPath)
{
    QDir().mkpath(desktopDir);
    m_openedFile = desktopDir + QStringLiteral("/opened.txt");
    QFile opener(desktopDir + QStringLiteral("/xdg-open"));
    if (!opener.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write the recording opener");
        return false;
    }
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$INKFOX_E2E_OPENED\"\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), desktopDir + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("INKFOX_E2E_OPENED"), m_openedFile);
    // The desktop's own folders inside the test's, so that nothing the app
    // registers with the desktop lands in the real home.
    for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" }) {
        const QString dir = desktopDir + QStringLiteral("/") + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(name), dir);
    }
    // A desktop of none: the toolkit hands addresses to xdg-open.
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("BROWSER"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("INKFOX_HOME"), home);
    env.insert(QStringLiteral("INKFOX_APP_SERVER"), site.appUrl().toString());
    env.insert(QStringLiteral("INKFOX_PAY_SERVER"), site.payUrl().toString());
    env.insert(QStringLiteral("INKFOX_SECRET_BACKEND"), QStringLiteral("file"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // Under AddressSanitizer the road's app opens the site's pages in a real
    // X window: their frames are drawn by Mesa, which compiles shaders on
    // the main thread, so the allocations' stacks are taken with the fast
    // unwinder there (the slow one takes minutes over each compile, and
    // hangs on the unwind tables llvmpipe registers); and Chromium frees
    // with a sized delete of another size when a page goes, ignored as in
    // the suites that open web pages.
    if (const QString asan = env.value(QStringLiteral("ASAN_OPTIONS")); !asan.isEmpty())
        env.insert(QStringLiteral("ASAN_OPTIONS"),
            asan + QStringLiteral(":fast_unwind_on_malloc=1:new_delete_type_mismatch=0"));
    // No session bus, no desktop settings: the app looks the same wherever
    // the test runs.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    env.insert(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"), QStringLiteral("0"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(logPath, QIODevice::Append);
    m_program = program;
    m_logPath = logPath;
    m_process.start(program, {});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("the app does not start: %1").arg(m_process.errorString());
        return false;
    }
    return true;
}

bool AppProcess::waitForExit(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning) {
        m_error = endingFault(m_process, QStringLiteral("the app"));
        return m_error.isEmpty();
    }
    const bool ended = waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        kill();
        m_error = QStringLiteral("the app did not end after its window was closed");
        return false;
    }
    m_error = endingFault(m_process, QStringLiteral("the app"));
    return m_error.isEmpty();
}

QStringList AppProcess::openedUrls() const
{
    QFile file(m_openedFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool AppProcess::handOver(const QString& url, int timeoutMs)
{
    QProcess opener;
    opener.setProcessEnvironment(m_process.processEnvironment());
    opener.setProcessChannelMode(QProcess::MergedChannels);
    opener.setStandardOutputFile(m_logPath, QIODevice::Append);
    opener.start(m_program, { QStringLiteral("--open-url"), url });
    if (!opener.waitForStarted(10000)) {
        m_error = QStringLiteral("the hand-over does not start: %1").arg(opener.errorString());
        return false;
    }
    // It only passes the address to the running app; a wait here keeps
    // nothing of the test's own from running that the app needs.
    if (!waitUntil([&] { return opener.state() == QProcess::NotRunning; }, timeoutMs)) {
        endProcess(opener);
        m_error = QStringLiteral("the hand-over does not end");
        return false;
    }
    if (opener.exitStatus() != QProcess::NormalExit || opener.exitCode() != 0) {
        m_error = QStringLiteral("the hand-over ended with status %1").arg(opener.exitCode());
        return false;
    }
    return true;
}

void AppProcess::kill()
{
    endProcess(m_process);
}
