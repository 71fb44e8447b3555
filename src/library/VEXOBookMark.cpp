/*
 * Shows the store's bookmarks as a table with a 30-point band above it that counts them. The first
 * show reads every bookmark into `m_bookMarkArray`, sorts it and builds the band. The table's
 * data-source methods read only that list, so a list with no records shows a single placeholder
 * row. A delete locks the store coordinator, removes the matching stored row, and `updateSort`
 * reads the store again and re-sorts.
 */
#include "library/VEXOBookMark.h"

#include "common/VEXOGetLabel.h"
#include "common/VEXOSaveFailure.h"
#include "common/VEXOScreenMakers.h"
#include "library/VEXOBookshelfEmptyCell.h"
#include "platform/Label.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <algorithm>

namespace {

// The widget and its header band share this colour so that they read as one surface.
const QColor kListBackground(245, 245, 245);
const QString kBookmarkCell = QStringLiteral("bookmarkcell");
// The placeholder has its own reuse identifier, so dequeuing a bookmark cell can never return it.
const QString kEmptyCell = QStringLiteral("Default");

} // namespace

// `m_dbM` is bound from `m_pm`, so `m_pm` has to stay declared before it in the class.
VEXOBookMark::VEXOBookMark(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , m_pm(VEXOPersistenceManager::getPersistenceManager())
    , m_dbM(m_pm.databaseManager())
{
    setGeometry(frame);
    platform::setBackgroundColor(this, kListBackground);
    m_bookMarkTable = new platform::TableView(this);
    // The table starts 30 points down, below the band that `initHeadView` lays at the top.
    m_bookMarkTable->setGeometry(0, 30, width(), height() - 30);
    m_bookMarkTable->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_bookMarkTable->setDataSource(this);
    m_bookMarkTable->setDelegate(this);
}

VEXOBookMark::~VEXOBookMark()
{
    // The table is deleted here, while this object is still whole. If it were left to QWidget, it
    // would go only after the table's data-source and delegate bases here were already destroyed.
    delete m_bookMarkTable;
    m_bookMarkTable = nullptr;
}

void VEXOBookMark::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The store is loaded on the first show only. Later reloads come through `updateSort`.
    if (m_drawn)
        return;
    m_drawn = true;
    // The list is loaded before the band is built, so the band counts the loaded records.
    initArray();
    initHeadView();
}

QList<VEXOBookMarkDTO> VEXOBookMark::getBookmarkArray() const
{
    QList<VEXOBookMarkDTO> records;
    // Each stored row is copied into a record, so the shown list does not hold the store's rows.
    for (const Bookmark* row : m_dbM.getBookmark()) {
        VEXOBookMarkDTO record;
        record.setComicId(row->comicId());
        record.setComicName(row->comicName());
        record.setCoverUrl(row->comicCover());
        record.setChapterId(row->chapterId());
        record.setChapterName(row->chapterName());
        record.setChapterIndex(row->chapterIndex());
        record.setPageId(row->pageId());
        record.setPageIndex(row->pageIndex());
        record.setAddBookmarkTime(row->addBookmarkTime());
        records.append(record);
    }
    return records;
}

void VEXOBookMark::initArray()
{
    // The first showing lists the newest first, whatever the sort type.
    m_bookMarkArray = getBookmarkArray();
    m_bookMarkPositiveArray.clear();
    m_bookMarkAntitoneArray.clear();
    refresh();
    sortBookmarkPositive();
}

void VEXOBookMark::initHeadView()
{
    if (!m_headerView) {
        m_headerView = new QWidget(this);
        platform::setTag(m_headerView, kHeaderTag);
        platform::setBackgroundColor(m_headerView, kListBackground);
        m_headerLabel = VEXOGetLabel::getNomalLabel_15();
        m_headerLabel->setParent(m_headerView);
        platform::setTag(m_headerLabel, kHeaderLabelTag);
        m_headerLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_headerLabel->setTextColor(QColor(115, 115, 115));
        m_headerView->setGeometry(0, 0, width(), 30);
        m_headerLabel->setGeometry(20, 0, width() - 20, 30);
        m_headerView->show();
    }
    // With three bookmarks this reads "目前有3个书签".
    m_headerLabel->setText(QStringLiteral("目前有%1个书签").arg(m_bookMarkArray.size()));
}

void VEXOBookMark::refresh()
{
    m_bookMarkTable->reloadData();
}

void VEXOBookMark::updateSort()
{
    m_bookMarkArray = getBookmarkArray();
    initHeadView();
    // A sort type of 0 gives newest first; any other value gives oldest first.
    if (m_sortType != 0)
        sortBookmarkAntitone();
    else
        sortBookmarkPositive();
}

void VEXOBookMark::sortBookmarkPositive()
{
    m_bookMarkPositiveArray = m_bookMarkArray;
    // `a` goes first when `positiveUpdate` returns below zero. Records it treats as equal keep the
    // store's order, because the sort is stable.
    std::stable_sort(m_bookMarkPositiveArray.begin(), m_bookMarkPositiveArray.end(),
        [](const VEXOBookMarkDTO& a, const VEXOBookMarkDTO& b) { return a.positiveUpdate(b) < 0; });
    // The table reads from `m_bookMarkArray`, so the sorted copy replaces it before the reload.
    m_bookMarkArray = m_bookMarkPositiveArray;
    refresh();
}

