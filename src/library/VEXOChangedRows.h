#pragma once

#include "platform/TableView.h"

#include <QList>

#include <optional>

// How the rows of a table change when the list it shows (`shown`) is
// replaced by `now`: the rows that went (at their places in `shown`) and
// the rows whose values differ (at their places in `now`), while `now`
// holds the items of `shown` (by `key`) in the same order, some perhaps
// taken out; none (nullopt) when items came or moved, which needs the
// table built again.
struct VEXORowChanges {
    QList<platform::IndexPath> removed;
    QList<platform::IndexPath> changed;
};

template <typename Row, typename Key>
std::optional<VEXORowChanges> changedRows(const QList<Row>& shown, const QList<Row>& now, Key key)
{
    if (now.size() > shown.size())
        return std::nullopt;
    VEXORowChanges changes;
    qsizetype next = 0; // the next row of `now` to find in `shown`
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (next < now.size() && key(shown.at(i)) == key(now.at(next))) {
            if (!(shown.at(i) == now.at(next)))
                changes.changed << platform::IndexPath(0, int(next));
            ++next;
        } else {
            changes.removed << platform::IndexPath(0, int(i));
        }
    }
    if (next != now.size())
        return std::nullopt;
    return changes;
}
