#pragma once

#include <QDateTime>
#include <QString>

// One comic of the category list (and, as VEXORecommentDTO, of the home
// list): what its row, grid item or tile shows and the id that opens it.
class VEXOSortDTO {
public:
    VEXOSortDTO() = default;

    QString comicId() const { return m_comicId; }
    void setComicId(const QString& comicId) { m_comicId = comicId; }
    QString comicName() const { return m_comicName; }
    void setComicName(const QString& comicName) { m_comicName = comicName; }
    // The cover picture's web address.
    QString comicCover() const { return m_comicCover; }
    void setComicCover(const QString& comicCover) { m_comicCover = comicCover; }
    QString comicAuthor() const { return m_comicAuthor; }
    void setComicAuthor(const QString& comicAuthor) { m_comicAuthor = comicAuthor; }
    QString comicDescription() const { return m_comicDescription; }
    void setComicDescription(const QString& comicDescription) { m_comicDescription = comicDescription; }
    // The popularity count as decimal digits; empty when the reply had none.
    QString comicClickTotal() const { return m_comicClickTotal; }
    void setComicClickTotal(const QString& comicClickTotal) { m_comicClickTotal = comicClickTotal; }
    // VEXOComicAccredit: 0 none, 1 exclusive, 2 signed.
    int comicAccredit() const { return m_comicAccredit; }
    void setComicAccredit(int comicAccredit) { m_comicAccredit = comicAccredit; }
    QDateTime comicLastUpdate() const { return m_comicLastUpdate; }
    void setComicLastUpdate(const QDateTime& comicLastUpdate) { m_comicLastUpdate = comicLastUpdate; }

    bool operator==(const VEXOSortDTO&) const = default;

private:
    QString m_comicId;
    QString m_comicName;
    QString m_comicCover;
    QString m_comicAuthor;
    QString m_comicDescription;
    QString m_comicClickTotal;
    int m_comicAccredit = 0;
    QDateTime m_comicLastUpdate;
};
