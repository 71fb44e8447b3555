/*
 * Declares the DownloadComic managed row. An enum numbers its fifteen attribute slots, and each
 * typed getter and setter reads or writes one slot through the base class's text, integer and date
 * value calls. A static entity name and description identify the entity. The constructor is
 * private, so only the class's own members can create a row.
 */
#pragma once

#include "platform/ManagedObject.h"

#include <QDateTime>
#include <QString>

// A stored DownloadComic row. A comic with downloads: its description fields,
// its serial state, when it was first queued, and the download counters the
// download engine keeps. Rows belong to the context that handed them out; a
// setter records the change, which the context writes on its next save.
class DownloadComic : public platform::ManagedObject {
public:
    // Slot numbers, from 0 up to CreateComicDate at 14; AttributeCount is 15. Every accessor below
    // addresses its attribute by one of these numbers, so inserting or reordering a name moves
    // every later slot.
    enum Attribute : int {
        ComicId,
        ComicName,
        CoverUrl,
        AuthorName,
        Theme,
        ComicSerial,
        DownloadChapterCount,
        DownloadPageCount,
        DownloadPageSize,
        DownloadingChapterCount,
        DownloadingPageCount,
        DownloadingPageSize,
        DownloadingCompletePageCount,
        DownloadingCompleteTucaoCount,
        CreateComicDate,
        AttributeCount
    };

    // The entity name as a text; renaming it changes which stored entity these rows belong to.
    static QString entityName() { return QStringLiteral("DownloadComic"); }
    static const platform::EntityDescription& entityDescription();

    QString comicId() const { return textValue(ComicId); }
    void setComicId(const QString& v) { setTextValue(ComicId, v); }
    QString comicName() const { return textValue(ComicName); }
    void setComicName(const QString& v) { setTextValue(ComicName, v); }
    QString coverUrl() const { return textValue(CoverUrl); }
    void setCoverUrl(const QString& v) { setTextValue(CoverUrl, v); }
    QString authorName() const { return textValue(AuthorName); }
    void setAuthorName(const QString& v) { setTextValue(AuthorName, v); }
    QString theme() const { return textValue(Theme); }
    void setTheme(const QString& v) { setTextValue(Theme, v); }
    // The serial state is kept as a plain integer slot, read and written unchanged with no range
    // check.
    int comicSerial() const { return integerValue(ComicSerial); }
    void setComicSerial(int v) { setIntegerValue(ComicSerial, v); }
    // The download counters are independent integer slots; nothing here keeps the downloading
    // counts below or in step with the download counts.
    int downloadChapterCount() const { return integerValue(DownloadChapterCount); }
    void setDownloadChapterCount(int v) { setIntegerValue(DownloadChapterCount, v); }
    int downloadPageCount() const { return integerValue(DownloadPageCount); }
    void setDownloadPageCount(int v) { setIntegerValue(DownloadPageCount, v); }
    int downloadPageSize() const { return integerValue(DownloadPageSize); }
    void setDownloadPageSize(int v) { setIntegerValue(DownloadPageSize, v); }
    int downloadingChapterCount() const { return integerValue(DownloadingChapterCount); }
    void setDownloadingChapterCount(int v) { setIntegerValue(DownloadingChapterCount, v); }
    int downloadingPageCount() const { return integerValue(DownloadingPageCount); }
    void setDownloadingPageCount(int v) { setIntegerValue(DownloadingPageCount, v); }
    int downloadingPageSize() const { return integerValue(DownloadingPageSize); }
    void setDownloadingPageSize(int v) { setIntegerValue(DownloadingPageSize, v); }
    int downloadingCompletePageCount() const { return integerValue(DownloadingCompletePageCount); }
    void setDownloadingCompletePageCount(int v) { setIntegerValue(DownloadingCompletePageCount, v); }
    int downloadingCompleteTucaoCount() const { return integerValue(DownloadingCompleteTucaoCount); }
    void setDownloadingCompleteTucaoCount(int v) { setIntegerValue(DownloadingCompleteTucaoCount, v); }
    // The only date slot; it is read and written as a QDateTime, unlike the integer counters.
    QDateTime createComicDate() const { return dateValue(CreateComicDate); }
    void setCreateComicDate(const QDateTime& v) { setDateValue(CreateComicDate, v); }

private:
    // Private, so a row can't be created with new or on the stack outside this class.
    DownloadComic() = default;
};
