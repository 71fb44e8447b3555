#pragma once

#include "platform/ManagedObject.h"

#include <QDateTime>
#include <QString>

// A stored Bookmark row. One bookmarked page; the comic's cover is comicCover.
// Rows belong to the context that handed them out; a setter records the
// change, which the context writes on its next save.
class Bookmark : public platform::ManagedObject {
public:
    enum Attribute : int {
        ComicId,
        ComicName,
        ComicCover,
        ChapterId,
        ChapterName,
        PageId,
        ChapterIndex,
        PageIndex,
        AddBookmarkTime,
        AttributeCount
    };

    static QString entityName() { return QStringLiteral("Bookmark"); }
    static const platform::EntityDescription& entityDescription();

    QString comicId() const { return textValue(ComicId); }
    void setComicId(const QString& v) { setTextValue(ComicId, v); }
    QString comicName() const { return textValue(ComicName); }
    void setComicName(const QString& v) { setTextValue(ComicName, v); }
    QString comicCover() const { return textValue(ComicCover); }
    void setComicCover(const QString& v) { setTextValue(ComicCover, v); }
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
    QDateTime addBookmarkTime() const { return dateValue(AddBookmarkTime); }
    void setAddBookmarkTime(const QDateTime& v) { setDateValue(AddBookmarkTime, v); }

    // Ascending addBookmarkTime: -1 when this bookmark is older, 0, or 1.
    int addBookmarkTimeCompare(const Bookmark& other) const;

private:
    Bookmark() = default;
};
