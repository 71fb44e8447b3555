#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace platform {

// The user defaults: one INI file (QSettings' format) named after the bundle
// identifier in the preferences folder. A change is in use at once and is
// written off the caller's thread, by the app's disk writer (DiskWriter),
// in turn with the other files: the write makes the text of every value
// in use and writes it once, as a whole new file, in the order the changes
// were made (a write takes every change made until then, so the last one
// wins). A change that the file cannot take (a full disk) is refused: its
// key goes back to the value the file holds, and whoever made it is told.
// Values keep their type across runs: bools read back as bools, numbers as
// their number type, maps, lists and dates as themselves.
//
// The file follows the preferences folder: each call resolves the path and
// reopens when it moved (tests switch INKFOX_HOME between cases), once the
// changes of the old one are written. Thread-safe.
class UserDefaults {
public:
    // Told whether a change is in the file (true) or was refused (false,
    // the key holds the kept value again by then).
    using Written = std::function<void(bool kept)>;

    // The app's defaults; what is still to be written is written when the
    // application quits.
    static UserDefaults& standard();

    UserDefaults();
    // Waits until what is still to be written is written.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QVariant value(const QString& key, const QVariant& defaultValue = {}) const;
    // An invalid value removes the key. `done`, when given, is called on the
    // main thread once the change is written or refused, unless `context`
    // (when given) is gone by then. A value equal to the one in use changes
    // nothing and writes nothing.
    void setValue(const QString& key, const QVariant& value, QObject* context = nullptr, Written done = {});
    void remove(const QString& key, QObject* context = nullptr, Written done = {});
    bool contains(const QString& key) const;
    // Picks up changes made to the file by others; the changes made here and
    // not yet written stay.
    void synchronize();
    // Waits until every change made so far is written or refused. False
    // when the last write (the one that took the last of them) was refused.
    bool flush();
    // The same, waiting no longer than `deadline` (false also when not
    // everything is written by then).
    bool flush(QDeadlineTimer deadline);

    // The kinds of value a caller keeps under its keys.
    enum class Kind { Bool, Number };
    // A stored value of another kind than its key's (a text where a bool
    // belongs, a bool that does not read) marks a damaged file: the file is
    // kept aside as a damaged one is (and the loss told), and the file in use
    // keeps every value but those. Returns the keys dropped, sorted.
    QStringList dropValuesOfWrongKind(const QHash<QString, Kind>& kinds);

    // The file in use for the current preferences folder.
    static QString filePath();
    // The text of a settings file that holds `values` (keys as QSettings
    // names them, values as QSettings keeps them), as QSettings writes it.
    static QByteArray iniText(const QVariantMap& values);

private:
    explicit UserDefaults(bool flushAtQuit);

    struct Waiter {
        quint64 change = 0;
        bool hasContext = false;
        QPointer<QObject> context;
        Written done;
    };

    // The (tagged) values in use for the current preferences folder, read
    // when it is first used or has moved.
    QVariantMap& valuesLocked(std::unique_lock<std::mutex>& lock) const;
    // Records a change of `key` (already made in the values in use) and
    // wakes the writer.
    void changedLocked(const QString& key, QObject* context, Written done);
    // Has the disk writer write the values in use, as after a change.
    void wakeWriterLocked();
    // One write on the disk writer's thread: every change made until it
    // runs, in one text.
    bool writeChanges();
    // What a finished write of the changes up to `upTo` means for the
    // values in use; the waiters it answers.
    std::vector<Waiter> finishedLocked(quint64 upTo, bool ok, const QVariantMap& written);
    static void tell(std::vector<Waiter> waiters, bool kept);

    const bool m_flushAtQuit = false;
    mutable std::mutex m_mutex;
    // flush() and a move of the folder wait for writes.
    mutable std::condition_variable m_written;
    mutable QVariantMap m_values; // in use, the changes not yet written included
    mutable QVariantMap m_stored; // as the file holds them
    // The keys changed and not yet written, with their last change.
    mutable QHash<QString, quint64> m_unwritten;
    mutable QString m_openPath;
    mutable bool m_loaded = false;
    quint64 m_changes = 0; // changes made
    quint64 m_taken = 0; // changes a write took
    quint64 m_finished = 0; // changes written or refused
    bool m_lastWriteKept = true;
    std::vector<Waiter> m_waiters;
    // A write is asked of the disk writer and has not yet taken the changes:
    // later changes go with it.
    bool m_writeAsked = false;
    bool m_quitHooked = false;
};

} // namespace platform
