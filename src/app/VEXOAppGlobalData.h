#pragma once

#include "app/VEXOAppStatus.h"
#include "app/VEXOUser.h"

#include <QDateTime>

#include <memory>
#include <optional>

class VEXOBookShelfManager;
class VEXOPersistenceManager;

// The process-wide holder of the current user, the install's status and the
// bookshelf manager. Main thread only, apart from the creation through
// shareAppGlobalData().
class VEXOAppGlobalData {
public:
    // Made on the first call, on the main thread (start-up does so), over the
    // one file store.
    static VEXOAppGlobalData& shareAppGlobalData();

    // Loads the app status (a new record when there is none; not saved here)
    // and the user (a guest when there is none), makes the bookshelf manager
    // over the file store's main database manager (the file store must
    // outlive this object), and starts the daily shelf check when it is due
    // (startDailyShelfCheck with the current time). The app uses
    // shareAppGlobalData(); tests make their own.
    explicit VEXOAppGlobalData(VEXOPersistenceManager& fileStore);
    ~VEXOAppGlobalData();
    VEXOAppGlobalData(const VEXOAppGlobalData&) = delete;
    VEXOAppGlobalData& operator=(const VEXOAppGlobalData&) = delete;

    // The same objects for the whole run.
    VEXOUser& user() { return m_user; }
    VEXOAppStatus& appStatus() { return m_appStatus; }
    VEXOBookShelfManager& bookShelfManager() { return *m_bookShelfManager; }

    // Starts the shelf's update check on a background thread when strictly
    // more than a day has passed at `now` since the app status's
    // bookshelfUpdateTime (or it has none), at most once per run; the
    // network is probed on that thread. When a reply arrives, the time of
    // the check becomes the current time and the app status is saved; no
    // network or a failed transfer leaves it, so the next start tries
    // again. True when the check was started.
    bool startDailyShelfCheck(const QDateTime& now);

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

private:
    static bool writeUserFile(const VEXOUser& user);
    static bool storeLoginKey(const std::optional<QString>& key);

    VEXOAppStatus m_appStatus;
    VEXOUser m_user;
    std::unique_ptr<VEXOBookShelfManager> m_bookShelfManager;
};
