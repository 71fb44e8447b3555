/*
 * Declares the stored Bookshelf row. The Attribute enum names each value slot, and every getter
 * and setter reads or writes its slot through ManagedObject's typed text, date and Boolean calls.
 * The private constructor leaves the entity description's factory as the maker of rows.
 * bookshelffields::copy moves all twelve values between a row and a VEXOBookShelf entry.
 */
#pragma once

#include "platform/ManagedObject.h"

#include <QDateTime>
#include <QString>

// A stored Bookshelf row. One comic on the shelf, as stored. Rows belong to
// the context that handed them out; a setter records the change, which the
// context writes on its next save.
class Bookshelf : public platform::ManagedObject {
public:
    // The values follow the order of the attributes listed in Bookshelf::entityDescription, one
    // for one, so a slot added or moved here needs the same change there.
    enum Attribute : int {
        ComicId,
        ComicName,
        CoverUrl,
        LatestReadChapterId,
        LatestReadChapterName,
        LatestUpdateChapterId,
        LatestUpdateChapterName,
        NameFirstLetter,
        UpdateTime,
        AdddateTime,
        IsHasUpdate,
        IsNotRead,
        // One past the last slot, so it equals the slot count, 12.
        AttributeCount
    };

    static QString entityName() { return QStringLiteral("Bookshelf"); }
    static const platform::EntityDescription& entityDescription();

    QString comicId() const { return textValue(ComicId); }
    void setComicId(const QString& v) { setTextValue(ComicId, v); }
    QString comicName() const { return textValue(ComicName); }
    void setComicName(const QString& v) { setTextValue(ComicName, v); }
    QString coverUrl() const { return textValue(CoverUrl); }
    void setCoverUrl(const QString& v) { setTextValue(CoverUrl, v); }
    QString latestReadChapterId() const { return textValue(LatestReadChapterId); }
    void setLatestReadChapterId(const QString& v) { setTextValue(LatestReadChapterId, v); }
    QString latestReadChapterName() const { return textValue(LatestReadChapterName); }
    void setLatestReadChapterName(const QString& v) { setTextValue(LatestReadChapterName, v); }
    QString latestUpdateChapterId() const { return textValue(LatestUpdateChapterId); }
    void setLatestUpdateChapterId(const QString& v) { setTextValue(LatestUpdateChapterId, v); }
    QString latestUpdateChapterName() const { return textValue(LatestUpdateChapterName); }
    void setLatestUpdateChapterName(const QString& v) { setTextValue(LatestUpdateChapterName, v); }
    // The shelf entry spells this field nameFirstletter, and bookshelffields maps one spelling to
    // the other.
    QString nameFirstLetter() const { return textValue(NameFirstLetter); }
    void setNameFirstLetter(const QString& v) { setTextValue(NameFirstLetter, v); }
    // updateTimeCompare sorts by this date, and adddateTime is a separate Date slot.
    QDateTime updateTime() const { return dateValue(UpdateTime); }
    void setUpdateTime(const QDateTime& v) { setDateValue(UpdateTime, v); }
    QDateTime adddateTime() const { return dateValue(AdddateTime); }
    void setAdddateTime(const QDateTime& v) { setDateValue(AdddateTime, v); }
    // Both flags are stored as Boolean attributes.
    bool isHasUpdate() const { return boolValue(IsHasUpdate); }
    void setIsHasUpdate(bool v) { setBoolValue(IsHasUpdate, v); }
    bool isNotRead() const { return boolValue(IsNotRead); }
    void setIsNotRead(bool v) { setBoolValue(IsNotRead, v); }

    // Ascending updateTime: -1 when this row's time is earlier, 0, or 1.
    int updateTimeCompare(const Bookshelf& other) const;
    // Ascending plain text comparison of nameFirstLetter: -1, 0 or 1.
    int nameFirstLetterCompare(const Bookshelf& other) const;

private:
    // Only code with member access, such as the factory lambda in entityDescription, can make a
    // row; other code works with rows handed out by a context.
    Bookshelf() = default;
};
