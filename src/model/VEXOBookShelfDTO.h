/*
 * Holds one shelf-screen row as a plain value, with a getter and setter for each field and two
 * three-way comparisons for sorting rows by update time or by first letter. Neither comparison
 * reads any other field, so rows with equal keys compare as 0 whatever their comic ids.
 */
#pragma once

#include <QDateTime>
#include <QString>

// A row of the shelf screen.
class VEXOBookShelfDTO {
public:
    // Defaults are empty texts, null times and false flags; a default row sorts after any row with
    // a real update time.
    VEXOBookShelfDTO() = default;

    QString comicId() const { return m_comicId; }
    void setComicId(const QString& v) { m_comicId = v; }
    QString comicName() const { return m_comicName; }
    void setComicName(const QString& v) { m_comicName = v; }
    // Compared case-sensitively by code unit, so "Z" (90) comes before "a" (97), and an empty text
    // comes before any letter.
    QString nameFirstLetter() const { return m_nameFirstLetter; }
    void setNameFirstLetter(const QString& v) { m_nameFirstLetter = v; }
    QString coverUrl() const { return m_coverUrl; }
    void setCoverUrl(const QString& v) { m_coverUrl = v; }
    QString latestChapterId() const { return m_latestChapterId; }
    void setLatestChapterId(const QString& v) { m_latestChapterId = v; }
    QString latestChapterName() const { return m_latestChapterName; }
    void setLatestChapterName(const QString& v) { m_latestChapterName = v; }
    QString latestReadChapterId() const { return m_latestReadChapterId; }
    void setLatestReadChapterId(const QString& v) { m_latestReadChapterId = v; }
    QString latestReadChapterName() const { return m_latestReadChapterName; }
    void setLatestReadChapterName(const QString& v) { m_latestReadChapterName = v; }
    // Example: a row updated at 10:00 against one updated at 09:00 gives ascending 1, negated to
    // -1, so the 10:00 row comes first.
    QDateTime updateTime() const { return m_updateTime; }
    void setUpdateTime(const QDateTime& v) { m_updateTime = v; }
    QDateTime adddateTime() const { return m_adddateTime; }
    void setAdddateTime(const QDateTime& v) { m_adddateTime = v; }
    bool isNotRead() const { return m_isNotRead; }
    void setIsNotRead(bool v) { m_isNotRead = v; }
    bool isHasUpdate() const { return m_isHasUpdate; }
    void setIsHasUpdate(bool v) { m_isHasUpdate = v; }

    // -1 when this record was updated later than `other` (newest first),
    // 1 when earlier, 0 when at the same time.
    int updateTimeCompare(const VEXOBookShelfDTO& other) const;
    // Plain ascending comparison of nameFirstLetter: -1, 0 or 1.
    int nameFirstLetterCompare(const VEXOBookShelfDTO& other) const;

private:
    // Twelve fields; the two comparisons use only m_updateTime and m_nameFirstLetter.
    QString m_comicId;
    QString m_comicName;
    QString m_nameFirstLetter;
    QString m_coverUrl;
    QString m_latestChapterId;
    QString m_latestChapterName;
    QString m_latestReadChapterId;
    QString m_latestReadChapterName;
    QDateTime m_updateTime;
    QDateTime m_adddateTime;
    bool m_isNotRead = false;
    bool m_isHasUpdate = false;
};
