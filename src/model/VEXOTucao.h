#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// One page comment: a short text a reader pinned to a rectangle of a page
// image. The page-comment request hands them out, and a downloaded page keeps
// its list in the page's ".txt" file (key "Tucao") for offline reading.
//
// Archived under the field names: the texts and the date as objects, the six
// integers as numbers; a missing key reads as an absent text, no date or 0.
class VEXOTucao {
public:
    VEXOTucao() = default;

    QString tucaoId() const { return m_tucaoId; }
    void setTucaoId(const QString& v) { m_tucaoId = v; }
    QString content() const { return m_content; }
    void setContent(const QString& v) { m_content = v; }
    // When it was written (whole seconds).
    QDateTime updateTime() const { return m_updateTime; }
    void setUpdateTime(const QDateTime& v) { m_updateTime = v; }
    // Its author.
    QString userId() const { return m_userId; }
    void setUserId(const QString& v) { m_userId = v; }
    QString nickName() const { return m_nickName; }
    void setNickName(const QString& v) { m_nickName = v; }
    // Text colour and background numbers.
    int color() const { return m_color; }
    void setColor(int v) { m_color = v; }
    int back() const { return m_back; }
    void setBack(int v) { m_back = v; }
    // The rectangle, in page-image pixels.
    int height() const { return m_height; }
    void setHeight(int v) { m_height = v; }
    int width() const { return m_width; }
    void setWidth(int v) { m_width = v; }
    int x() const { return m_x; }
    void setX(int v) { m_x = v; }
    int y() const { return m_y; }
    void setY(int v) { m_y = v; }

    // One item of the page-comment reply's "list": "tucao_id", "content",
    // "user_id" and "nickname" as texts (a number becomes its decimal text),
    // "height", "width", "x", "y", "color", "back" as integers, "ceate_time"
    // (so spelt by the server) as whole seconds since 1970.
    static VEXOTucao fromReply(const QJsonObject& item);
    // The comments of a page-comment reply, in reply order: the objects of
    // its "list". A reply that is not an object, or has no "list" array,
    // gives an empty list; items that are not objects are skipped.
    static QList<VEXOTucao> listFromTucaoReply(const QJsonValue& reply);

    QJsonObject toArchive() const;
    static VEXOTucao fromArchive(const QJsonObject& archive);

    bool operator==(const VEXOTucao&) const = default;

private:
    QString m_tucaoId;
    QString m_content;
    QDateTime m_updateTime;
    QString m_userId;
    QString m_nickName;
    int m_color = 0;
    int m_back = 0;
    int m_height = 0;
    int m_width = 0;
    int m_x = 0;
    int m_y = 0;
};
