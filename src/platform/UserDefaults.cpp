#include "platform/UserDefaults.h"

#include "platform/DamagedFile.h"
#include "platform/StandardFolders.h"
#include "platform/WholeFile.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaType>
#include <QMutexLocker>
#include <QSettings>
#include <QStringDecoder>

#include <optional>

namespace platform {

namespace {

// QSettings' INI format stores bools, numbers and lists as plain text, so
// they come back as strings in the next run. They are stored as tagged text
// instead: "@<type>:<text>" for numbers and bools, "@variant:<base64>" for
// lists. A user string that starts with '@' gets one more '@' in front, so
// no string can be mistaken for a tag. QSettings escapes the '@' itself in
// the file, so other types it keeps (maps, dates, byte arrays) are left to
// it.
constexpr QChar kTag = u'@';
const QString kVariantTag = QStringLiteral("variant");

bool isTaggedScalar(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isList(int typeId)
{
    return typeId == QMetaType::QStringList || typeId == QMetaType::QVariantList;
}

QVariant encode(const QVariant& value)
{
    const int typeId = value.typeId();
    if (typeId == QMetaType::QString) {
        const QString text = value.toString();
        return text.startsWith(kTag) ? QVariant(kTag + text) : value;
    }
    if (isTaggedScalar(typeId))
        return QString(kTag + QLatin1String(value.metaType().name()) + u':' + value.toString());
    if (isList(typeId)) {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_0);
            out << value;
        }
        return QString(kTag + kVariantTag + u':' + QString::fromLatin1(bytes.toBase64()));
    }
    return value;
}

QVariant decode(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QString)
        return stored;
    const QString text = stored.toString();
    if (!text.startsWith(kTag))
        return stored;
    if (text.startsWith(QString(2, kTag)))
        return text.mid(1);
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return stored; // not one of ours (the file was edited by hand)
    const QString typeName = text.mid(1, colon - 1);
    const QString payload = text.mid(colon + 1);
    if (typeName == kVariantTag) {
        QVariant value;
        QDataStream in(QByteArray::fromBase64(payload.toLatin1()));
        in.setVersion(QDataStream::Qt_6_0);
        in >> value;
        return in.status() == QDataStream::Ok ? value : QVariant();
    }
    const QMetaType type = QMetaType::fromName(typeName.toLatin1());
    if (!type.isValid() || !isTaggedScalar(type.id()))
        return stored;
    QVariant value(payload);
    if (type.id() == QMetaType::Bool) {
        if (payload == QLatin1String("true") || payload == QLatin1String("false"))
            return QVariant(payload == QLatin1String("true"));
        return QVariant();
    }
    return value.convert(type) ? value : QVariant();
}

// One line of the file as QSettings writes it: a section, a comment, a
// "key=value" line or nothing, in UTF-8 without control characters.
bool isWholeLine(QByteArrayView line)
{
    for (const char c : line) {
        if ((uchar(c) < 0x20 && c != '\t' && c != '\r') || c == 0x7f)
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = QString(utf8.decode(line)).trimmed();
    if (utf8.hasError())
        return false;
    if (text.isEmpty() || text.startsWith(u';') || text.startsWith(u'#'))
        return true;
    if (text.startsWith(u'['))
        return text.endsWith(u']') && text.size() > 2;
    return text.indexOf(u'=') > 0;
}

// The lines of a settings file that still read, and whether that is all of
// it. QSettings ends every file it writes with a line break, so a last line
// without one was cut and is left out (its value may have lost its tail).
QByteArray readableLines(const QByteArray& bytes, bool* whole)
{
    *whole = true;
    QByteArray kept;
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty()) {
        // Empty after a final line break; otherwise the cut part of a line.
        if (!lines.last().isEmpty())
            *whole = false;
        lines.removeLast();
    }
    for (const QByteArray& line : lines) {
        if (!isWholeLine(line)) {
            *whole = false;
            continue;
        }
        kept += line + '\n';
    }
    return kept;
}

const QString kWhat = QStringLiteral("settings file");

// Keeps the damaged settings file aside as it is and puts `kept`, what of it
// still reads, in its place. False when either could not be done.
bool setAsideKeeping(const QString& path, const QByteArray& kept)
{
    if (keepDamagedFileAside(path, kWhat).isEmpty())
        return false;
    if (!writeWholeFile(path, kept)) {
        qWarning().noquote() << "UserDefaults: cannot write" << path << "- the settings start from their defaults";
        return false;
    }
    return true;
}

// A settings file that does not read whole is kept aside and replaced by the
// lines of it that still read, so that those values stay and later writes do
// not mix new values into the damaged text.
void setDamagedSettingsAside(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        // A folder where the file belongs: every write would fail on it.
        if (!keepDamagedFileAside(path, kWhat).isEmpty())
            qWarning().noquote() << "UserDefaults: the settings start from their defaults";
        return;
    }
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    if (file.size() == 0) {
        // QSettings writes nothing for no values; an empty file in a home
        // that has run before lost every value it held.
        LocalDataLosses::shared().noteFoundEmpty(kWhat);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    bool whole = true;
    const QByteArray kept = readableLines(bytes, &whole);
    if (whole)
        return;
    if (!setAsideKeeping(path, kept))
        return;
    qWarning().noquote() << "UserDefaults: the settings start from their defaults with"
                         << QSettings(path, QSettings::IniFormat).allKeys().size()
                         << "values of the damaged file that still read";
}

