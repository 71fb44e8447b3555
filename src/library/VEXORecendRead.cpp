/*
 * Shows the stored recent reads in a one-section table. This widget is the table's data source and
 * delegate, and each row's delegate. Nothing loads until the first show, which reads the store
 * into records, sorts them and reloads. Later re-sorts, turns and deletes read the store again
 * through updateSort. When there are no records, the table shows one empty-state row.
 */
#include "library/VEXORecendRead.h"

#include "common/VEXOSaveFailure.h"
#include "common/VEXOScreenMakers.h"
#include "library/VEXOBookshelfEmptyCell.h"
#include "platform/ViewStyle.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <algorithm>

namespace {

const QString kRecentCell = QStringLiteral("recendRead");
const QString kEmptyCell = QStringLiteral("default");

} // namespace

// Both managers are references, bound once to the persistence singleton and its database manager,
// and used by every later read of the store.
VEXORecendRead::VEXORecendRead(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , m_pm(VEXOPersistenceManager::getPersistenceManager())
    , m_dbM(m_pm.databaseManager())
{
    setGeometry(frame);
    platform::setBackgroundColor(this, QColor(245, 245, 245));
    m_recendReadTableView = new platform::TableView(this);
    m_recendReadTableView->setGeometry(0, 0, width(), height());
    m_recendReadTableView->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_recendReadTableView->setDataSource(this);
    m_recendReadTableView->setDelegate(this);
}

VEXORecendRead::~VEXORecendRead()
{
    // Deleting the child here also takes it out of this widget's children, so QWidget's destructor
    // does not delete it a second time.
    delete m_recendReadTableView;
    m_recendReadTableView = nullptr;
}

void VEXORecendRead::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show loads the list. Later shows keep what is listed until updateSort or a
    // delete runs.
    if (m_drawn)
        return;
    m_drawn = true;
    initRecentArray();
}

QList<VEXORecendReadDTO> VEXORecendRead::getRecentReadArray() const
{
    QList<VEXORecendReadDTO> records;
    // Each stored row becomes a value record, so the list keeps no pointers into the store. An
    // empty store gives an empty list.
    for (const RecentReadInfo* row : m_dbM.getRecentReadInfo()) {
        VEXORecendReadDTO record;
        record.setComicId(row->comicId());
        record.setComicName(row->comicName());
        record.setCoverUrl(row->coverUrl());
        record.setChapterId(row->chapterId());
        record.setChapterName(row->chapterName());
        record.setChapterIndex(row->chapterIndex());
        record.setPageId(row->pageId());
        record.setPageIndex(row->pageIndex());
        record.setReadTime(row->readTime());
        records.append(record);
    }
    return records;
}

void VEXORecendRead::initRecentArray()
{
    // The first showing lists the comic read last first, whatever the type.
    m_recendReadArray = getRecentReadArray();
    m_recendReadAntitoneArray.clear();
    m_recendReadPositiveArray.clear();
    sortRecendReadPositive();
    refresh();
}

void VEXORecendRead::refresh()
{
    m_recendReadTableView->reloadData();
}

void VEXORecendRead::updateSort()
{
    m_recendReadArray = getRecentReadArray();
    // Type 0 sorts newest first and any other value oldest first. Both paths end by reloading the
    // table.
    if (m_recendReadType != 0)
        sortRecendReadAntitone();
    else
        sortRecendReadPositive();
}

void VEXORecendRead::sortRecendReadPositive()
{
    m_recendReadPositiveArray = m_recendReadArray;
    // A record goes first when recendReadPositiveUpdate returns a negative value. stable_sort
    // keeps records that compare equal in the order the store gave.
    std::stable_sort(m_recendReadPositiveArray.begin(), m_recendReadPositiveArray.end(),
        [](const VEXORecendReadDTO& a, const VEXORecendReadDTO& b) { return a.recendReadPositiveUpdate(b) < 0; });
    // Rows read m_recendReadArray, so the sorted copy replaces it before the reload.
    m_recendReadArray = m_recendReadPositiveArray;
    refresh();
}

void VEXORecendRead::sortRecendReadAntitone()
{
    m_recendReadAntitoneArray = m_recendReadArray;
    std::stable_sort(m_recendReadAntitoneArray.begin(), m_recendReadAntitoneArray.end(),
        [](const VEXORecendReadDTO& a, const VEXORecendReadDTO& b) { return a.recendReadPositiveUpdate(b) > 0; });
    m_recendReadArray = m_recendReadAntitoneArray;
    refresh();
}

