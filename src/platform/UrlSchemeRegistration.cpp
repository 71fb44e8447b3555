/*
 * Registers the app as a URL scheme handler on the desktop. It builds a .desktop entry whose Exec
 * line escapes the executable path, and writes it under the data folder only when its bytes
 * differ. It then adds the scheme to the "[Default Applications]" group of mimeapps.list unless
 * that group already names a handler. install does the two writes in that order and stops at the
 * first failure; installForUser takes the folders from QStandardPaths.
 */
#include "platform/UrlSchemeRegistration.h"

#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringList>

Q_LOGGING_CATEGORY(lcUrlScheme, "inkfox.platform.urlscheme")

namespace platform::UrlSchemeRegistration {

namespace {

// The executable as one argument of an Exec line: quoted when it holds a
// character the Exec rules reserve, with `"`, `` ` ``, `$` and `\` escaped
// inside the quotes; then the string-value escape of the file (a `\` is
// written twice) and `%` written as `%%`.
QString execArgument(const QString& path)
{
    // Any one of these characters anywhere in the path puts the whole argument in double quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (QChar c : path)
        quote = quote || reserved.contains(c);
    QString arg;
    if (quote) {
        arg += QLatin1Char('"');
        for (QChar c : path) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    } else {
        arg = path;
    }
    // This runs after quoting, so the backslashes just added are doubled as well. A path /a b/x$
    // becomes "/a b/x\$" and then "/a b/x\\$".
    arg.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Keeps a literal percent sign from being read as a field code such as %u.
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return arg;
}

bool writeIfChanged(const QString& path, const QByteArray& content)
{
    QFile existing(path);
    // Identical bytes count as success and leave the file untouched. A missing file fails to open
    // and falls through to the write.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    existing.close();
    // The parent folder may not exist yet; mkpath also succeeds when it already does.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return platform::writeWholeFile(path, content);
}

// mimeapps.list with `<mime>=<entry>` in its "[Default Applications]"
// group, unless that group already names a handler for the type.
bool nameDefault(const QString& listPath, const QString& mimeType, const QString& entry)
{
    QString text;
    QFile file(listPath);
    if (file.exists()) {
        // A list that exists but cannot be read fails here instead of being replaced by this one
        // line.
        if (!file.open(QIODevice::ReadOnly))
            return false;
        text = QString::fromUtf8(file.readAll());
        file.close();
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString group = QStringLiteral("[Default Applications]");
    // Find the group and, inside it, the type.
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only the first matching group is used; any later one is left as it is.
        if (lines.at(i).trimmed() == group) {
            start = i;
            break;
        }
    }
    const QString line = mimeType + QLatin1Char('=') + entry;
    if (start < 0) {
        // A blank line separates the new group from earlier content; in an empty file the group
        // starts the file.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(group);
        lines.append(line);
    } else {
        qsizetype end = start + 1;
        // The group runs until the next line starting with '[' or the end of the file.
        while (end < lines.size() && !lines.at(end).trimmed().startsWith(QLatin1Char('[')))
            ++end;
        for (qsizetype i = start + 1; i < end; ++i) {
            const QString l = lines.at(i).trimmed();
            const qsizetype eq = l.indexOf(QLatin1Char('='));
            // eq > 0 skips lines that start with '='. A key with an empty value does not count as
            // a handler, so the line below is still added.
            if (eq > 0 && l.left(eq).trimmed() == mimeType && !l.mid(eq + 1).trimmed().isEmpty())
                return true; // a handler is chosen already: the user's choice stands
        }
        // Goes directly under the group header, ahead of the entries already there.
        lines.insert(start + 1, line);
    }
    return writeIfChanged(listPath, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

} // namespace

QString desktopFileName(const QString& scheme)
{
    return scheme + QStringLiteral(".desktop");
}

QString desktopEntry(const QString& scheme, const QString& executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=Inkfox\n"
                          "Comment=Opens the Inkfox comic reader's own links\n"
                          "Exec=%1 --open-url %u\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=x-scheme-handler/%2;\n")
        .arg(execArgument(executable), scheme);
}

bool install(const QString& scheme, const QString& executable, const QString& dataHome, const QString& configHome)
{
    const QString entryPath = dataHome + QStringLiteral("/applications/") + desktopFileName(scheme);
    // A failure here returns before mimeapps.list is read or written.
    if (!writeIfChanged(entryPath, desktopEntry(scheme, executable).toUtf8())) {
        qCWarning(lcUrlScheme) << "the link handler entry could not be written";
        return false;
    }
    if (!nameDefault(configHome + QStringLiteral("/mimeapps.list"), QStringLiteral("x-scheme-handler/") + scheme,
            desktopFileName(scheme))) {
        qCWarning(lcUrlScheme) << "the link handler could not be named the default";
        return false;
    }
    return true;
}

bool installForUser(const QString& scheme, const QString& executable)
{
    // Only whether the variable is set is checked, so even an empty value skips the registration.
    if (qEnvironmentVariableIsSet("INKFOX_HOME"))
        return false;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // writableLocation returns an empty string when it cannot determine the folder.
    if (dataHome.isEmpty() || configHome.isEmpty())
        return false;
    return install(scheme, executable, dataHome, configHome);
}

} // namespace platform::UrlSchemeRegistration
