#pragma once

#include "model/VEXOBookShelf.h"
#include "model/VEXOBookShelfDTO.h"

#include <QList>
#include <QString>
#include <QStringList>

// The two orders of the shelf list, apart from its widgets.
class VEXOBookshelfOrder {
public:
    VEXOBookshelfOrder() = delete;

    // One letter section of the first-letter order.
    struct Section {
        QString letter;
        QList<VEXOBookShelfDTO> rows;
    };

    // The row record of a shelf entry, field by field.
    static VEXOBookShelfDTO rowOf(const VEXOBookShelf& entry);
    static QList<VEXOBookShelfDTO> rowsOf(const QList<VEXOBookShelf>& entries);

    // The 27 section letters: "A" to "Z", then "#".
    static QStringList sectionLetters();

    // By update: comics with a new chapter first, then unread comics, then
    // the rest; each group latest update first (equal times keep the order
    // they came in).
    static QList<VEXOBookShelfDTO> byUpdate(const QList<VEXOBookShelfDTO>& rows);

    // By first letter: sorted by the plain text of nameFirstLetter, then
    // grouped under "A" to "Z" when the first letter is exactly one of them,
    // else under "#"; letters without comics have no section.
    static QList<Section> byFirstLetter(const QList<VEXOBookShelfDTO>& rows);
};
