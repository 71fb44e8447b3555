#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The current user. Texts that are "none" are null QStrings; the login key
// keeps "none" and "empty" apart because an empty key still counts as signed in.
//
// The archive form ("User.txt") never carries the login key: the global data
// keeps it in the platform's secret store (see VEXOAppGlobalData::saveUser).
class VEXOUser {
public:
    VEXOUser() = default;

    const QString& nickName() const { return m_nickName; }
    void setNickName(const QString& v) { m_nickName = v; }
    const std::optional<QString>& key() const { return m_key; }
    // A key signs the user in and ends a sign-out still to be saved.
    void setKey(const std::optional<QString>& v)
    {
        m_key = v;
        if (v)
            m_signOutPending = false;
    }
    int userType() const { return m_userType; }
    void setUserType(int v) { m_userType = v; }
    const QString& faceImage() const { return m_faceImage; }
    void setFaceImage(const QString& v) { m_faceImage = v; }
    const QString& vipUser() const { return m_vipUser; }
    void setVipUser(const QString& v) { m_vipUser = v; }
    const QString& userId() const { return m_userId; }
    void setUserId(const QString& v) { m_userId = v; }
    int level() const { return m_level; }
    void setLevel(int v) { m_level = v; }
    int ticket() const { return m_ticket; }
    void setTicket(int v) { m_ticket = v; }
    const QString& userName() const { return m_userName; }
    void setUserName(const QString& v) { m_userName = v; }
    const QString& siteName() const { return m_siteName; }
    void setSiteName(const QString& v) { m_siteName = v; }
    int userCoin() const { return m_userCoin; }
    void setUserCoin(int v) { m_userCoin = v; }
    int userViewJumpType() const { return m_userViewJumpType; }
    void setUserViewJumpType(int v) { m_userViewJumpType = v; }
    int userViewJumpIsTopupType() const { return m_userViewJumpIsTopupType; }
    void setUserViewJumpIsTopupType(int v) { m_userViewJumpIsTopupType = v; }

    // Signed in exactly while a login key is present, the empty text included.
    bool isLogin() const { return m_key.has_value(); }

    // Signs the user out locally: forgets the QQ sign-in record, clears the
    // name, key, face, member mark and account name and makes the user a
    // guest. Id, site, level, tickets, coins and the jump fields stay.
    // The caller saves the user afterwards.
    void logonOut();
    // logonOut's part in this object alone (the QQ sign-in record is left
    // to the caller).
    void clearLogin();
    // Set by logonOut until the user is saved: the save then removes the
    // stored login key whatever this run could read of it.
    bool signOutPending() const { return m_signOutPending; }
    void clearSignOutPending() { m_signOutPending = false; }

    // The one rule by which a reply gives a login key: its "key" entry when
    // that is a non-empty text; anything else (missing, null, a number, the
    // empty text) gives none. A sign-in or auto-login answer without one
    // signs out; a payment status answer without one keeps the key.
    static std::optional<QString> loginKeyFromReply(const QJsonValue& key);

    // Every field but the key under its own name; none texts as null.
    QJsonObject toArchive() const;
    // Reads an archive. Out-of-range user type and jump fields read as 0.
    // An archive of the older form may still hold "key"; it is read here so
    // that the global data can move it into the secret store.
    static VEXOUser fromArchive(const QJsonObject& archive);

private:
    QString m_nickName;
    std::optional<QString> m_key;
    int m_userType = 0;
    QString m_faceImage;
    QString m_vipUser;
    QString m_userId;
    int m_level = 0;
    int m_ticket = 0;
    QString m_userName;
    QString m_siteName;
    int m_userCoin = 0;
    int m_userViewJumpType = 0;
    int m_userViewJumpIsTopupType = 0;
    bool m_signOutPending = false; // not archived
};
