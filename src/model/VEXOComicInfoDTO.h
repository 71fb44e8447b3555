#pragma once

#include "model/VEXOChapterInfoDTO.h"
#include "model/VEXOComicTopInfoDTO.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The full comic record of the comic-detail reply ("comic_127"), with its
// chapters and top-page previews. It is what the comic-record cache and a
// downloaded comic's "comicInfo.txt" keep.
class VEXOComicInfoDTO {
public:
    // Which part of the comic-detail reply a parse reads. The reader needs
    // neither the comment thread, nor the comment count, nor the previews.
    enum class ReplyFields {
        All,
        Reader,
    };

    VEXOComicInfoDTO() = default;

    QString comicId() const { return m_comicId; }
    void setComicId(const QString& comicId) { m_comicId = comicId; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // First letter of the name, for shelf ordering.
    QString nameFirstLetter() const { return m_nameFirstLetter; }
    void setNameFirstLetter(const QString& nameFirstLetter) { m_nameFirstLetter = nameFirstLetter; }
    QString authorName() const { return m_authorName; }
    void setAuthorName(const QString& authorName) { m_authorName = authorName; }
    QString comicDescription() const { return m_comicDescription; }
    void setComicDescription(const QString& comicDescription) { m_comicDescription = comicDescription; }
    // Theme tags as the server sends them.
    QString theme() const { return m_theme; }
    void setTheme(const QString& theme) { m_theme = theme; }
    // Group ids as the server sends them.
    QString type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    QString coverUrl() const { return m_coverUrl; }
    void setCoverUrl(const QString& coverUrl) { m_coverUrl = coverUrl; }
    // Address of the full-size cover.
    QString oriCoverUrl() const { return m_oriCoverUrl; }
    void setOriCoverUrl(const QString& oriCoverUrl) { m_oriCoverUrl = oriCoverUrl; }
    QDateTime lastUpdateTime() const { return m_lastUpdateTime; }
    void setLastUpdateTime(const QDateTime& lastUpdateTime) { m_lastUpdateTime = lastUpdateTime; }
    QString lastUpdateChapterId() const { return m_lastUpdateChapterId; }
    void setLastUpdateChapterId(const QString& lastUpdateChapterId) { m_lastUpdateChapterId = lastUpdateChapterId; }
    QString lastUpdateChapterName() const { return m_lastUpdateChapterName; }
    void setLastUpdateChapterName(const QString& lastUpdateChapterName) { m_lastUpdateChapterName = lastUpdateChapterName; }
    // Accredit mark 0, 1 or 2; only an archive fills it, replies leave it 0.
    int accredit() const { return m_accredit; }
    void setAccredit(int accredit) { m_accredit = accredit; }
    // Reading order flag, 0 or 1.
    int readOrder() const { return m_readOrder; }
    void setReadOrder(int readOrder) { m_readOrder = readOrder; }
    // 0 ongoing, 1 finished (2 suspended is never kept by a parse or an
    // archive read).
    int serialStatus() const { return m_serialStatus; }
    void setSerialStatus(int serialStatus) { m_serialStatus = serialStatus; }
    int ticketTotal() const { return m_ticketTotal; }
    void setTicketTotal(int ticketTotal) { m_ticketTotal = ticketTotal; }
    int tucaoTotal() const { return m_tucaoTotal; }
    void setTucaoTotal(int tucaoTotal) { m_tucaoTotal = tucaoTotal; }
    int clickTotal() const { return m_clickTotal; }
    void setClickTotal(int clickTotal) { m_clickTotal = clickTotal; }
    int commentTotal() const { return m_commentTotal; }
    void setCommentTotal(int commentTotal) { m_commentTotal = commentTotal; }
    // Comic kind for the chapter access rule: 0 free, 1 or 2 paid chapters,
    // 3 VIP seal.
    int is_vip() const { return m_is_vip; }
    void setIs_vip(int is_vip) { m_is_vip = is_vip; }
    // Chapters in the reply's order.
    QList<VEXOChapterInfoDTO> chapterList() const { return m_chapterList; }
    void setChapterList(const QList<VEXOChapterInfoDTO>& chapterList) { m_chapterList = chapterList; }
    // Top-page previews of the comic page.
    QList<VEXOComicTopInfoDTO> topList() const { return m_topList; }
    void setTopList(const QList<VEXOComicTopInfoDTO>& topList) { m_topList = topList; }
    // The comic's comment thread.
    QString thread_id() const { return m_thread_id; }
    void setThread_id(const QString& thread_id) { m_thread_id = thread_id; }
    QString threadName() const { return m_threadName; }
    void setThreadName(const QString& threadName) { m_threadName = threadName; }

    // The comic-detail reply (the request's parsed reply object) as a record
    // for the requested comic id; none when the reply's "comic" is not an
    // object. The record and every chapter carry the requested comic id;
    // chapters and previews keep the reply's order, elements that are not
    // objects are skipped and chapters are numbered from 0 among those kept.
    // "series_status" and "read_order" are taken only when 0 or 1.
    static std::optional<VEXOComicInfoDTO> fromComicReply(const QJsonObject& reply, const QString& comicId,
                                                          ReplyFields fields = ReplyFields::All);

    // Reading an archive keeps `accredit` only when 0 to 2 and `readOrder`
    // and `serialStatus` only when 0 or 1; other values read as 0.
    QJsonObject toArchive() const;
    static VEXOComicInfoDTO fromArchive(const QJsonObject& archive);

    bool operator==(const VEXOComicInfoDTO&) const = default;

private:
    QString m_comicId;
    QString m_name;
    QString m_nameFirstLetter;
    QString m_authorName;
    QString m_comicDescription;
    QString m_theme;
    QString m_type;
    QString m_coverUrl;
    QString m_oriCoverUrl;
    QDateTime m_lastUpdateTime;
    QString m_lastUpdateChapterId;
    QString m_lastUpdateChapterName;
    int m_accredit = 0;
    int m_readOrder = 0;
    int m_serialStatus = 0;
    int m_ticketTotal = 0;
    int m_tucaoTotal = 0;
    int m_clickTotal = 0;
    int m_commentTotal = 0;
    int m_is_vip = 0;
    QList<VEXOChapterInfoDTO> m_chapterList;
    QList<VEXOComicTopInfoDTO> m_topList;
    QString m_thread_id;
    QString m_threadName;
};
