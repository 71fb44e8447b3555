#pragma once

#include "state/VEXOAppStatus.h"
#include "state/VEXOUser.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>

#include <functional>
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

    // The shared global data, when made after this call, takes the user
    // from the user file alone and leaves the login key in the secret store
    // until readLoginKey(): reaching the secret store may start the system
    // keychain first, which start-up does after its first frame.
    static void readLoginKeyLater();
    // Reads the stored login key into the current user when it was left for
    // later (a user that has a key by now keeps it). True when it did so
    // now; false when it had been read already.
    bool readLoginKey();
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
    // either could not be done. A key that could not be removed stays
    // unused: the user file then marks the sign-out, and the next start
    // tries the removal again. Once the key is gone, a user file that cannot
    // be written (a full disk) is removed rather than left to show the user
    // who signed out.
    //
    // While the stored key could not be read (isLoginKeyUnread) a user
    // without a key is not saved, so that neither the stored key nor the
    // stored user is lost to this run's signed-out state; a sign-out
    // (logonOut) is saved all the same.
    bool saveUser();
    // The same save off the main thread (the shared DiskWriter): the main
    // thread does not wait for the disk. The user file reads as saved at
    // once; `done`, when given, is told on the main thread whether the user
    // was kept, unless `context` (when given) is gone by then. The key and
    // the user file stay a pair as above.
    void saveUserLater(QObject* context = nullptr, std::function<void(bool kept)> done = {});
    // Signs the current user out (logonOut) off the main thread: on the
    // shared DiskWriter, after every save asked before, the key and the QQ
    // token leave the secret store and the user file records the sign-out.
    // The current user stays signed in until the answer: `done` is told on
    // the main thread whether the sign-out holds for later starts (the user
    // is signed out then) or not (neither the key could be removed nor the
    // sign-out recorded: the user stays signed in), unless `context` (when
    // given) is gone by then. A save of the user asked while a sign-out is
    // on its way stores the user as signed out, so that it cannot put the
    // key back behind the sign-out; when the sign-out does not hold, the
    // signed-in user is saved again after it.
    void signOutLater(QObject* context, std::function<void(bool signedOut)> done);
    // True from signOutLater() until its answer.
    bool isSigningOut() const { return m_signOutsOnTheirWay > 0; }
    // True when the secret store could not be read at start (a locked or
    // silent keychain): this run is signed out, and the stored key is kept
    // for the next start.
    bool isLoginKeyUnread() const { return m_loginKeyUnread; }
    // The stored user: the key comes from the secret store, or from the
    // "key" entry of a file of the older form, which is then moved into the
    // secret store and dropped from the file. A damaged file is kept aside
    // and what still reads of it is kept; it never costs the stored key.
    // None when neither a user record nor a key is stored. Waits for a save
    // of the user still on its way.
    static std::optional<VEXOUser> loadUser();

    // Writes "AppStatus.txt" ["AppStatus"], and the second copy of its
    // scrambler numbers and device id when that differs.
    bool saveAppStatus();
    // The same save off the main thread, told as saveUserLater() is.
    void saveAppStatusLater(QObject* context = nullptr, std::function<void(bool kept)> done = {});
    // The stored status (a damaged file is kept aside and what still reads
    // of it is taken); none without a file or when nothing reads.
    static std::optional<VEXOAppStatus> loadAppStatus();

    // Whether the pages downloaded so far were scrambled with the numbers in
    // use. False when the numbers had to be drawn anew (both stored copies
    // lost) while downloaded pages were there, or when they differ from the
    // numbers recorded with the downloads: the reader then treats the
    // downloaded chapters as not downloaded. The scrambler itself cannot
    // tell: wrong numbers give noise, not an error.
    bool scramblerMatchesDownloads() const { return m_scramblerMatchesDownloads; }
    // Records the numbers in use as those of the downloaded pages. For the
    // download engine, once no page written with other numbers is left.
    // Written with the status, off the main thread (saveAppStatusLater);
    // until it is, a start finds the pages' numbers unknown still and
    // forgets them again.
    void acceptScramblerForDownloads();

    // "User.txt" and "AppStatus.txt" in the user-data folder (made when
    // missing); empty when the folder is unknown.
    static QString userFile();
    static QString appStatusFile();

private:
    explicit VEXOAppGlobalData(bool loginKeyLater);

    struct StoredUser {
        std::optional<VEXOUser> user;
        bool keyUnread = false;
    };
    // The user file as far as it reads (a damaged one is kept aside).
    struct UserRecord {
        QJsonObject archive;
        bool damaged = false;
    };
    static UserRecord readUserRecord();
    // The user of `record`. Without `withSecret` that alone: no key, nothing
    // written.
    static StoredUser readStoredUser(UserRecord record, bool withSecret = true);
    // What a save of the user did on the disk.
    struct UserWrite {
        bool withKey = false;
        bool kept = false;
        // Of a user without a key: the key is gone from the secret store;
        // the sign-out is recorded in the user file (or the file is gone).
        bool keyGone = false;
        bool recorded = false;
    };
    // True when a user without a key is not to be saved now (the stored key
    // could not be read).
    bool skipsSignedOutSave();
    // Stores `user` with its key, or as signed out; on any thread.
    static UserWrite writeUser(const VEXOUser& user);
    // What a save done means for this run's user.
    void applyUserWrite(const UserWrite& written);
    static QJsonObject userArchive(const VEXOUser& user, bool keyLeftBehind);
    static QByteArray userFileBytes(const VEXOUser& user);
    static bool writeUserFile(const VEXOUser& user, bool keyLeftBehind = false);
    // Writes the status file (`archive`, made from `status` on the main
    // thread) and the second copy of its numbers, and the scrambler `check`
    // with the downloads (`checkWritten`); on any thread.
    static bool writeAppStatus(const VEXOAppStatus& status, const QJsonObject& archive,
        const std::optional<QString>& check, bool* checkWritten);
    static bool storeLoginKey(const std::optional<QString>& key);
    // Stores the key of `user` (who has one) and the user file as a pair:
    // when either cannot be written, the other is as it was before. True
    // when both are stored.
    static bool storeUserWithKey(const VEXOUser& user);
    // Saves a user without a key: removes the stored key; `keyGone` tells
    // whether it is gone, `recorded` whether the user file was written.
    static void writeSignedOutUser(const VEXOUser& user, bool* keyGone, bool* recorded);
    static VEXOAppStatus storedOrNewAppStatus(bool* numbersDrawnNow);
    void checkDownloadsScrambler(bool numbersDrawnNow);

    bool m_numbersDrawnNow = false;
    VEXOAppStatus m_appStatus;
    VEXOUser m_user;
    bool m_loginKeyUnread = false;
    // While the login key is still in the secret store, not read yet: the
    // user file as read at the start, for the key to join.
    std::optional<UserRecord> m_recordWithoutKey;
    bool m_scramblerMatchesDownloads = true;
    // The scrambler check to record with the downloads at the next save of
    // the app status.
    std::optional<QString> m_checkToWrite;
    // Shared only for its type-erased deleter: this layer does not know the
    // manager's class; nothing else holds it.
    std::shared_ptr<VEXOBookShelfManager> m_bookShelfManager;
    // The user as a save stores it now: signed out while a sign-out is on
    // its way (noted in m_savedWhileSigningOut).
    VEXOUser userToStore();
    int m_signOutsOnTheirWay = 0;
    bool m_savedWhileSigningOut = false;
    // Saves answered after this object is gone leave it alone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
