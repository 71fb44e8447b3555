#pragma once

#include "platform/ManagedObject.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What a stored Bookmark row and a stored RecentReadInfo row have in common:
// a page of a chapter of a comic, the comic's cover and a time. Both
// entities keep these in the same attribute slots; they differ only in the
// names of the cover and the time, which each names itself.
class PagePlaceRow : public platform::ManagedObject {
public:
    QString comicId() const { return textValue(ComicIdSlot); }
    void setComicId(const QString& v) { setTextValue(ComicIdSlot, v); }
    QString comicName() const { return textValue(ComicNameSlot); }
    void setComicName(const QString& v) { setTextValue(ComicNameSlot, v); }
    QString chapterId() const { return textValue(ChapterIdSlot); }
    void setChapterId(const QString& v) { setTextValue(ChapterIdSlot, v); }
    QString chapterName() const { return textValue(ChapterNameSlot); }
    void setChapterName(const QString& v) { setTextValue(ChapterNameSlot, v); }
    QString pageId() const { return textValue(PageIdSlot); }
    void setPageId(const QString& v) { setTextValue(PageIdSlot, v); }
    int chapterIndex() const { return integerValue(ChapterIndexSlot); }
    void setChapterIndex(int v) { setIntegerValue(ChapterIndexSlot, v); }
    int pageIndex() const { return integerValue(PageIndexSlot); }
    void setPageIndex(int v) { setIntegerValue(PageIndexSlot, v); }

protected:
    enum Slot : int {
        ComicIdSlot,
        ComicNameSlot,
        CoverSlot,
        ChapterIdSlot,
        ChapterNameSlot,
        PageIdSlot,
        ChapterIndexSlot,
        PageIndexSlot,
        TimeSlot,
        SlotCount
    };

    PagePlaceRow() = default;

    // The attributes in slot order, with the entity's names of the cover
    // text and of the time.
    static QList<platform::AttributeDescription> attributes(const QString& coverName, const QString& timeName);
};
