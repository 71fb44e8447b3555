// The app's URL scheme on the desktop: the .desktop entry passes the
// desktop's own validator and names the scheme and the hand-over command,
// the entry becomes the scheme's default handler as xdg-mime reads it, and
// a default the user chose stands.

#include "platform/UrlSchemeRegistration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file never matches a
// non-empty expected text.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first; success needs both the open and a write of every byte.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns the rest of the first line that begins with start, or an empty string if no line does;
// for example, "Type=Application" with start "Type=" gives "Application".
QString lineStarting(const QString& text, const QString& start)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(start))
            return line.mid(start.size());
    }
    return {};
}

} // namespace

class TestUrlScheme : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a program path with the Exec value its entry must hold. A path with a space
    // gets quoted. Inside the quotes, a quote and a dollar sign each get two backslashes, and a
    // percent sign is doubled.
    void entryIsValidAndNamesTheScheme_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain path") << "/opt/inkfox/bin/inkfox" << "/opt/inkfox/bin/inkfox --open-url %u";
        QTest::newRow("space in the path") << "/home/a b/inkfox" << "\"/home/a b/inkfox\" --open-url %u";
        QTest::newRow("quote, dollar and percent") << "/srv/x\"$y%/inkfox"
                                                   << "\"/srv/x\\\\\"\\\\$y%%/inkfox\" --open-url %u";
    }

    void entryIsValidAndNamesTheScheme()
    {
        QFETCH(QString, executable);
        QFETCH(QString, exec);
        // A missing validator fails the test instead of skipping it.
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (scripts/setup installs it)");
        QTemporaryDir dir;
        const QString text = UrlSchemeRegistration::desktopEntry(QStringLiteral("inkfox"), executable);
        const QString path = dir.filePath(UrlSchemeRegistration::desktopFileName(QStringLiteral("inkfox")));
        QVERIFY(writeAll(path, text.toUtf8()));

        QProcess validate;
        validate.start(validator, { path });
        // The entry counts as valid only with exit code 0 and no output at all, so warnings fail
        // too; the output becomes the failure message.
        QVERIFY(validate.waitForFinished(10000));
        const QByteArray said = validate.readAllStandardOutput() + validate.readAllStandardError();
        QVERIFY2(validate.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());

        // The MIME type line names the scheme as x-scheme-handler/inkfox, ending in a semicolon.
        QCOMPARE(lineStarting(text, QStringLiteral("MimeType=")), QStringLiteral("x-scheme-handler/inkfox;"));
        QCOMPARE(lineStarting(text, QStringLiteral("Exec=")), exec);
        QCOMPARE(lineStarting(text, QStringLiteral("Type=")), QStringLiteral("Application"));
    }

    void installNamesTheDefaultHandler()
    {
        QTemporaryDir data;
        QTemporaryDir config;
        // install takes the data and config folders as arguments, so the test writes into
        // temporary ones: the entry goes to applications/ under data, and mimeapps.list goes under
        // config.
        QVERIFY(UrlSchemeRegistration::install(QStringLiteral("inkfox"), QStringLiteral("/opt/inkfox/inkfox"),
            data.path(), config.path()));
        const QString entry = data.filePath(QStringLiteral("applications/inkfox.desktop"));
        QCOMPARE(readAll(entry),
            UrlSchemeRegistration::desktopEntry(QStringLiteral("inkfox"), QStringLiteral("/opt/inkfox/inkfox"))
                .toUtf8());
        const QString list = config.filePath(QStringLiteral("mimeapps.list"));
        // With no earlier list, the new file holds only the defaults group and the scheme's line.
        QCOMPARE(readAll(list), QByteArray("[Default Applications]\nx-scheme-handler/inkfox=inkfox.desktop\n"));

        // Another start leaves both files as they are; a moved program
        // rewrites the entry.
        const QDateTime written = QFileInfo(list).lastModified();
        QVERIFY(UrlSchemeRegistration::install(QStringLiteral("inkfox"), QStringLiteral("/opt/inkfox/inkfox"),
            data.path(), config.path()));
        // An unchanged modification time shows that the second install with the same path did not
        // rewrite mimeapps.list.
        QCOMPARE(QFileInfo(list).lastModified(), written);
        QVERIFY(UrlSchemeRegistration::install(QStringLiteral("inkfox"), QStringLiteral("/usr/bin/inkfox"),
            data.path(), config.path()));
        // A new program path rewrites the entry's Exec line.
        QVERIFY(readAll(entry).contains("Exec=/usr/bin/inkfox --open-url %u"));

        // The desktop's own lookup finds it.
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        // Unlike the validator, a missing xdg-mime only skips the rest of the test.
        if (xdgMime.isEmpty())
            QSKIP("xdg-mime is missing (scripts/setup installs xdg-utils)");
        QProcess query;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The two XDG variables point xdg-mime at the temporary folders. The desktop session
        // variables are removed so that no particular desktop is detected and the lookup reads
        // these files.
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        env.remove(QStringLiteral("DESKTOP_SESSION"));
        env.remove(QStringLiteral("KDE_FULL_SESSION"));
        env.remove(QStringLiteral("GNOME_DESKTOP_SESSION_ID"));
        query.setProcessEnvironment(env);
        query.start(xdgMime, { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/inkfox") });
        QVERIFY(query.waitForFinished(10000));
        QCOMPARE(query.readAllStandardOutput().trimmed(), QByteArray("inkfox.desktop"));
    }

    // What is in mimeapps.list already stays; the scheme's line joins the
    // existing group; a handler the user chose is not replaced.
    void existingListsAreKept_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // A list with no Default Applications group gets one appended after a blank line.
        QTest::newRow("other groups only")
            << QByteArray("[Added Associations]\ntext/plain=gedit.desktop;\n")
            << QByteArray("[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                          "x-scheme-handler/inkfox=inkfox.desktop\n");
        // An existing defaults group takes the scheme's line at its top, above the lines it
        // already had.
        QTest::newRow("defaults group first")
            << QByteArray("[Default Applications]\ntext/html=firefox.desktop\n[Added Associations]\nimage/png=eog.desktop;\n")
            << QByteArray("[Default Applications]\nx-scheme-handler/inkfox=inkfox.desktop\ntext/html=firefox.desktop\n"
                          "[Added Associations]\nimage/png=eog.desktop;\n");
        // An existing line for the scheme in the defaults group is left as it is, whatever handler
        // it names.
        QTest::newRow("a chosen handler stands")
            << QByteArray("[Default Applications]\nx-scheme-handler/inkfox=other-reader.desktop\n")
            << QByteArray("[Default Applications]\nx-scheme-handler/inkfox=other-reader.desktop\n");
        // A line for the scheme in another group is ignored, so the empty defaults group still
        // gets the line.
        QTest::newRow("the same type in another group does not count")
            << QByteArray("[Added Associations]\nx-scheme-handler/inkfox=other.desktop;\n[Default Applications]\n")
            << QByteArray("[Added Associations]\nx-scheme-handler/inkfox=other.desktop;\n[Default Applications]\n"
                          "x-scheme-handler/inkfox=inkfox.desktop\n");
    }

    // Seeds mimeapps.list with the row's bytes, installs, then compares the file byte for byte.
    void existingListsAreKept()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir data;
        QTemporaryDir config;
        const QString list = config.filePath(QStringLiteral("mimeapps.list"));
        QVERIFY(writeAll(list, before));
        QVERIFY(UrlSchemeRegistration::install(QStringLiteral("inkfox"), QStringLiteral("/opt/inkfox/inkfox"),
            data.path(), config.path()));
        QCOMPARE(readAll(list), after);
    }

    // A home moved by INKFOX_HOME (tests, single runs) registers nothing:
    // the command would reach another instance's name.
    void movedHomeRegistersNothing()
    {
        QTemporaryDir home;
        // The variable is restored right after the call and before any check, so a failure cannot
        // leave it set for later tests; a variable that was unset before is unset again, not set
        // empty.
        const QByteArray previous = qgetenv("INKFOX_HOME");
        qputenv("INKFOX_HOME", home.path().toLocal8Bit());
        const bool done = UrlSchemeRegistration::installForUser(QStringLiteral("inkfox"), QStringLiteral("/x/inkfox"));
        if (previous.isNull())
            qunsetenv("INKFOX_HOME");
        else
            qputenv("INKFOX_HOME", previous);
        QVERIFY(!done);
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestUrlScheme)
#include "tst_urlscheme.moc"
