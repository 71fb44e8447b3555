#include "support/TestFiles.h"
#include "platform/StandardFolders.h"
#include "platform/UserDefaults.h"
#include "support/SyncCount.h"
#include "support/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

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
        QVERIFY(defaults.flush());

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
        QVERIFY(defaults.flush());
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
        QVERIFY(UserDefaults::standard().flush());
        // Waiting for the lock to count as stale would take 30 seconds.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("KIsDisplayTuCao"));
        QVERIFY(!QFileInfo::exists(path + ".lock"));
    }

    void writtenThrough()
    {
        testsupport::TestHome home;
        UserDefaults::standard().setValue("KIsDisplayTuCao", true);
        // No synchronize(): the file holds the key once the writer is done.
        QVERIFY(UserDefaults::standard().flush());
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
        defaults.setValue("KIsDisplayTuCao", true);
        defaults.setValue("KLuminanceValue", 0.5f);
        defaults.setValue("OutsideServices/qqAppId", "id");
        defaults.remove("KIsDisplayTuCao");
        defaults.setValue("KLuminanceValue", QVariant());
        defaults.setValue("KIsNotifyUpdate", false);
        QVERIFY(defaults.flush());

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

    // A change made on the main thread is written by the writer: its text
    // made once and the file synced once, none of it on the main thread.
    void changeIsWrittenOnceOffTheMainThread()
    {
        if (!testsupport::syncs::available())
            QSKIP("the sanitizers take the sync calls themselves");
        testsupport::TestHome home;
        UserDefaults& defaults = UserDefaults::standard();
        defaults.value("KIsDisplayTuCao"); // the file of this home is in use
        testsupport::syncs::watch(QFileInfo(UserDefaults::filePath()).absolutePath());
        defaults.setValue("KIsDisplayTuCao", true);
        QVERIFY(defaults.flush());
        const testsupport::syncs::Counts counts = testsupport::syncs::counts();
        testsupport::syncs::stop();
        QCOMPARE(counts.onMainThread, 0);
        QCOMPARE(counts.all, 1);
        QVERIFY(testsupport::fileBytes(UserDefaults::filePath()).contains("KIsDisplayTuCao=@@bool:true"));
    }

    // Changes are written in the order they were made: however the writer
    // takes them, the file ends with the last one.
    void lastChangeWins()
    {
        testsupport::TestHome home;
        UserDefaults& defaults = UserDefaults::standard();
        for (int i = 0; i <= 200; ++i)
            defaults.setValue("BackgroundTaskSeconds", i);
        defaults.remove("KIsDisplayTuCao");
        defaults.setValue("KIsDisplayTuCao", false);
        QVERIFY(defaults.flush());
        const QSettings file(UserDefaults::filePath(), QSettings::IniFormat);
        QCOMPARE(file.value("BackgroundTaskSeconds").toString(), QStringLiteral("@int:200"));
        QCOMPARE(file.value("KIsDisplayTuCao").toString(), QStringLiteral("@bool:false"));
    }

    // Whoever made a change is told on the main thread whether it was
    // stored, while their context lives; a context gone is told nothing.
    void writtenIsToldOnTheMainThreadToALivingContext()
    {
        testsupport::TestHome home;
        UserDefaults& defaults = UserDefaults::standard();
        QObject living;
        auto* gone = new QObject;
        QList<bool> told;
        QThread* toldOn = nullptr;
        int toldGone = 0;
        defaults.setValue("KIsNotifyUpdate", false, &living, [&](bool kept) {
            told << kept;
            toldOn = QThread::currentThread();
        });
        defaults.setValue("KIsAutoLuminance", true, gone, [&](bool) { ++toldGone; });
        delete gone;
        // A value already in use needs no write and is told kept.
        defaults.setValue("KIsNotifyUpdate", false, &living, [&](bool kept) { told << kept; });
        QVERIFY(defaults.flush());
        QTRY_COMPARE(told, QList<bool>({ true, true }));
        QCOMPARE(toldOn, QThread::currentThread());
        QTest::qWait(20);
        QCOMPARE(toldGone, 0);
    }

    // Defaults that go (the app's at exit) write what is still on its way.
    void nothingIsLostWhenTheDefaultsGo()
    {
        testsupport::TestHome home;
        {
            UserDefaults defaults;
            for (int i = 0; i < 50; ++i)
                defaults.setValue("BackgroundTaskSeconds", i);
        }
        const QSettings file(UserDefaults::filePath(), QSettings::IniFormat);
        QCOMPARE(file.value("BackgroundTaskSeconds").toString(), QStringLiteral("@int:49"));
    }

    // The text the defaults make reads back through QSettings as every value
    // was, whatever its characters; for plain values it is QSettings' own.
    void textReadsBackThroughQSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "KIsDisplayTuCao" << "@bool:true";
        QTest::newRow("comma, semicolon, equals") << "Share/list" << "a,b;c=d";
        QTest::newRow("quotes and backslashes") << "q" << "say \"hi\" \\ back";
        QTest::newRow("spaces around") << "s" << "  padded  ";
        QTest::newRow("control characters") << "c" << QString::fromUtf8("tab\tline\nnul") + QChar(0) + "7\x7f";
        QTest::newRow("chinese and beyond") << QString::fromUtf8("键/名 字") << QString::fromUtf8("墨狐 😀 text");
        QTest::newRow("deep key") << "Account/Site/HomeUrl" << "http://127.0.0.1:9/x?a=1&b=2";
        QTest::newRow("general section") << "General/x" << "y";
        QTest::newRow("at sign") << "@key" << "@@both";
        QTest::newRow("empty") << "e" << "";
    }

    void textReadsBackThroughQSettings()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QVariantMap values { { key, text }, { QStringLiteral("other"), QStringLiteral("v") } };
        const QString path = dir.filePath("mine.ini");
        QFile mine(path);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write(UserDefaults::iniText(values));
        mine.close();
        const QSettings read(path, QSettings::IniFormat);
        QCOMPARE(read.allKeys().size(), 2);
        QCOMPARE(read.value(key).toString(), text);
        QCOMPARE(read.value(key).typeId(), int(QMetaType::QString));

        // QSettings writes the same bytes for what it keeps as plain text.
        if (QTest::currentDataTag() == QByteArray("plain") || QTest::currentDataTag() == QByteArray("comma, semicolon, equals")
            || QTest::currentDataTag() == QByteArray("deep key")) {
            const QString theirs = dir.filePath("theirs.ini");
            {
                QSettings writer(theirs, QSettings::IniFormat);
                for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                    writer.setValue(it.key(), it.value());
            }
            QCOMPARE(UserDefaults::iniText(values), testsupport::fileBytes(theirs));
        }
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
