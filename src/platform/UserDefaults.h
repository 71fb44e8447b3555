#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform {

// The user defaults: one INI file (QSettings' format) named after the bundle
// identifier in the preferences folder. Every change is written through at
// once, as a whole new file: a change that cannot be written (a full disk)
// is refused, and the values in use stay those the file holds. Values keep
// their type across runs: bools read back as bools, numbers as their number
// type, maps, lists and dates as themselves.
//
// The file follows the preferences folder: each call resolves the path and
// reopens when it moved (tests switch INKFOX_HOME between cases).
// Thread-safe.
class UserDefaults {
public:
    static UserDefaults& standard();

    UserDefaults();
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QVariant value(const QString& key, const QVariant& defaultValue = {}) const;
    // An invalid value removes the key. False when the change could not be
    // written: the key keeps its stored value.
    bool setValue(const QString& key, const QVariant& value);
    // False when the key is still stored: the file could not be written.
    bool remove(const QString& key);
    bool contains(const QString& key) const;
    // Picks up changes made to the file by others (changes made here are
    // already written through).
    void synchronize();

    // The kinds of value a caller keeps under its keys.
    enum class Kind { Bool, Number };
    // A stored value of another kind than its key's (a text where a bool
    // belongs, a bool that does not read) marks a damaged file: the file is
    // kept aside as a damaged one is (and the loss told), and the file in use
    // keeps every value but those. Returns the keys dropped, sorted.
    QStringList dropValuesOfWrongKind(const QHash<QString, Kind>& kinds);

    // The file in use for the current preferences folder.
    static QString filePath();

private:
    // The stored (tagged) values of the current file, read when the
    // preferences folder is first used or has moved.
    QVariantMap& storedLocked() const;
    // Writes `values` as the whole file; they become the values in use only
    // when the file holds them.
    bool writeLocked(const QVariantMap& values);

    mutable QMutex m_mutex;
    mutable QVariantMap m_stored;
    mutable QString m_openPath;
    mutable bool m_loaded = false;
};

} // namespace platform