// A lock of the settings file that names no owner was left by a run killed
// between making the lock file and writing its owner into it. QLockFile
// takes such a lock for stale only once it is 30 seconds old, so the next
// write would hold the main thread that long. Nobody else can be taking it
// just now: one app runs per data folder. A lock that names its owner is
// left to QLockFile, which sees at once whether that owner still runs.
void dropOwnerlessLock(const QString& path)
{
    const QString lockPath = path + QStringLiteral(".lock");
    if (!QFileInfo::exists(lockPath))
        return;
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString hostname;
    QString appname;
    if (lock.getLockInfo(&pid, &hostname, &appname))
        return;
    if (lock.removeStaleLockFile())
        qInfo("UserDefaults: removed a settings lock left by a run that was stopped while writing");
}

// Every value of the settings file at `path`, as stored (tagged); none for
// a missing file.
QVariantMap readStored(const QString& path)
{
    QVariantMap values;
    if (!QFileInfo::exists(path))
        return values;
    const QSettings file(path, QSettings::IniFormat);
    const QStringList keys = file.allKeys();
    for (const QString& key : keys)
        values.insert(key, file.value(key));
    return values;
}

// The text of a settings file that holds `values`, as QSettings writes it.
// QSettings makes the text only in a file of its own: it is written next to
// the settings and read back. Its own write cannot be trusted on a full
// disk (a small file may end up empty while the write reports success), so
// the text counts only when it reads back whole with every key. Nothing when
// it does not.
std::optional<QByteArray> iniText(const QString& path, const QVariantMap& values)
{
    if (values.isEmpty())
        return QByteArray(); // QSettings writes nothing for no values
    const QString draft = path + QStringLiteral(".draft");
    QFile::remove(draft);
    dropOwnerlessLock(draft);
    {
        QSettings writer(draft, QSettings::IniFormat);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            writer.setValue(it.key(), it.value());
        writer.sync();
        if (writer.status() != QSettings::NoError) {
            QFile::remove(draft);
            return std::nullopt;
        }
    }
    QByteArray bytes;
    {
        QFile file(draft);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    // A write that found no room leaves the text cut: a line without its
    // end, or fewer lines (keys) than were written.
    bool whole = true;
    readableLines(bytes, &whole);
    const bool complete = whole && readStored(draft).size() == values.size();
    QFile::remove(draft);
    if (!complete)
        return std::nullopt;
    return bytes;
}

bool fitsKind(const QVariant& value, UserDefaults::Kind kind)
{
    switch (kind) {
    case UserDefaults::Kind::Bool:
        return value.typeId() == QMetaType::Bool;
    case UserDefaults::Kind::Number:
        return isTaggedScalar(value.typeId()) && value.typeId() != QMetaType::Bool;
    }
    return false;
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults() = default;
UserDefaults::~UserDefaults() = default;

QString UserDefaults::filePath()
{
    return folderPath(Folder::Preferences) + u'/' + bundleIdentifier() + QStringLiteral(".ini");
}

QVariantMap& UserDefaults::storedLocked() const
{
    const QString path = filePath();
    if (!m_loaded || path != m_openPath) {
        setDamagedSettingsAside(path);
        dropOwnerlessLock(path);
        m_stored = readStored(path);
        m_openPath = path;
        m_loaded = true;
    }
    return m_stored;
}

bool UserDefaults::writeLocked(const QVariantMap& values)
{
    const QString path = m_openPath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    const std::optional<QByteArray> text = iniText(path, values);
    if (!text || !writeWholeFile(path, *text, {}, &error)) {
        qWarning().noquote() << "UserDefaults: cannot write" << path << "-"
                             << (text ? error : QStringLiteral("the settings text could not be made"));
        return false;
    }
    m_stored = values;
    return true;
}

QVariant UserDefaults::value(const QString& key, const QVariant& defaultValue) const
{
    QMutexLocker lock(&m_mutex);
    const QVariantMap& stored = storedLocked();
    const auto it = stored.constFind(key);
    if (it == stored.constEnd())
        return defaultValue;
    // A stored text that no longer reads as its type counts as absent.
    const QVariant value = decode(it.value());
    return value.isValid() ? value : defaultValue;
}

bool UserDefaults::setValue(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&m_mutex);
    QVariantMap values = storedLocked();
    if (!value.isValid())
        values.remove(key);
    else
        values.insert(key, encode(value));
    return writeLocked(values);
}

bool UserDefaults::remove(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    QVariantMap values = storedLocked();
    if (!values.contains(key))
        return true;
    values.remove(key);
    return writeLocked(values);
}

bool UserDefaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return storedLocked().contains(key);
}

void UserDefaults::synchronize()
{
    QMutexLocker lock(&m_mutex);
    // Every change is already in the file (or was refused); what others
    // wrote there is read again.
    storedLocked();
    m_stored = readStored(m_openPath);
}

QStringList UserDefaults::dropValuesOfWrongKind(const QHash<QString, Kind>& kinds)
{
    QMutexLocker lock(&m_mutex);
    QVariantMap values = storedLocked();
    QStringList wrong;
    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it) {
        const auto found = values.constFind(it.key());
        if (found != values.constEnd() && !fitsKind(decode(found.value()), it.value()))
            wrong << it.key();
    }
    if (wrong.isEmpty())
        return {};
    wrong.sort();
    qWarning().noquote() << "UserDefaults: values of the wrong kind in" << m_openPath << ":"
                         << wrong.join(QStringLiteral(", "));
    // Kept aside as it is, as a damaged file is; the file in use goes on with
    // the values that do read.
    const QString path = m_openPath;
    QByteArray bytes;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    setAsideKeeping(path, bytes);
    for (const QString& key : wrong)
        values.remove(key);
    writeLocked(values);
    return wrong;
}

} // namespace platform
