#include "support/TestFiles.h"
#include "platform/StandardFolders.h"
#include "platform/UserDefaults.h"
#include "support/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using platform::UserDefaults;

namespace {

// Points INKFOX_HOME at `path` for the scope, then back.
class HomeSwitch {
public:
    explicit HomeSwitch(const QString& path)
        : m_previous(qgetenv("INKFOX_HOME"))
    {
        qputenv("INKFOX_HOME", path.toLocal8Bit());
    }
    ~HomeSwitch() { qputenv("INKFOX_HOME", m_previous); }

private:
    QByteArray m_previous;
};

// Copies the defaults file of the current home into a fresh home, so that
// the copy is parsed from disk (QSettings keeps the values it wrote in
// memory for a file it knows, which would hide what the file really holds).
bool copyDefaultsTo(const testsupport::TestHome& target)
{
    const QString from = UserDefaults::filePath();
    HomeSwitch into(target.path());
    const QString to = UserDefaults::filePath();
    return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
}

// The damaged settings files kept aside in the current preferences folder.
QStringList asideCopies()
{
    return testsupport::asideCopies(UserDefaults::filePath());
}

} // namespace

class TestUserDefaults : public QObject {
    Q_OBJECT
private slots:
    void valuesKeepTheirTypeOnDisk_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("bool true") << QVariant(true);
        QTest::newRow("bool false") << QVariant(false);
        QTest::newRow("int") << QVariant(7);
        QTest::newRow("negative longlong") << QVariant(qlonglong(-5000000000LL));
        QTest::newRow("double") << QVariant(0.1);
        QTest::newRow("float") << QVariant(0.65f);
        QTest::newRow("text") << QVariant(QStringLiteral("hello"));
        QTest::newRow("chinese text") << QVariant(QString::fromUtf8("墨狐"));
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("text that looks like a tag") << QVariant(QStringLiteral("@bool:true"));
        QTest::newRow("text with @@") << QVariant(QStringLiteral("@@x"));
        QTest::newRow("text 'true'") << QVariant(QStringLiteral("true"));
        QTest::newRow("one-item list") << QVariant(QStringList { "only" });
        QTest::newRow("empty list") << QVariant(QStringList());
        QTest::newRow("variant list") << QVariant(QVariantList { 1, true, "x" });
        QTest::newRow("date") << QVariant(QDateTime::fromSecsSinceEpoch(1700000000));
        QVariantMap qqLogin { { "QQLoginnickName", QString::fromUtf8("小狐") },
            { "expires", qlonglong(1700000000) }, { "valid", true } };
        QTest::newRow("QQLoginData map") << QVariant(qqLogin);
    }

    void valuesKeepTheirTypeOnDisk()
    {
        QFETCH(QVariant, value);
        testsupport::TestHome writer;
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setValue("key", value);
        QCOMPARE(defaults.value("key").metaType(), value.metaType());
        QCOMPARE(defaults.value("key"), value);

        testsupport::TestHome reader;
        {
            HomeSwitch back(writer.path());
            QVERIFY(copyDefaultsTo(reader));
        }
        const QVariant read = UserDefaults::standard().value("key");
        QCOMPARE(read.metaType(), value.metaType());
        QCOMPARE(read, value);
        // A file as the app writes it is never taken for a damaged one.
        QVERIFY(asideCopies().isEmpty());
    }

    // A damaged file is moved aside with a log line naming it; the settings
    // start from their defaults with every value that still reads, and later
    // writes make a sound file.
    void damagedFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QStringList>("kept");
        const QByteArray whole = "[General]\nKIsDisplayTuCao=@@bool:true\nKLuminanceValue=@@float:0.75\n"
                                 "name=abc\nKIsNotifyUpdate=@@bool:false\n";
        QTest::newRow("cut in a value") << whole.left(whole.size() - 5)
                                        << QStringList { "KIsDisplayTuCao", "KLuminanceValue", "name" };
        QTest::newRow("cut in a key") << whole.left(whole.indexOf("name") + 2)
                                      << QStringList { "KIsDisplayTuCao", "KLuminanceValue" };
        QByteArray scribbled = whole;
        scribbled.replace("name=abc", QByteArray::fromHex("01ff02fe6e61"));
        QTest::newRow("scribbled line") << scribbled
                                        << QStringList { "KIsDisplayTuCao", "KLuminanceValue", "KIsNotifyUpdate" };
        QTest::newRow("random bytes") << QByteArray::fromHex("8f00d3a1ee0bff7c2a91c4000a7f") << QStringList {};
    }

    void damagedFileIsKeptAside()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(QStringList, kept);
        testsupport::TestHome home;
        const QString path = UserDefaults::filePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression("damaged settings file " + QRegularExpression::escape(path) + " kept aside as "));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("UserDefaults: the settings start from their defaults"));
        UserDefaults& defaults = UserDefaults::standard();
        const QMap<QString, QVariant> values { { "KIsDisplayTuCao", true }, { "KLuminanceValue", 0.75f },
            { "name", QStringLiteral("abc") }, { "KIsNotifyUpdate", false } };
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            QCOMPARE(defaults.contains(it.key()), kept.contains(it.key()));
            QCOMPARE(defaults.value(it.key(), "default"), kept.contains(it.key()) ? it.value() : QVariant("default"));
        }
        const QStringList aside = asideCopies();
        QCOMPARE(aside.size(), 1);
        QFile copy(QFileInfo(path).absoluteDir().filePath(aside.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), damaged);

        // A later write leaves no trace of the damage in the file.
        defaults.setValue("KIsVerticalScreen", false);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        QVERIFY(now.endsWith('\n'));
        QVERIFY(!now.contains(QByteArray::fromHex("01ff")));
        QVERIFY(!now.contains(QByteArray::fromHex("8f00")));
        testsupport::TestHome reader;
        {
            HomeSwitch back(home.path());
            QVERIFY(copyDefaultsTo(reader));
        }
        QCOMPARE(UserDefaults::standard().value("KIsVerticalScreen"), QVariant(false));
        QVERIFY(asideCopies().isEmpty());
    }

    // An empty file is an empty set of settings, not damage.
    void emptyFileIsNoDamage()
    {
        testsupport::TestHome home;
        const QString path = UserDefaults::filePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        QCOMPARE(UserDefaults::standard().value("KIsNotifyUpdate", true), QVariant(true));
        QVERIFY(asideCopies().isEmpty());
    }

    // A stored text that no longer reads as its type gives the default.
    void unreadableValueGivesTheDefault()
    {
        testsupport::TestHome home;
        const QString path = UserDefaults::filePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nKIsNotifyUpdate=@@bool:tr\nKLuminanceValue=@@float:x\n");
        }
        QCOMPARE(UserDefaults::standard().value("KIsNotifyUpdate", true), QVariant(true));
        QCOMPARE(UserDefaults::standard().value("KLuminanceValue", 0.5f), QVariant(0.5f));
    }

    // A run killed while it wrote the settings can leave their lock file
    // empty, naming no owner: the next write neither waits for it nor fails.
    void lockLeftEmptyByAKilledRun()
    {
        testsupport::TestHome home;
        const QString path = UserDefaults::filePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(QFile(path + ".lock").open(QIODevice::WriteOnly));
        QElapsedTimer clock;
        clock.start();
        UserDefaults::standard().setValue("KIsDisplayTuCao", true);
        // Waiting for the lock to count as stale would take 30 seconds.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("KIsDisplayTuCao"));
        QVERIFY(!QFileInfo::exists(path + ".lock"));
    }

    void writtenThroughAtOnce()
    {
        testsupport::TestHome home;
        UserDefaults::standard().setValue("KIsDisplayTuCao", true);
        // No synchronize(): the file already holds the key.
        QFile file(UserDefaults::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("KIsDisplayTuCao"));
        QVERIFY(UserDefaults::filePath().startsWith(platform::folderPath(platform::Folder::Preferences) + '/'));
        QVERIFY(UserDefaults::filePath().endsWith(platform::bundleIdentifier() + ".ini"));
    }

    void removeAndDefaults()
    {
        testsupport::TestHome home;
        UserDefaults& defaults = UserDefaults::standard();
        QVERIFY(!defaults.contains("QQLoginData"));
        QCOMPARE(defaults.value("QQLoginData", 5), QVariant(5));
        QCOMPARE(defaults.value("QQLoginData"), QVariant());

        defaults.setValue("QQLoginData", QVariantMap { { "QQLoginnickName", "n" } });
        QVERIFY(defaults.contains("QQLoginData"));
        defaults.remove("QQLoginData");
        QVERIFY(!defaults.contains("QQLoginData"));

        defaults.setValue("KLuminanceValue", 0.5);
        defaults.setValue("KLuminanceValue", QVariant());
        QVERIFY(!defaults.contains("KLuminanceValue"));
    }

    // Each write puts the whole set of values in the file: a removed key is
    // gone from it, the others stay, however often the file was written.
    void fileHoldsExactlyTheValuesInUse()
    {
        testsupport::TestHome home;
        UserDefaults& defaults = UserDefaults::standard();
        QVERIFY(defaults.setValue("KIsDisplayTuCao", true));
        QVERIFY(defaults.setValue("KLuminanceValue", 0.5f));
        QVERIFY(defaults.setValue("OutsideServices/qqAppId", "id"));
        QVERIFY(defaults.remove("KIsDisplayTuCao"));
        QVERIFY(defaults.setValue("KLuminanceValue", QVariant()));
        QVERIFY(defaults.setValue("KIsNotifyUpdate", false));

        // Nothing is left beside the file.
        const QFileInfo file(UserDefaults::filePath());
        QCOMPARE(file.absoluteDir().entryList(QDir::Files), QStringList { file.fileName() });

        testsupport::TestHome reader;
        {
            HomeSwitch back(home.path());
            QVERIFY(copyDefaultsTo(reader));
        }
        QCOMPARE(defaults.contains("KIsDisplayTuCao"), false);
        QCOMPARE(defaults.contains("KLuminanceValue"), false);
        QCOMPARE(defaults.value("OutsideServices/qqAppId"), QVariant("id"));
        QCOMPARE(defaults.value("KIsNotifyUpdate"), QVariant(false));
    }

    void followsInkfoxHome()
    {
        testsupport::TestHome first;
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setValue("KIsVerticalScreen", true);
        {
            testsupport::TestHome second;
            QVERIFY(!defaults.contains("KIsVerticalScreen"));
            defaults.setValue("KIsVerticalScreen", false);
            QCOMPARE(defaults.value("KIsVerticalScreen"), QVariant(false));
        }
        QCOMPARE(defaults.value("KIsVerticalScreen"), QVariant(true));
    }
};

QTEST_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
