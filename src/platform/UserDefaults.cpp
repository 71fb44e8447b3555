#include "platform/UserDefaults.h"

#include "platform/DamagedFile.h"
#include "platform/DiskWriter.h"
#include "platform/ProcessEnd.h"
#include "platform/StandardFolders.h"
#include "platform/ThreadHandOff.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QMetaType>
#include <QSettings>
#include <QStringDecoder>

#include <algorithm>
#include <utility>


namespace platform {

namespace {

// QSettings' INI format stores bools, numbers and lists as plain text, so
// they come back as strings in the next run. They are stored as tagged text
// instead: "@<type>:<text>" for numbers and bools, "@variant:<base64>" for
// every other kind (lists, maps, dates, byte arrays). A user string that
// starts with '@' gets one more '@' in front, so no string can be mistaken
// for a tag. Every value in use is so a text, and the file's text is made
// from texts alone. Maps, dates and byte arrays of files written before
// (QSettings' own "@Variant(...)" forms) still read.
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

QVariant encode(const QVariant& value)
{
    const int typeId = value.typeId();
    if (typeId == QMetaType::QString) {
        const QString text = value.toString();
        return text.startsWith(kTag) ? QVariant(kTag + text) : value;
    }
    if (isTaggedScalar(typeId))
        return QString(kTag + QLatin1String(value.metaType().name()) + u':' + value.toString());
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << value;
    }
    return QString(kTag + kVariantTag + u':' + QString::fromLatin1(bytes.toBase64()));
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
// still reads, in its place. False when either could not be done. Not
// synced: the caller has the writer write the file whole (and synced) off
// its thread.
bool setAsideKeeping(const QString& path, const QByteArray& kept)
{
    if (keepDamagedFileAside(path, kWhat).isEmpty())
        return false;
    if (!writeWholeFileWithoutSync(path, kept)) {
        qWarning().noquote() << "UserDefaults: cannot write" << path << "- the settings start from their defaults";
        return false;
    }
    return true;
}

// A settings file that does not read whole is kept aside and replaced by the
// lines of it that still read, so that those values stay and later writes do
// not mix new values into the damaged text. True when the lines were put in
// its place (not yet synced).
bool setDamagedSettingsAside(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        // A folder where the file belongs: every write would fail on it.
        if (!keepDamagedFileAside(path, kWhat).isEmpty())
            qWarning().noquote() << "UserDefaults: the settings start from their defaults";
        return false;
    }
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() == 0) {
        // QSettings writes nothing for no values; an empty file in a home
        // that has run before lost every value it held.
        LocalDataLosses::shared().noteFoundEmpty(kWhat);
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    bool whole = true;
    const QByteArray kept = readableLines(bytes, &whole);
    if (whole)
        return false;
    if (!setAsideKeeping(path, kept))
        return false;
    qWarning().noquote() << "UserDefaults: the settings start from their defaults with"
                         << QSettings(path, QSettings::IniFormat).allKeys().size()
                         << "values of the damaged file that still read";
    return true;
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
    for (const QString& key : keys) {
        // What QSettings reads as another kind than a text (its own forms of
        // maps and dates, a hand-made list) is tagged like a new value.
        const QVariant value = file.value(key);
        values.insert(key, value.typeId() == QMetaType::QString ? value : encode(value));
    }
    return values;
}

// ---- the INI text, as QSettings writes it -------------------------------------

const char kHexDigits[] = "0123456789ABCDEF";

// A key or section name: letters, digits, '_', '-' and '.' as they are, '/'
// as '\', every other character as %XX or %UXXXX.
void appendIniKey(QByteArray& out, QStringView key)
{
    for (const QChar c : key) {
        uint ch = c.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
            || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kHexDigits[ch / 16];
            out += kHexDigits[ch % 16];
        } else {
            out += "%U";
            char code[4];
            for (int j = 3; j >= 0; --j) {
                code[j] = kHexDigits[ch % 16];
                ch >>= 4;
            }
            out.append(code, 4);
        }
    }
}

bool isHexDigit(uint ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// A text value: control characters escaped, the rest in UTF-8, in quotes
// when it holds ';', ',' or '=' (which would cut or split it) or starts or
// ends with a space (which would be trimmed). A text that starts with '@'
// gets one more in front, as QSettings keeps its own forms apart.
void appendIniValue(QByteArray& out, const QString& value)
{
    const QString text = value.startsWith(kTag) ? kTag + value : value;
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uint ch = text.at(i).unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfDigit && isHexDigit(ch)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F || ch == 0x7F) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else if (ch < 0x80) {
                out += char(ch);
            } else if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += QStringView(text).mid(i, 2).toUtf8();
                ++i;
            } else {
                out += QStringView(text).mid(i, 1).toUtf8();
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

} // namespace

