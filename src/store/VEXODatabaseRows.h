#pragma once

#include "platform/ManagedObjectContext.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What the database manager's files share: the names of the fetch templates' variables, the save that drops
// the rows it inserted when it fails, and the time a row is stamped with.
namespace databaserows {

const QString kId = QStringLiteral("ID");
const QString kIdList = QStringLiteral("ID_LIST");

// Saves the context; when that fails, the rows just inserted are dropped
// again, so that nothing shows (or is written by a later save) as kept that
// the person was told is not.
bool saveOrDropInserted(platform::ManagedObjectContext& context, const QList<platform::ManagedObject*>& inserted);

QDateTime nowInSeconds();

} // namespace databaserows
