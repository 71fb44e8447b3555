#pragma once

#include "platform/ManagedObject.h"

#include <QDateTime>
#include <QString>

// A stored DownloadChapter row. A chapter queued or downloaded: pages, size in
// kilobytes, position, the comma-joined ids of the stored pages and
// page-comment files, and whether the chapter is complete. Rows belong to the
// context that handed them out; a setter records the change, which the context
// writes on its next save.
class DownloadChapter : public platform::ManagedObject {
public:
    enum Attribute : int {
        ComicId,
        ChapterId,
        ChapterName,
        PageCompleteIds,
        TucaoCompleteIds,
        ChapterIndex,
        ImageCount,
        ImageSize,
        IsFinishDownload,
        AttributeCount
    };

    static QString entityName() { return QStringLiteral("DownloadChapter"); }
    static const platform::EntityDescription& entityDescription();

    QString comicId() const { return textValue(ComicId); }
    void setComicId(const QString& v) { setTextValue(ComicId, v); }
    QString chapterId() const { return textValue(ChapterId); }
    void setChapterId(const QString& v) { setTextValue(ChapterId, v); }
    QString chapterName() const { return textValue(ChapterName); }
    void setChapterName(const QString& v) { setTextValue(ChapterName, v); }
    QString pageCompleteIds() const { return textValue(PageCompleteIds); }
    void setPageCompleteIds(const QString& v) { setTextValue(PageCompleteIds, v); }
    QString tucaoCompleteIds() const { return textValue(TucaoCompleteIds); }
    void setTucaoCompleteIds(const QString& v) { setTextValue(TucaoCompleteIds, v); }
    int chapterIndex() const { return integerValue(ChapterIndex); }
    void setChapterIndex(int v) { setIntegerValue(ChapterIndex, v); }
    int imageCount() const { return integerValue(ImageCount); }
    void setImageCount(int v) { setIntegerValue(ImageCount, v); }
    int imageSize() const { return integerValue(ImageSize); }
    void setImageSize(int v) { setIntegerValue(ImageSize, v); }
    bool isFinishDownload() const { return boolValue(IsFinishDownload); }
    void setIsFinishDownload(bool v) { setBoolValue(IsFinishDownload, v); }

    // Second names of isFinishDownload.
    bool isNotRead() const { return isFinishDownload(); }
    void setIsNotRead(bool v) { setIsFinishDownload(v); }

private:
    DownloadChapter() = default;
};