QByteArray UserDefaults::iniText(const QVariantMap& values)
{
    // Keys without a '/' belong to [General]; the others to the section
    // named before their first '/'.
    QMap<QString, QList<QPair<QString, QString>>> sections;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QString text = it->typeId() == QMetaType::QString ? it->toString() : encode(*it).toString();
        const qsizetype slash = it.key().indexOf(u'/');
        if (slash < 0)
            sections[QString()].append({ it.key(), text });
        else
            sections[it.key().left(slash)].append({ it.key().mid(slash + 1), text });
    }
    QByteArray out;
    for (auto section = sections.constBegin(); section != sections.constEnd(); ++section) {
        if (!out.isEmpty())
            out += '\n';
        out += '[';
        if (section.key().isEmpty()) {
            out += "General";
        } else {
            QByteArray name;
            appendIniKey(name, section.key());
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                name.prepend('%');
            out += name;
        }
        out += "]\n";
        for (const auto& [key, text] : section.value()) {
            appendIniKey(out, key);
            out += '=';
            appendIniValue(out, text);
            out += '\n';
        }
    }
    return out;
}

namespace {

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
    static UserDefaults defaults(true);
    return defaults;
}

UserDefaults::UserDefaults()
    : UserDefaults(false)
{
}

UserDefaults::UserDefaults(bool flushAtQuit)
    : m_flushAtQuit(flushAtQuit)
{
    // The writer is made first, so it is still there when these defaults
    // go and wait for their last write.
    DiskWriter::shared();
}

UserDefaults::~UserDefaults()
{
    // A write asked of the disk writer refers to these defaults.
    flush();
}

QString UserDefaults::filePath()
{
    return folderPath(Folder::Preferences) + u'/' + bundleIdentifier() + QStringLiteral(".ini");
}

QVariantMap& UserDefaults::valuesLocked(std::unique_lock<std::mutex>& lock) const
{
    const QString path = filePath();
    if (!m_loaded || path != m_openPath) {
        // The changes made for the folder in use go to its file first.
        m_written.wait(lock, [this] { return m_finished == m_changes; });
        const bool mended = setDamagedSettingsAside(path);
        dropOwnerlessLock(path);
        m_stored = readStored(path);
        m_values = m_stored;
        m_unwritten.clear();
        m_openPath = path;
        m_loaded = true;
        // The lines kept of a damaged file are written whole and synced by
        // the writer (the values' owner is never const itself).
        if (mended)
            const_cast<UserDefaults*>(this)->wakeWriterLocked();
    }
    return m_values;
}

void UserDefaults::changedLocked(const QString& key, QObject* context, Written done)
{
    const quint64 change = m_changes + 1;
    m_unwritten.insert(key, change);
    if (done)
        m_waiters.push_back({ change, context != nullptr, context, std::move(done) });
    wakeWriterLocked();
}

void UserDefaults::wakeWriterLocked()
{
    ++m_changes;
    if (!m_quitHooked) {
        m_quitHooked = true;
        // What is still to be written when the app quits is written then,
        // while the application is whole.
        if (m_flushAtQuit && QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                QCoreApplication::instance(), [this] { flush(quitDeadline()); });
    }
    if (m_writeAsked)
        return; // the write asked already takes this change
    m_writeAsked = true;
    DiskWriter::shared().run([this] { return writeChanges(); });
}

bool UserDefaults::writeChanges()
{
    std::unique_lock lock(m_mutex);
    m_writeAsked = false;
    if (m_taken == m_changes)
        return m_lastWriteKept;
    // Every change made until now, in one text and one write.
    const quint64 upTo = m_changes;
    m_taken = upTo;
    const QString path = m_openPath;
    QVariantMap values = m_values;
    lock.unlock();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    const bool ok = writeWholeFile(path, iniText(values), {}, &error);
    if (!ok)
        qWarning().noquote() << "UserDefaults: cannot write" << path << "-" << error;
    lock.lock();
    std::vector<Waiter> answered = finishedLocked(upTo, ok, values);
    m_finished = upTo;
    m_written.notify_all();
    lock.unlock();
    // This copy may be the last owner of values whose texts the main
    // thread still holds (read through value()), or the main thread's
    // copies may be, freed later inside Qt (told to ThreadSanitizer at the
    // free: tools/tsanhandoff/CountedFrees.cpp).
    values = {};
    tell(std::move(answered), ok);
    return ok;
}

