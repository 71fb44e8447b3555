#pragma once

// The stand-in site started as a process of its own for the benchmarks, so
// that its drawing, its threads and its memory do not count as the app's.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace bench {

// A GET waited for in a local loop; the body, empty on failure.
inline QByteArray httpGet(const QUrl& url)
{
    static auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkReply* reply = manager->get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

struct Site {
    QProcess process;
    QUrl base;

    // Starts build/devsite/inkfox-devsite on a free port with the demo seed
    // and its test controls, and waits for it to name its address.
    // `launcher`: a command to start it under (e.g. taskset with its cores).
    bool start(const QString& dataDir, const QStringList& launcher = {})
    {
        QStringList command = launcher;
        command << QCoreApplication::applicationDirPath() + QStringLiteral("/../devsite/inkfox-devsite") << "--port"
                << "0" << "--data" << dataDir << "--seed" << "1" << "--test-controls";
        process.setProgram(command.takeFirst());
        process.setArguments(command);
        process.start();
        if (!process.waitForStarted(10000))
            return false;
        QByteArray out;
        QElapsedTimer t;
        t.start();
        const QRegularExpression re(QStringLiteral("application server (\\S+)"));
        while (t.elapsed() < 60000) {
            process.waitForReadyRead(200);
            out += process.readAllStandardOutput();
            const auto m = re.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                base = QUrl(m.captured(1));
                return true;
            }
        }
        return false;
    }
    ~Site()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    void control(const QString& path, const QString& query)
    {
        httpGet(QUrl(base.toString() + QStringLiteral("__control/") + path + QStringLiteral("?") + query));
    }
};

} // namespace bench
