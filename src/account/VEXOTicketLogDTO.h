#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// Tickets the user received: when, how many and why ("type_name").
class VEXOGetTicketDTO {
public:
    VEXOGetTicketDTO() = default;

    QDateTime time() const { return m_time; }
    void setTime(const QDateTime& time) { m_time = time; }
    int ticketNum() const { return m_ticketNum; }
    void setTicketNum(int ticketNum) { m_ticketNum = ticketNum; }
    QString comicName() const { return m_comicName; }
    void setComicName(const QString& comicName) { m_comicName = comicName; }

    // One record object: "create_time", "change_ticket", "type_name".
    static VEXOGetTicketDTO fromReply(const QJsonObject& item);

    bool operator==(const VEXOGetTicketDTO&) const = default;

private:
    QDateTime m_time;
    int m_ticketNum = 0;
    QString m_comicName;
};

// Tickets the user cast for a comic: which comic, when and how many.
class VEXOThrowTicketDTO {
public:
    VEXOThrowTicketDTO() = default;

    QString comic_id() const { return m_comic_id; }
    void setComic_id(const QString& comic_id) { m_comic_id = comic_id; }
    QString comicname() const { return m_comicname; }
    void setComicname(const QString& comicname) { m_comicname = comicname; }
    QDateTime create_time() const { return m_create_time; }
    void setCreate_time(const QDateTime& create_time) { m_create_time = create_time; }
    int ori_value() const { return m_ori_value; }
    void setOri_value(int ori_value) { m_ori_value = ori_value; }

    // One record object: "comic_id", "name", "create_time", "ori_value".
    static VEXOThrowTicketDTO fromReply(const QJsonObject& item);

    bool operator==(const VEXOThrowTicketDTO&) const = default;

private:
    QString m_comic_id;
    QString m_comicname;
    QDateTime m_create_time;
    int m_ori_value = 0;
};