void VEXOBookMark::sortBookmarkAntitone()
{
    m_bookMarkAntitoneArray = m_bookMarkArray;
    // This is the same comparison reversed: `a` goes first when `positiveUpdate` returns above
    // zero.
    std::stable_sort(m_bookMarkAntitoneArray.begin(), m_bookMarkAntitoneArray.end(),
        [](const VEXOBookMarkDTO& a, const VEXOBookMarkDTO& b) { return a.positiveUpdate(b) > 0; });
    m_bookMarkArray = m_bookMarkAntitoneArray;
    refresh();
}

void VEXOBookMark::bookmarkToOrientation(int orientation)
{
    Q_UNUSED(orientation);
    // This uses the current size, so the caller must resize the widget before calling it.
    m_bookMarkTable->setGeometry(0, 30, width(), height() - 30);
    // The band follows the list's width in both orientations.
    if (m_headerView) {
        m_headerView->setGeometry(0, 0, width(), 30);
        m_headerLabel->setGeometry(20, 0, width() - 20, 30);
    }
    updateSort();
}

std::optional<VEXOBookMarkDTO> VEXOBookMark::recordAt(const platform::IndexPath& indexPath) const
{
    // Only section 0 holds records. The placeholder row of an empty list falls outside the list
    // and gets no record.
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= m_bookMarkArray.size())
        return std::nullopt;
    return m_bookMarkArray.at(indexPath.row);
}

int VEXOBookMark::numberOfRowsInSection(platform::TableView*, int)
{
    // There is always at least one row, so an empty list still shows the placeholder.
    return qMax(1, int(m_bookMarkArray.size()));
}

qreal VEXOBookMark::heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath&)
{
    return m_bookMarkArray.isEmpty() ? VEXOBookshelfEmptyCell::kHeight : 156;
}

platform::TableViewCell* VEXOBookMark::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    const std::optional<VEXOBookMarkDTO> record = recordAt(indexPath);
    if (!record) {
        platform::TableViewCell* cell = tableView->dequeueReusableCell(kEmptyCell);
        if (!cell) {
            cell = new VEXOBookshelfEmptyCell(kEmptyCell, QStringLiteral("您还没有添加过任何书签！"),
                QStringLiteral("为您喜欢的漫画贴个书签吧，方便您查找。"));
        }
        return cell;
    }
    // The cast holds because only `VEXOMyBookmarkCell` instances are made under this identifier.
    auto* cell = static_cast<VEXOMyBookmarkCell*>(tableView->dequeueReusableCell(kBookmarkCell));
    if (!cell) {
        cell = new VEXOMyBookmarkCell(kBookmarkCell);
        // A new cell is 150 high, inside its 156-point row.
        cell->resize(width(), 150);
    }
    // A reused cell may have shown another record, so every setting is applied again each time.
    cell->setDelegate(this);
    cell->setIsEdit(m_isEdit);
    cell->layoutBookMark(*record);
    cell->setBookMark(*record);
    cell->showBoardForRow(indexPath.row);
    return cell;
}

void VEXOBookMark::didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath)
{
    const std::optional<VEXOBookMarkDTO> record = recordAt(indexPath);
    if (!record)
        return; // the empty row
    tableView->deselectRowAtIndexPath(indexPath, true);
    // A record whose comic id fails the check opens nothing.
    if (!VEXOPersistenceManager::isValidPathId(record->comicId()))
        return;
    VEXOScreenMakers::openReadHomePage(record->comicId(), record->chapterId(), record->pageId());
}

void VEXOBookMark::deleteBookMark(const VEXOBookMarkDTO& record)
{
    deleteBookmark(record);
}

void VEXOBookMark::deleteBookmark(const VEXOBookMarkDTO& record)
{
    // The lock covers both the read and the delete. It is released before any message or re-sort.
    platform::PersistentStoreCoordinator* lock = VEXODatabaseManager::persistentStoreCoordinator();
    lock->lock();
    // If no stored row matches, this counts as removed and the record still leaves the list.
    bool removed = true;
    for (Bookmark* row : m_dbM.getBookmark()) {
        if (row->comicId() == record.comicId() && row->pageId() == record.pageId()) {
            // Only the first matching row is deleted.
            removed = m_dbM.deleteBookmark(row);
            break;
        }
    }
    lock->unlock();
    if (!removed) {
        // The bookmark stays, in the list as in the store.
        VEXOSaveFailure::show(this, QStringLiteral("未能删除书签"), QStringLiteral("删除书签失败，请稍后重试"));
        return;
    }
    const auto shown = std::find_if(m_bookMarkArray.begin(), m_bookMarkArray.end(), [&](const VEXOBookMarkDTO& r) {
        return r.comicId() == record.comicId() && r.pageId() == record.pageId();
    });
    if (shown != m_bookMarkArray.end())
        m_bookMarkArray.erase(shown);
    updateSort();
}
