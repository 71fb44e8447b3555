#pragma once

#include "platform/ManagedObject.h"

#include <QDateTime>
#include <QString>

// A stored RecentReadInfo row. One comic of the recent-read list with the
// place it was left. Rows belong to the context that handed them out; a setter
// records the change, which the context writes on its next save.
class RecentReadInfo : public platform::ManagedObject {
public:
    enum Attribute : int {
        ComicId,
        ComicName,
        CoverUrl,
        ChapterId,
        ChapterName,
        PageId,
        ChapterIndex,
        PageIndex,
        ReadTime,
        AttributeCount
    };

    static QString entityName() { return QStringLiteral("RecentReadInfo"); }
    static const platform::EntityDescription& entityDescription();

    QString comicId() const { return textValue(ComicId); }
    void setComicId(const QString& v) { setTextValue(ComicId, v); }
    QString comicName() const { return textValue(ComicName); }
    void setComicName(const QString& v) { setTextValue(ComicName, v); }
    QString coverUrl() const { return textValue(CoverUrl); }
    void setCoverUrl(const QString& v) { setTextValue(CoverUrl, v); }
    QString chapterId() const { return textValue(ChapterId); }
    void setChapterId(const QString& v) { setTextValue(ChapterId, v); }
    QString chapterName() const { return textValue(ChapterName); }
    void setChapterName(const QString& v) { setTextValue(ChapterName, v); }
    QString pageId() const { return textValue(PageId); }
    void setPageId(const QString& v) { setTextValue(PageId, v); }
    int chapterIndex() const { return integerValue(ChapterIndex); }
    void setChapterIndex(int v) { setIntegerValue(ChapterIndex, v); }
    int pageIndex() const { return integerValue(PageIndex); }
    void setPageIndex(int v) { setIntegerValue(PageIndex, v); }
    QDateTime readTime() const { return dateValue(ReadTime); }
    void setReadTime(const QDateTime& v) { setDateValue(ReadTime, v); }

private:
    RecentReadInfo() = default;
};