std::vector<UserDefaults::Waiter> UserDefaults::finishedLocked(quint64 upTo, bool ok, const QVariantMap& written)
{
    m_lastWriteKept = ok;
    if (ok)
        m_stored = written;
    for (auto it = m_unwritten.begin(); it != m_unwritten.end();) {
        if (it.value() > upTo) {
            ++it;
            continue;
        }
        // A refused change goes back to what the file holds; a later change
        // of the same key is still on its way.
        if (!ok) {
            const auto kept = m_stored.constFind(it.key());
            if (kept == m_stored.constEnd())
                m_values.remove(it.key());
            else
                m_values[it.key()] = *kept;
        }
        it = m_unwritten.erase(it);
    }
    std::vector<Waiter> answered;
    const auto later
        = std::stable_partition(m_waiters.begin(), m_waiters.end(), [upTo](const Waiter& w) { return w.change <= upTo; });
    std::move(m_waiters.begin(), later, std::back_inserter(answered));
    m_waiters.erase(m_waiters.begin(), later);
    return answered;
}

void UserDefaults::tell(std::vector<Waiter> waiters, bool kept)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (waiters.empty() || !app)
        return;
    // On the main thread, in the order the changes were made; a waiter
    // whose context is gone is not told. Handed over through Qt's event
    // queue, unseen by ThreadSanitizer (handedOff tells it).
    QMetaObject::invokeMethod(
        app,
        handedOff([waiters = std::move(waiters), kept] {
            for (const Waiter& w : waiters) {
                if (!w.hasContext || w.context)
                    w.done(kept);
            }
        }),
        Qt::QueuedConnection);
}

QVariant UserDefaults::value(const QString& key, const QVariant& defaultValue) const
{
    std::unique_lock lock(m_mutex);
    const QVariantMap& values = valuesLocked(lock);
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return defaultValue;
    // A stored text that no longer reads as its type counts as absent.
    const QVariant value = decode(it.value());
    return value.isValid() ? value : defaultValue;
}

void UserDefaults::setValue(const QString& key, const QVariant& value, QObject* context, Written done)
{
    std::unique_lock lock(m_mutex);
    QVariantMap& values = valuesLocked(lock);
    const QVariant encoded = value.isValid() ? encode(value) : QVariant();
    const auto it = values.constFind(key);
    const bool same = it == values.constEnd() ? !encoded.isValid() : (encoded.isValid() && *it == encoded);
    if (same) {
        // Nothing to write: the answer is that of the change still on its
        // way, or at once that the file holds it.
        const auto pending = m_unwritten.constFind(key);
        if (done && pending != m_unwritten.constEnd())
            m_waiters.push_back({ *pending, context != nullptr, context, std::move(done) });
        else if (done)
            tell({ Waiter { 0, context != nullptr, context, std::move(done) } }, true);
        return;
    }
    if (encoded.isValid())
        values.insert(key, encoded);
    else
        values.remove(key);
    changedLocked(key, context, std::move(done));
}

void UserDefaults::remove(const QString& key, QObject* context, Written done)
{
    setValue(key, QVariant(), context, std::move(done));
}

bool UserDefaults::contains(const QString& key) const
{
    std::unique_lock lock(m_mutex);
    return valuesLocked(lock).contains(key);
}

void UserDefaults::synchronize()
{
    std::unique_lock lock(m_mutex);
    valuesLocked(lock);
    // What others wrote to the file is read again; the changes made here
    // that are still on their way stay in use.
    QVariantMap values = readStored(m_openPath);
    m_stored = values;
    for (auto it = m_unwritten.constBegin(); it != m_unwritten.constEnd(); ++it) {
        const auto mine = m_values.constFind(it.key());
        if (mine == m_values.constEnd())
            values.remove(it.key());
        else
            values.insert(it.key(), *mine);
    }
    m_values = values;
}

bool UserDefaults::flush()
{
    std::unique_lock lock(m_mutex);
    const quint64 target = m_changes;
    m_written.wait(lock, [this, target] { return m_finished >= target; });
    return m_lastWriteKept;
}

bool UserDefaults::flush(QDeadlineTimer deadline)
{
    std::unique_lock lock(m_mutex);
    const quint64 target = m_changes;
    const bool done = m_written.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(),
        [this, target] { return m_finished >= target; });
    if (!done)
        qWarning() << "UserDefaults: not every change was written in the time the app's end leaves";
    return done && m_lastWriteKept;
}

QStringList UserDefaults::dropValuesOfWrongKind(const QHash<QString, Kind>& kinds)
{
    std::unique_lock lock(m_mutex);
    QVariantMap& values = valuesLocked(lock);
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
    for (const QString& key : wrong) {
        values.remove(key);
        changedLocked(key, nullptr, {});
    }
    return wrong;
}

} // namespace platform
