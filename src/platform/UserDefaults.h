#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

namespace platform {

// The user defaults: one INI file (QSettings) named after the bundle
// identifier in the preferences folder. Every change is written through at
// once. Values keep their type across runs: bools read back as bools,
// numbers as their number type, maps, lists and dates as themselves.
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
    // An invalid value removes the key.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    bool contains(const QString& key) const;
    // Writes any pending change (changes are already written through) and
    // picks up changes made to the file by others.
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
    QSettings& settingsLocked() const;
    void writeThroughLocked();

    mutable QMutex m_mutex;
    mutable std::unique_ptr<QSettings> m_settings;
    mutable QString m_openPath;
};

} // namespace platform
