/*
 * Turns shelf entries into row records and orders them for the shelf list, either as one list by
 * update or as letter sections. Each function works on copies and returns a new list, so callers'
 * inputs stay as they were. byFirstLetter relies on sectionLetters putting "A" to "Z" at indexes 0
 * to 25 and "#" last.
 */
#include "library/VEXOBookshelfOrder.h"

#include <algorithm>

VEXOBookShelfDTO VEXOBookshelfOrder::rowOf(const VEXOBookShelf& entry)
{
    VEXOBookShelfDTO row;
    row.setComicId(entry.comicId());
    row.setComicName(entry.comicName());
    row.setCoverUrl(entry.coverUrl());
    row.setUpdateTime(entry.updateTime());
    row.setAdddateTime(entry.adddateTime());
    row.setNameFirstLetter(entry.nameFirstletter());
    row.setLatestChapterId(entry.latestUpdateChapterId());
    row.setLatestChapterName(entry.latestUpdateChapterName());
    row.setLatestReadChapterId(entry.latestReadChapterId());
    row.setLatestReadChapterName(entry.latestReadChapterName());
    row.setIsNotRead(entry.isNotRead());
    row.setIsHasUpdate(entry.isHasUpdate());
    return row;
}

QList<VEXOBookShelfDTO> VEXOBookshelfOrder::rowsOf(const QList<VEXOBookShelf>& entries)
{
    QList<VEXOBookShelfDTO> rows;
    rows.reserve(entries.size());
    for (const VEXOBookShelf& entry : entries)
        rows.append(rowOf(entry));
    return rows;
}

QStringList VEXOBookshelfOrder::sectionLetters()
{
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters.append(QString(QLatin1Char(c)));
    letters.append(QStringLiteral("#"));
    return letters;
}

QList<VEXOBookShelfDTO> VEXOBookshelfOrder::byUpdate(const QList<VEXOBookShelfDTO>& rows)
{
    QList<VEXOBookShelfDTO> updated;
    QList<VEXOBookShelfDTO> unread;
    QList<VEXOBookShelfDTO> rest;
    for (const VEXOBookShelfDTO& row : rows) {
        // The first matching test wins: a comic that has a new chapter and is also unread goes
        // with the updated group.
        if (row.isHasUpdate())
            updated.append(row);
        else if (row.isNotRead())
            unread.append(row);
        else
            rest.append(row);
    }
    const auto latestFirst = [](const VEXOBookShelfDTO& a, const VEXOBookShelfDTO& b) {
        return a.updateTimeCompare(b) < 0;
    };
    // stable_sort rather than sort, so records whose update times compare equal stay in the order
    // the shelf gave them.
    std::stable_sort(updated.begin(), updated.end(), latestFirst);
    std::stable_sort(unread.begin(), unread.end(), latestFirst);
    std::stable_sort(rest.begin(), rest.end(), latestFirst);
    return updated + unread + rest;
}

QList<VEXOBookshelfOrder::Section> VEXOBookshelfOrder::byFirstLetter(const QList<VEXOBookShelfDTO>& rows)
{
    QList<VEXOBookShelfDTO> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const VEXOBookShelfDTO& a, const VEXOBookShelfDTO& b) {
        return a.nameFirstLetterCompare(b) < 0;
    });

    const QStringList letters = sectionLetters();
    QList<Section> groups;
    for (const QString& letter : letters)
        groups.append(Section { letter, {} });
    const int other = int(letters.size()) - 1; // "#"
    // The rows are already sorted, so each section's rows keep that order. Example: "C" lands in
    // group 2 ('C' - 'A'), while "c", "CH" or an empty letter go to "#" at index 26.
    for (const VEXOBookShelfDTO& row : sorted) {
        const QString letter = row.nameFirstLetter();
        int group = other;
        if (letter.size() == 1 && letter.at(0) >= QLatin1Char('A') && letter.at(0) <= QLatin1Char('Z'))
            group = letter.at(0).unicode() - 'A';
        groups[group].rows.append(row);
    }
    // Drops the sections that got no rows; the rest stay in A-to-Z-then-# order.
    groups.removeIf([](const Section& s) { return s.rows.isEmpty(); });
    return groups;
}
