#pragma once

#include "platform/ManagedObject.h"

#include <QDateTime>
#include <QString>

// A stored ReadHistory row. The last position read in one comic. Rows belong
// to the context that handed them out; a setter records the change, which the
// context writes on its next save.
class ReadHistory : public platform::ManagedObject {
public:
    enum Attribute : int {
        ComicId,
        ChapterId,
        PageId,
        AttributeCount
    };

    static QString entityName() { return QStringLiteral("ReadHistory"); }
    static const platform::EntityDescription& entityDescription();

    QString comicId() const { return textValue(ComicId); }
    void setComicId(const QString& v) { setTextValue(ComicId, v); }
    QString chapterId() const { return textValue(ChapterId); }
    void setChapterId(const QString& v) { setTextValue(ChapterId, v); }
    QString pageId() const { return textValue(PageId); }
    void setPageId(const QString& v) { setTextValue(PageId, v); }

private:
    ReadHistory() = default;
};
