#pragma once

#include <QString>

class VEXOComicInfoDTO;

// The light comic record that the comic page and the reader show. Not
// archived.
class VEXOComicDTO {
public:
    VEXOComicDTO() = default;

    QString comicId() const { return m_comicId; }
    void setComicId(const QString& comicId) { m_comicId = comicId; }
    QString comicName() const { return m_comicName; }
    void setComicName(const QString& comicName) { m_comicName = comicName; }
    QString authorName() const { return m_authorName; }
    void setAuthorName(const QString& authorName) { m_authorName = authorName; }
    QString comicDescription() const { return m_comicDescription; }
    void setComicDescription(const QString& comicDescription) { m_comicDescription = comicDescription; }
    QString theme() const { return m_theme; }
    void setTheme(const QString& theme) { m_theme = theme; }
    QString type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    // The comic is on the local shelf.
    bool isInBookshelf() const { return m_isInBookshelf; }
    void setIsInBookshelf(bool isInBookshelf) { m_isInBookshelf = isInBookshelf; }
    // 0 ongoing, 1 finished, 2 suspended.
    int serialStatus() const { return m_serialStatus; }
    void setSerialStatus(int serialStatus) { m_serialStatus = serialStatus; }
    QString coverUrl() const { return m_coverUrl; }
    void setCoverUrl(const QString& coverUrl) { m_coverUrl = coverUrl; }
    QString oriCoverUrl() const { return m_oriCoverUrl; }
    void setOriCoverUrl(const QString& oriCoverUrl) { m_oriCoverUrl = oriCoverUrl; }
    int clickTotal() const { return m_clickTotal; }
    void setClickTotal(int clickTotal) { m_clickTotal = clickTotal; }
    int tucaoTotal() const { return m_tucaoTotal; }
    void setTucaoTotal(int tucaoTotal) { m_tucaoTotal = tucaoTotal; }
    int ticketTotal() const { return m_ticketTotal; }
    void setTicketTotal(int ticketTotal) { m_ticketTotal = ticketTotal; }
    // Comic kind for the chapter access rule.
    int is_vip() const { return m_is_vip; }
    void setIs_vip(int is_vip) { m_is_vip = is_vip; }
    QString threadName() const { return m_threadName; }
    void setThreadName(const QString& threadName) { m_threadName = threadName; }
    QString thread_id() const { return m_thread_id; }
    void setThread_id(const QString& thread_id) { m_thread_id = thread_id; }

    // The light record of a full comic record: the like-named fields, `name`
    // into `comicName`. The comic page copies the comment thread too; the
    // reader does not (copyThread false) and always passes isInBookshelf false.
    static VEXOComicDTO fromComicInfo(const VEXOComicInfoDTO& info, bool isInBookshelf, bool copyThread = true);

    bool operator==(const VEXOComicDTO&) const = default;

private:
    QString m_comicId;
    QString m_comicName;
    QString m_authorName;
    QString m_comicDescription;
    QString m_theme;
    QString m_type;
    bool m_isInBookshelf = false;
    int m_serialStatus = 0;
    QString m_coverUrl;
    QString m_oriCoverUrl;
    int m_clickTotal = 0;
    int m_tucaoTotal = 0;
    int m_ticketTotal = 0;
    int m_is_vip = 0;
    QString m_threadName;
    QString m_thread_id;
};