void VEXORecendRead::recendReadToOrientation(int orientation)
{
    Q_UNUSED(orientation);
    // The orientation value is not used. The table is refitted to this widget's current size, then
    // the list is re-read and sorted.
    m_recendReadTableView->setGeometry(0, 0, width(), height());
    updateSort();
}

std::optional<VEXORecendReadDTO> VEXORecendRead::recordAt(const platform::IndexPath& indexPath) const
{
    // Only section 0 with a row inside the list has a record. With an empty list, row 0 gets
    // nullopt, which the table turns into the empty-state cell.
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= m_recendReadArray.size())
        return std::nullopt;
    return m_recendReadArray.at(indexPath.row);
}

int VEXORecendRead::numberOfRowsInSection(platform::TableView*, int)
{
    // The count never drops below 1: three records give 3 rows and none give 1, the empty-state
    // row.
    return qMax(1, int(m_recendReadArray.size()));
}

qreal VEXORecendRead::heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath&)
{
    // All rows share one height: the empty cell's height while nothing is listed, and 156
    // otherwise.
    return m_recendReadArray.isEmpty() ? VEXOBookshelfEmptyCell::kHeight : 156;
}

platform::TableViewCell* VEXORecendRead::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    const std::optional<VEXORecendReadDTO> record = recordAt(indexPath);
    if (!record) {
        platform::TableViewCell* cell = tableView->dequeueReusableCell(kEmptyCell);
        if (!cell) {
            cell = new VEXOBookshelfEmptyCell(kEmptyCell, QStringLiteral("您还没有阅读过任何漫画哦!"),
                QStringLiteral("没有喜欢的漫画？去推荐看看吧！"));
        }
        return cell;
    }
    // In this class, only VEXOMyRecentreadCell is created under kRecentCell, and the static_cast
    // relies on that.
    auto* cell = static_cast<VEXOMyRecentreadCell*>(tableView->dequeueReusableCell(kRecentCell));
    if (!cell) {
        cell = new VEXOMyRecentreadCell(kRecentCell);
        cell->resize(width(), 150);
    }
    // A reused cell may still hold another row's delegate, edit state and record, so all three are
    // set again before it is shown.
    cell->setDelegate(this);
    cell->setIsEdit(m_isEdit);
    cell->layoutRecendRead(*record);
    cell->setRecendRead(*record);
    cell->showBoardForRow(indexPath.row);
    return cell;
}

void VEXORecendRead::didSelectRowAtIndexPath(platform::TableView*, const platform::IndexPath& indexPath)
{
    const std::optional<VEXORecendReadDTO> record = recordAt(indexPath);
    if (!record)
        return; // the empty row
    // The row stays selected until the table reloads.
    if (!VEXOPersistenceManager::isValidPathId(record->comicId()))
        return;
    VEXOScreenMakers::openReadHomePage(record->comicId(), record->chapterId(), record->pageId());
}

void VEXORecendRead::deleteARecentRead(const VEXORecendReadDTO& record)
{
    deleteRecendread(record);
}

void VEXORecendRead::deleteRecendread(const VEXORecendReadDTO& record)
{
    // Only the list's row goes; the comic's ReadHistory stays for its page.
    platform::PersistentStoreCoordinator* lock = VEXODatabaseManager::persistentStoreCoordinator();
    lock->lock();
    // When no stored row matches, removed stays true, so the record is still dropped from the
    // list.
    bool removed = true;
    for (RecentReadInfo* row : m_dbM.getRecentReadInfo()) {
        if (row->comicId() == record.comicId()) {
            removed = m_dbM.deleteRecentReadInfo(row);
            break;
        }
    }
    lock->unlock();
    if (!removed) {
        // The row stays, in the list as in the store.
        VEXOSaveFailure::show(this, QStringLiteral("未能删除阅读记录"), QStringLiteral("删除阅读记录失败，请稍后重试"));
        return;
    }
    // updateSort reads the store again right after this, so the listed rows end up matching the
    // store either way.
    const auto shown = std::find_if(m_recendReadArray.begin(), m_recendReadArray.end(),
        [&](const VEXORecendReadDTO& r) { return r.comicId() == record.comicId(); });
    if (shown != m_recendReadArray.end())
        m_recendReadArray.erase(shown);
    updateSort();
}
