#pragma once

#include "model/PagePlaceRow.h"

#include <QDateTime>
#include <QString>

// A stored Bookmark row. One bookmarked page; the comic's cover is comicCover.
// Rows belong to the context that handed them out; a setter records the
// change, which the context writes on its next save.
class Bookmark : public PagePlaceRow {
public:
    static QString entityName() { return QStringLiteral("Bookmark"); }
    static const platform::EntityDescription& entityDescription();

    QString comicCover() const { return textValue(CoverSlot); }
    void setComicCover(const QString& v) { setTextValue(CoverSlot, v); }
    QDateTime addBookmarkTime() const { return dateValue(TimeSlot); }
    void setAddBookmarkTime(const QDateTime& v) { setDateValue(TimeSlot, v); }

    // Ascending addBookmarkTime: -1 when this bookmark is older, 0, or 1.
    int addBookmarkTimeCompare(const Bookmark& other) const;

private:
    Bookmark() = default;
};
