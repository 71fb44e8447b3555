#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// Install-wide status, archived in "AppStatus.txt". Losing that file redraws
// the two scrambler numbers and makes every downloaded page unreadable, so it
// is only ever replaced whole.
class VEXOAppStatus {
public:
    // A new record for a first start: the creation time as the last shelf
    // check, two independent scrambler numbers 0 to 99999 from the system's
    // random source, a device id made for this install, purchases off.
    VEXOAppStatus();

    int appOpenCount() const { return m_appOpenCount; }
    void setAppOpenCount(int v) { m_appOpenCount = v; }
    int appHelpFirstPageCount() const { return m_appHelpFirstPageCount; }
    void setAppHelpFirstPageCount(int v) { m_appHelpFirstPageCount = v; }
    int appHelpBookshelfCount() const { return m_appHelpBookshelfCount; }
    void setAppHelpBookshelfCount(int v) { m_appHelpBookshelfCount = v; }
    const QDateTime& bookshelfUpdateTime() const { return m_bookshelfUpdateTime; }
    void setBookshelfUpdateTime(const QDateTime& v) { m_bookshelfUpdateTime = v; }
    int encryptHighId() const { return m_encryptHighId; }
    void setEncryptHighId(int v) { m_encryptHighId = v; }
    int encryptLowId() const { return m_encryptLowId; }
    void setEncryptLowId(int v) { m_encryptLowId = v; }
    const QString& deviceId() const { return m_deviceId; }
    void setDeviceId(const QString& v) { m_deviceId = v; }
    const QString& backgroundString() const { return m_backgroundString; }
    void setBackgroundString(const QString& v) { m_backgroundString = v; }
    int fromAppStore() const { return m_fromAppStore; }
    void setFromAppStore(int v) { m_fromAppStore = v; }
    int autoUpdate() const { return m_autoUpdate; }
    void setAutoUpdate(int v) { m_autoUpdate = v; }

    // Every field but autoUpdate; fromAppStore is stored under "fromAppStroe",
    // the name earlier files carry.
    QJsonObject toArchive() const;
    // Missing fields read as 0 or none; autoUpdate always reads as 0.
    static VEXOAppStatus fromArchive(const QJsonObject& archive);
    // An archive with every field of the kind this class writes it in (a
    // number, or a text), for telling a file of the wrong shape.
    static QJsonObject archiveShape();

private:
    struct Blank {};
    explicit VEXOAppStatus(Blank) {}

    int m_appOpenCount = 0;
    int m_appHelpFirstPageCount = 0;
    int m_appHelpBookshelfCount = 0;
    QDateTime m_bookshelfUpdateTime;
    int m_encryptHighId = 0;
    int m_encryptLowId = 0;
    QString m_deviceId;
    QString m_backgroundString;
    int m_fromAppStore = 0;
    int m_autoUpdate = 0;
};
