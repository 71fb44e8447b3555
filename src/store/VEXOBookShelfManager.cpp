#include "store/VEXOBookShelfManager.h"

#include "model/Bookshelf.h"
#include "platform/NotificationCenter.h"
#include "service/VEXOReplyValue.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QDebug>

namespace {

VEXOBookShelf entryOfRow(const Bookshelf& row)
{
    VEXOBookShelf entry;
    entry.setComicId(row.comicId());
    entry.setComicName(row.comicName());
    entry.setCoverUrl(row.coverUrl());
    entry.setNameFirstletter(row.nameFirstLetter());
    entry.setLatestUpdateChapterId(row.latestUpdateChapterId());
    entry.setLatestUpdateChapterName(row.latestUpdateChapterName());
    entry.setLatestReadChapterId(row.latestReadChapterId());
    entry.setLatestReadChapterName(row.latestReadChapterName());
    entry.setUpdateTime(row.updateTime());
    entry.setAdddateTime(row.adddateTime());
    entry.setIsNotRead(row.isNotRead());
    entry.setIsHasUpdate(row.isHasUpdate());
    return entry;
}

} // namespace

VEXOBookShelfManager::VEXOBookShelfManager(VEXOPersistenceManager& fileStore, QObject* parent)
    : QObject(parent)
    , m_databaseManager(fileStore.databaseManager())
{
    getAllBookshelfFromDB();
}

void VEXOBookShelfManager::getAllBookshelfFromDB()
{
    const QList<Bookshelf*> rows = m_databaseManager.getAllBookshelf();
    m_bookshelfListArray.reserve(m_bookshelfListArray.size() + rows.size());
    for (const Bookshelf* row : rows)
        m_bookshelfListArray.append(entryOfRow(*row));
    postLatestCountChange();
}

int VEXOBookShelfManager::indexOfComic(const QString& comicId) const
{
    for (int i = 0; i < m_bookshelfListArray.size(); ++i) {
        if (m_bookshelfListArray.at(i).comicId() == comicId)
            return i;
    }
    return -1;
}

std::optional<VEXOBookShelf> VEXOBookShelfManager::getBookshelfWithComicId(const QString& comicId) const
{
    const int i = indexOfComic(comicId);
    if (i < 0)
        return std::nullopt;
    return m_bookshelfListArray.at(i);
}

bool VEXOBookShelfManager::addBookshelf(const VEXOBookShelf& entry)
{
    return addBookshelfList({ entry });
}

bool VEXOBookShelfManager::addBookshelfList(const QList<VEXOBookShelf>& entries)
{
    m_bookshelfListArray.append(entries);
    const bool saved = m_databaseManager.addBookshelfWithBookshelfList(entries);
    postLatestCountChange();
    return saved;
}

bool VEXOBookShelfManager::updateBookshelf(const VEXOBookShelf& entry)
{
    return updateBookshelfList({ entry });
}

bool VEXOBookShelfManager::updateBookshelfList(const QList<VEXOBookShelf>& entries)
{
    for (const VEXOBookShelf& entry : entries) {
        const int i = indexOfComic(entry.comicId());
        if (i >= 0)
            m_bookshelfListArray[i] = entry;
    }
    const bool saved = m_databaseManager.updateBookshelfWithBookshelfList(entries);
    postLatestCountChange();
    return saved;
}

bool VEXOBookShelfManager::deleteBookshelfOfComic(const QString& comicId)
{
    const int i = indexOfComic(comicId);
    if (i < 0)
        return false;
    const bool hadUpdate = m_bookshelfListArray.at(i).isHasUpdate();
    const bool saved = m_databaseManager.deleteBookshelf(m_bookshelfListArray.at(i));
    m_bookshelfListArray.removeAt(i);
    if (hadUpdate)
        postLatestCountChange();
    return saved;
}

void VEXOBookShelfManager::calculateLatestCount()
{
    postLatestCountChange();
}

void VEXOBookShelfManager::postLatestCountChange()
{
    platform::NotificationCenter::defaultCenter().postNotification(
        QString::fromLatin1(kBookshelfLatestCountChangeNotification), this);
}

// Daily update check ---------------------------------------------------------

bool VEXOBookShelfManager::isUpdateCheckDue(const QDateTime& lastCheck, const QDateTime& now)
{
    if (!lastCheck.isValid())
        return true;
    return lastCheck.secsTo(now) > kUpdateCheckIntervalSecs;
}

VEXOBookShelfManager::UpdateCheckSnapshot VEXOBookShelfManager::updateCheckSnapshot() const
{
    UpdateCheckSnapshot snapshot;
    for (const VEXOBookShelf& entry : m_bookshelfListArray) {
        snapshot.comicIds.append(entry.comicId());
        const QDateTime time = entry.updateTime();
        snapshot.updateTimes.append(QString::number(time.isValid() ? time.toSecsSinceEpoch() : 0));
    }
    return snapshot;
}

void VEXOBookShelfManager::updateBookshelfToDBFromServer(const QJsonArray& items)
{
    QList<VEXOBookShelf> changed;
    for (const QJsonValue& value : items) {
        const QJsonObject item = VEXOReplyValue::object(value);
        const QString comicId = VEXOReplyValue::text(item, QStringLiteral("comic_id"));
        const int i = comicId.isEmpty() ? -1 : indexOfComic(comicId);
        if (i < 0)
            continue;
        VEXOBookShelf& entry = m_bookshelfListArray[i];
        entry.setComicName(VEXOReplyValue::text(item, QStringLiteral("name")));
        entry.setCoverUrl(VEXOReplyValue::text(item, QStringLiteral("cover")));
        entry.setUpdateTime(VEXOReplyValue::time(item, QStringLiteral("last_update_time")));
        entry.setLatestUpdateChapterId(VEXOReplyValue::text(item, QStringLiteral("last_update_chapter_id")));
        entry.setLatestUpdateChapterName(VEXOReplyValue::text(item, QStringLiteral("last_update_chapter_name")));
        entry.setIsHasUpdate(true);
        changed.append(entry);
    }
    if (!changed.isEmpty())
        updateBookshelfList(changed);
}
