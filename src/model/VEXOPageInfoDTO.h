#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// One page of a chapter, as the chapter reply lists it and as the chapter's
// page-list file archives it.
class VEXOPageInfoDTO {
public:
    VEXOPageInfoDTO() = default;

    // Page id; also the name of the page's stored image and comment files.
    QString pageId() const { return m_pageId; }
    void setPageId(const QString& pageId) { m_pageId = pageId; }
    // Image address.
    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    // Image size in pixels.
    int width() const { return m_width; }
    void setWidth(int width) { m_width = width; }
    int height() const { return m_height; }
    void setHeight(int height) { m_height = height; }
    // Page comments on this page.
    int tucaoTotal() const { return m_tucaoTotal; }
    void setTucaoTotal(int tucaoTotal) { m_tucaoTotal = tucaoTotal; }
    // Position in the chapter, from 0.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

    // One page object of the chapter reply: "image_id", "location", "width",
    // "height", "total_tucao"; the position is given by the caller.
    static VEXOPageInfoDTO fromReply(const QJsonObject& item, int index);
    // The pages of a chapter reply, from its "data" array, in order and
    // numbered from 0. A "data" that is not an array gives no pages; elements
    // that are not objects are skipped (the numbering counts kept pages, so
    // an index always points into the returned list).
    static QList<VEXOPageInfoDTO> listFromChapterReply(const QJsonObject& reply);

    QJsonObject toArchive() const;
    static VEXOPageInfoDTO fromArchive(const QJsonObject& archive);

    bool operator==(const VEXOPageInfoDTO&) const = default;

private:
    QString m_pageId;
    QString m_url;
    int m_width = 0;
    int m_height = 0;
    int m_tucaoTotal = 0;
    int m_index = 0;
};
