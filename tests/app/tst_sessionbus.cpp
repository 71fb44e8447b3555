// A desktop without a session bus: the app runs without one rather than
// launch one. The D-Bus library would fork its launcher at the first use of
// the bus and hold up the thread that asked; the keychain, which is asked
// then, finds no bus and the secrets go to the private file.

#include "platform/SessionBus.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Puts the variables back as they were when it goes.
class SavedEnvironment {
public:
    explicit SavedEnvironment(QList<const char*> names)
    {
        for (const char* name : names)
            m_saved.append({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
    }
    ~SavedEnvironment()
    {
        for (const Saved& s : m_saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    QList<Saved> m_saved;
};

} // namespace

class TestSessionBus : public QObject {
    Q_OBJECT

private slots:
    void aBusOfTheDesktopIsKept_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named by the environment") << "unix:path=/nowhere/bus" << false << "unix:path=/nowhere/bus";
        QTest::newRow("listening at its usual place") << QString() << true << QString();
        QTest::newRow("none") << QString() << false << QString::fromLatin1(platform::SessionBus::kNoBusAddress);
    }

    void aBusOfTheDesktopIsKept()
    {
        QFETCH(QString, named);
        QFETCH(bool, listening);
        QFETCH(QString, expected);
        SavedEnvironment saved({ "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR" });
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QLocalServer bus;
        if (listening)
            QVERIFY(bus.listen(runtime.filePath("bus")));
        if (named.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", named.toUtf8());

        QCOMPARE(platform::SessionBus::keepFromLaunchingOne(), expected == platform::SessionBus::kNoBusAddress);
        QCOMPARE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), !expected.isEmpty());
        QCOMPARE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), expected);
    }

    // The app itself, on an X display's desktop that has no session bus and
    // with the keychain asked as on a desktop: the bus launcher (a stand-in
    // first on the search path, which notes each run) never runs, and the
    // login key goes to the private file.
    void theAppLaunchesNoBus()
    {
        testsupport::TestHome home;
        QTemporaryDir scratch;
        const QString bin = scratch.filePath("bin");
        QVERIFY(QDir().mkpath(bin));
        const QString launcher = bin + "/dbus-launch";
        const QString runs = scratch.filePath("launcher-runs");
        {
            QFile script(launcher);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\necho \"$@\" >> \"$INKFOX_TEST_LAUNCHER_RUNS\"\nexit 1\n");
        }
        QVERIFY(QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QDir().mkpath(scratch.filePath("runtime")));
        QVERIFY(QFile::setPermissions(scratch.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.remove("INKFOX_SECRET_BACKEND");
        env.insert("INKFOX_TEST_LAUNCHER_RUNS", runs);
        env.insert("XDG_RUNTIME_DIR", scratch.filePath("runtime"));
        // The library launches a bus for an X display's desktop only; the app
        // itself draws offscreen.
        env.insert("DISPLAY", ":97");
        env.insert("PATH", bin + ":" + env.value("PATH"));
        env.insert("INKFOX_HOME", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray log;
        connect(&app, &QProcess::readyRead, this, [&] { log += app.readAll(); });
        app.start(QStringLiteral(INKFOX_APP_BINARY), {});
        QVERIFY(app.waitForStarted(10000));
        // The secret store chooses its place once the first frame is out.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("SecretStore:"), 30000);
        QTest::qWait(500);
        app.kill();
        app.waitForFinished(10000);

        QVERIFY2(!QFileInfo::exists(runs), qPrintable(QString::fromUtf8(log)));
        QVERIFY2(log.contains("secrets are kept in a private file in the support folder (no keychain answered)"),
            log.constData());
        // The keychain was asked: its library, loaded at that first use, was
        // found beside the core library.
        QVERIFY2(!log.contains("keychain library could not be loaded"), log.constData());
    }
};

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
