/*
 * Holds one search result as plain values with getters and setters and no parsing of its own, so
 * each field keeps exactly what the caller set.
 */
#pragma once

#include <QDateTime>
#include <QString>

// One comic that a search found.
class VEXOSearchListDTO {
public:
    VEXOSearchListDTO() = default;

    QString comicId() const { return m_comicId; }
    void setComicId(const QString& comicId) { m_comicId = comicId; }
    QString comicName() const { return m_comicName; }
    void setComicName(const QString& comicName) { m_comicName = comicName; }
    QString comicCover() const { return m_comicCover; }
    void setComicCover(const QString& comicCover) { m_comicCover = comicCover; }
    QString comicDescription() const { return m_comicDescription; }
    void setComicDescription(const QString& comicDescription) { m_comicDescription = comicDescription; }
    // The author's nick name.
    QString comicAuthor() const { return m_comicAuthor; }
    void setComicAuthor(const QString& comicAuthor) { m_comicAuthor = comicAuthor; }
    // VEXOComicAccredit: 0 none, 1 exclusive, 2 signed.
    int arredit() const { return m_arredit; }
    void setArredit(int arredit) { m_arredit = arredit; }
    QDateTime lastUpdate() const { return m_lastUpdate; }
    void setLastUpdate(const QDateTime& lastUpdate) { m_lastUpdate = lastUpdate; }

    // Compares all seven fields, so two results that differ only in update time are unequal.
    bool operator==(const VEXOSearchListDTO&) const = default;

private:
    QString m_comicId;
    QString m_comicName;
    QString m_comicCover;
    QString m_comicDescription;
    QString m_comicAuthor;
    // Starts at 0, the no-accredit value named on the getter.
    int m_arredit = 0;
    // Default-constructed, so a result whose time was never set holds an invalid date.
    QDateTime m_lastUpdate;
};
