/*
 * Qt Test cases for VEXOSystemConfig. They check that the app and pay server base URLs come from
 * environment variables first, then from values stored in UserDefaults, then from built-in
 * defaults, and that a trailing slash is added. They also check that version strings compare by
 * their numbers. ScopedEnv changes one variable for the length of a scope and restores it
 * afterwards, so each data row starts from the caller's environment. Guards declared later are
 * destroyed first, which undoes the changes in reverse order.
 */
#include "state/VEXOSystemConfig.h"
#include "platform/UserDefaults.h"
#include "support/TestHome.h"

#include <QTest>

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // The constructor records whether the variable existed and its old value before changing it. A
    // null QByteArray, as in QByteArray(), means the variable is removed rather than set.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // m_had separates "was unset" from "was set", so a variable that was absent before is removed
    // again rather than left set.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the string literals used here
    // do.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class TestSystemConfig : public QObject {
    Q_OBJECT
private slots:
    void baseUrls_data()
    {
        QTest::addColumn<QByteArray>("app");
        QTest::addColumn<QByteArray>("pay");
        QTest::addColumn<QString>("appBase");
        QTest::addColumn<QString>("payBase");
        // The null byte arrays leave both variables unset, so this row expects the built-in
        // defaults.
        QTest::newRow("defaults") << QByteArray() << QByteArray()
                                  << "http://127.0.0.1:8765/" << "http://127.0.0.1:8765/pay/";
        QTest::newRow("overridden") << QByteArray("http://10.0.0.5:9000/api/") << QByteArray("https://pay.test/")
                                    << "http://10.0.0.5:9000/api/" << "https://pay.test/";
        QTest::newRow("slash added") << QByteArray("http://127.0.0.1:4000") << QByteArray("http://127.0.0.1:4000/pay")
                                     << "http://127.0.0.1:4000/" << "http://127.0.0.1:4000/pay/";
        // The expected columns show that a value that does not parse as a URL, or that uses an ftp
        // scheme, is dropped in favour of the default rather than returned.
        QTest::newRow("unusable ignored") << QByteArray("not a url") << QByteArray("ftp://host/")
                                          << "http://127.0.0.1:8765/" << "http://127.0.0.1:8765/pay/";
    }

    void baseUrls()
    {
        QFETCH(QByteArray, app);
        QFETCH(QByteArray, pay);
        QFETCH(QString, appBase);
        QFETCH(QString, payBase);
        // The TestHome is created before the guards, so it is destroyed after the environment has
        // been restored.
        testsupport::TestHome home;
        ScopedEnv a("INKFOX_APP_SERVER", app);
        ScopedEnv p("INKFOX_PAY_SERVER", pay);
        QCOMPARE(VEXOSystemConfig::getWebServiceUrlBase(), appBase);
        QCOMPARE(VEXOSystemConfig::getPayWebServiceUrlBase(), payBase);
    }

    void userDefaultsSettingSitsBetweenEnvironmentAndDefault()
    {
        testsupport::TestHome home;
        ScopedEnv a("INKFOX_APP_SERVER", QByteArray());
        ScopedEnv p("INKFOX_PAY_SERVER", QByteArray());
        platform::UserDefaults::standard().setValue("AppServerUrl", "http://192.168.1.9:8000");
        platform::UserDefaults::standard().setValue("PayServerUrl", "http://192.168.1.9:8001/pay/");
        QCOMPARE(VEXOSystemConfig::getWebServiceUrlBase(), QString("http://192.168.1.9:8000/"));
        QCOMPARE(VEXOSystemConfig::getPayWebServiceUrlBase(), QString("http://192.168.1.9:8001/pay/"));
        // Setting the variable after a value is stored shows that the environment wins over
        // UserDefaults. a2 is destroyed before a, so a still restores the original state.
        ScopedEnv a2("INKFOX_APP_SERVER", "http://127.0.0.1:5000/");
        QCOMPARE(VEXOSystemConfig::getWebServiceUrlBase(), QString("http://127.0.0.1:5000/"));
    }

    // The start-up update check and the settings' version row both decide
    // by this comparison.
    void versionsCompareByNumbers_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("newer");
        // Compared as text, "1.10" would sort before "1.9"; each component is compared as a number
        // instead, and 10 > 9.
        QTest::newRow("1.10 after 1.9") << "1.10" << "1.9" << true;
        QTest::newRow("2.0 after 1.9") << "2.0" << "1.9" << true;
        QTest::newRow("1.9 before 1.10") << "1.9" << "1.10" << false;
        QTest::newRow("1.9.1 after 1.9") << "1.9.1" << "1.9" << true;
        QTest::newRow("same") << "1.2.0" << "1.2.0" << false;
        // The test expects a missing trailing component to count as equal to 0, so "1.2" is not
        // newer than "1.2.0".
        QTest::newRow("same, shorter") << "1.2" << "1.2.0" << false;
        QTest::newRow("2 after 1.99") << "2" << "1.99" << true;
        // A published string with no numbers never counts as newer.
        QTest::newRow("not a version") << "beta" << "1.2.0" << false;
    }

    void versionsCompareByNumbers()
    {
        QFETCH(QString, published);
        QFETCH(QString, installed);
        QFETCH(bool, newer);
        QCOMPARE(VEXOSystemConfig::isNewerVersion(published, installed), newer);
    }
};

QTEST_GUILESS_MAIN(TestSystemConfig)
#include "tst_systemconfig.moc"
