#include "platform/StandardFolders.h"
#include "platform/UserDefaults.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
