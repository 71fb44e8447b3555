/*
 * Holds a section and row pair that defaults to -1, -1 (which isValid rejects), compares by value,
 * orders section first, and hashes so it can key Qt's hash containers and travel in QVariant.
 */
#pragma once

#include <QHashFunctions>
#include <QMetaType>

namespace platform {

// A row in a section of a table.
struct IndexPath {
    int section = -1;
    int row = -1;

    IndexPath() = default;
    IndexPath(int sectionIndex, int rowIndex)
        : section(sectionIndex)
        , row(rowIndex)
    {
    }
    bool isValid() const { return section >= 0 && row >= 0; }
    friend bool operator==(const IndexPath& a, const IndexPath& b)
    {
        return a.section == b.section && a.row == b.row;
    }
    friend bool operator!=(const IndexPath& a, const IndexPath& b) { return !(a == b); }
    friend bool operator<(const IndexPath& a, const IndexPath& b)
    {
        // Section first, then row: (0, 5) sorts before (1, 0).
        return a.section < b.section || (a.section == b.section && a.row < b.row);
    }
    friend size_t qHash(const IndexPath& p, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, p.section, p.row);
    }
};

} // namespace platform

Q_DECLARE_METATYPE(platform::IndexPath)
