#pragma once

#include "state/VEXOAppStatus.h"
#include "state/VEXOUser.h"

#include <QDateTime>

#include <memory>
#include <optional>

class VEXOBookShelfManager;

// The process-wide holder of the current user, the install's status and the
// bookshelf manager. Main thread only, apart from the creation through
// shareAppGlobalData().
class VEXOAppGlobalData {
public:
    // Made on the first call, on the main thread (start-up does so). Its
    // bookshelf manager is handed over by start-up
    // (VEXOBookShelfManager::installInto), once the object store is open.
    static VEXOAppGlobalData& shareAppGlobalData();

    // Loads the app status (a new record when there is none; not saved here)
    // and the user (a guest when there is none). The app uses
    // shareAppGlobalData(); tests make their own.
    VEXOAppGlobalData();
    ~VEXOAppGlobalData();
    VEXOAppGlobalData(const VEXOAppGlobalData&) = delete;
    VEXOAppGlobalData& operator=(const VEXOAppGlobalData&) = delete;

    // The same objects for the whole run.
    VEXOUser& user() { return m_user; }
    VEXOAppStatus& appStatus() { return m_appStatus; }
    // The one bookshelf manager; start-up installs it before any screen.
    VEXOBookShelfManager& bookShelfManager();
    bool hasBookShelfManager() const { return m_bookShelfManager != nullptr; }
    // Takes the bookshelf manager over for the rest of this object's life.
    void setBookShelfManager(std::shared_ptr<VEXOBookShelfManager> manager);

    // Writes "User.txt" ["User"] without the login key, and keeps the key in
    // the secret store (removed there when the user has none). False when
    // either could not be written.
    bool saveUser();
    // The stored user: the key comes from the secret store, or from the
    // "key" entry of a file of the older form, which is then moved into the
    // secret store and dropped from the file. None without a readable file.
    static std::optional<VEXOUser> loadUser();

    bool saveAppStatus();
    static std::optional<VEXOAppStatus> loadAppStatus();

    // "User.txt" and "AppStatus.txt" in the user-data folder (made when
    // missing); empty when the folder is unknown.
    static QString userFile();
    static QString appStatusFile();

private:
    static bool writeUserFile(const VEXOUser& user);
    static bool storeLoginKey(const std::optional<QString>& key);

    VEXOAppStatus m_appStatus;
    VEXOUser m_user;
    // Shared only for its type-erased deleter: this layer does not know the
    // manager's class; nothing else holds it.
    std::shared_ptr<VEXOBookShelfManager> m_bookShelfManager;
};
