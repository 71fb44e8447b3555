#pragma once

#include "platform/TableView.h"

#include <QList>

#include <optional>

// The rows of a table to fill again when the list it shows (`shown`) is
// replaced by `now`: those whose values differ, while both hold the same
// items (by `key`) in the same order; none (nullopt) when items came, went
// or moved, which changes the rows' places and needs the table built again.
template <typename Row, typename Key>
std::optional<QList<platform::IndexPath>> changedRows(const QList<Row>& shown, const QList<Row>& now, Key key)
{
    if (shown.size() != now.size())
        return std::nullopt;
    QList<platform::IndexPath> changed;
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (key(shown.at(i)) != key(now.at(i)))
            return std::nullopt;
        if (!(shown.at(i) == now.at(i)))
            changed << platform::IndexPath(0, int(i));
    }
    return changed;
}
