#pragma once

#include <QDateTime>
#include <QString>

// Three-way comparisons shared by the record and row sort operations. They
// answer -1 (before), 0 (same) or 1 (after).
namespace recordcompare {

// Ascending order.
template <typename T>
int ascending(const T& a, const T& b)
{
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    return 0;
}

// Later times first. An absent time counts as earlier than any real one.
inline int newestFirst(const QDateTime& a, const QDateTime& b)
{
    return -ascending(a, b);
}

// Plain code-unit comparison of two texts; an absent text equals "".
inline int text(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace recordcompare
