#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>
#include "support/TestWaits.h"

namespace testsupport {

// Runs the app `binary` offscreen on the home `home` until its auto-login
// has answered (at most 30 s), then kills it; its log. `answered` says
// whether the answer came.
inline QByteArray runAppUntilLogin(const QString& binary, const QString& home, bool* answered)
{
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("INKFOX_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray log;
    QObject::connect(&app, &QProcess::readyRead, [&] { log += app.readAll(); });
    app.start(binary, {});
    *answered = app.waitForStarted(10000)
        && QTest::qWaitFor([&] { return log.contains("auto-login answered"); }, testsupport::waitMs(30000));
    app.kill();
    app.waitForFinished(10000);
    return log;
}

} // namespace testsupport
