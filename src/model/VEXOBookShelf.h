/*
 * Holds one shelf comic as a plain in-memory value: twelve private fields, each with one getter
 * and setter pair, and no checks, ordering or derived state. A default record has empty texts,
 * null times and both flags false.
 */
#pragma once

#include <QDateTime>
#include <QString>

// One comic on the reader's shelf, as the shelf manager keeps it in memory.
// It carries the same twelve fields as a stored Bookshelf row; note the
// lower-case "l" of nameFirstletter, which the store maps to nameFirstLetter.
class VEXOBookShelf {
public:
    VEXOBookShelf() = default;

    QString comicId() const { return m_comicId; }
    void setComicId(const QString& v) { m_comicId = v; }
    QString comicName() const { return m_comicName; }
    void setComicName(const QString& v) { m_comicName = v; }
    QString coverUrl() const { return m_coverUrl; }
    void setCoverUrl(const QString& v) { m_coverUrl = v; }
    // Stored and returned exactly as given; nothing here trims the text or limits it to one
    // character.
    QString nameFirstletter() const { return m_nameFirstletter; }
    void setNameFirstletter(const QString& v) { m_nameFirstletter = v; }
    // The latest published chapter and the latest read chapter are kept as separate id and name
    // pairs; nothing here keeps an id in step with its name.
    QString latestUpdateChapterId() const { return m_latestUpdateChapterId; }
    void setLatestUpdateChapterId(const QString& v) { m_latestUpdateChapterId = v; }
    QString latestUpdateChapterName() const { return m_latestUpdateChapterName; }
    void setLatestUpdateChapterName(const QString& v) { m_latestUpdateChapterName = v; }
    QString latestReadChapterId() const { return m_latestReadChapterId; }
    void setLatestReadChapterId(const QString& v) { m_latestReadChapterId = v; }
    QString latestReadChapterName() const { return m_latestReadChapterName; }
    void setLatestReadChapterName(const QString& v) { m_latestReadChapterName = v; }
    // updateTime and adddateTime are set independently; nothing here keeps them in order or
    // derives one from the other.
    QDateTime updateTime() const { return m_updateTime; }
    void setUpdateTime(const QDateTime& v) { m_updateTime = v; }
    QDateTime adddateTime() const { return m_adddateTime; }
    void setAdddateTime(const QDateTime& v) { m_adddateTime = v; }
    bool isNotRead() const { return m_isNotRead; }
    void setIsNotRead(bool v) { m_isNotRead = v; }
    bool isHasUpdate() const { return m_isHasUpdate; }
    void setIsHasUpdate(bool v) { m_isHasUpdate = v; }

private:
    QString m_comicId;
    QString m_comicName;
    QString m_coverUrl;
    QString m_nameFirstletter;
    QString m_latestUpdateChapterId;
    QString m_latestUpdateChapterName;
    QString m_latestReadChapterId;
    QString m_latestReadChapterName;
    QDateTime m_updateTime;
    QDateTime m_adddateTime;
    // Both flags start false, so a fresh record reads as already read and without an update until
    // a caller sets them.
    bool m_isNotRead = false;
    bool m_isHasUpdate = false;
};
