/*
 * Runs the bookmark list that slides in over the right half of the reading screen. openOn picks a
 * zero-width strip at the right edge from the screen's state. The constructor builds a full-screen
 * closing button and a white panel with a header, a title, an order button and a table, then
 * animates the panel open. The list is copied from the database manager into DTOs.
 * updateBookmarkInfo reloads it and calls bookmarkSort, which flips m_bookmarkType and re-sorts.
 * This object feeds the table: an empty list shows one placeholder row, a swipe deletes under the
 * store lock, and a tap jumps the screen to the bookmark and closes. Closing slides the panel out
 * and deletes this object after the animation.
 */
#include "reader/VEXOBookmarkManager.h"

#include "common/VEXOGetLabel.h"
#include "common/VEXOSaveFailure.h"
#include "model/Bookmark.h"
#include "platform/Animation.h"
#include "platform/BrightnessVeil.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/PersistentStoreCoordinator.h"
#include "platform/ViewStyle.h"
#include "reader/VEXOBookmarkPanelCell.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOReaderPanels.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace {

// The right half of the screen: x 384 and width 384 in portrait, x 512 and width 512 in landscape.
QRect openFrame(bool portrait)
{
    return portrait ? QRect(384, 0, 384, 1024) : QRect(512, 0, 512, 768);
}

} // namespace

VEXOBookmarkManager* VEXOBookmarkManager::openOn(VEXOReadHomePageViewController* screen)
{
    // No screen means no list.
    if (!screen)
        return nullptr;
    // State 1 is taken as landscape (strip at x 1024, 768 high), anything else as portrait (strip
    // at x 768); the constructor reads the orientation back from that x.
    const QRect frame = screen->getCurrentScreenState() == 1 ? QRect(1024, 0, 0, 768) : QRect(768, 0, 0, 1024);
    return new VEXOBookmarkManager(frame, screen);
}

VEXOBookmarkManager::VEXOBookmarkManager(const QRect& frame, VEXOReadHomePageViewController* parentPointer)
    : QObject(parentPointer)
    , m_readHomeController(parentPointer)
    , m_dbM(VEXOPersistenceManager::getPersistenceManager().databaseManager())
    , m_portrait(frame.x() == 768)
{
    QWidget* screen = parentPointer;
    m_mengbanBtn = new platform::ImageButton(screen);
    m_mengbanBtn->setBackgroundImageNamed(QStringLiteral("transparent.png"));
    // The button covers the whole screen, so a tap anywhere outside the panel closes the list.
    m_mengbanBtn->setGeometry(m_portrait ? QRect(0, 0, 768, 1024) : QRect(0, 0, 1024, 768));
    connect(m_mengbanBtn, &QAbstractButton::clicked, this, &VEXOBookmarkManager::mengbanBtnClick);
    VEXOReaderPanels::setHoldsPageKeys(m_mengbanBtn, true);
    m_mengbanBtn->show();
    m_mengbanBtn->raise();

    const QRect open = openFrame(m_portrait);
    m_mybookmarkView = new QWidget(screen);
    VEXOReaderPanels::setHoldsPageKeys(m_mybookmarkView, true);
    platform::setBackgroundColor(m_mybookmarkView, Qt::white);
    // The panel starts as the zero-width strip; the animation below widens it to the open frame.
    m_mybookmarkView->setGeometry(frame);
    auto* header = new platform::ImageView(m_mybookmarkView);
    header->setImageNamed(QStringLiteral("readcomicupbackground.png"));
    header->setGeometry(0, 0, open.width(), 50);
    m_headerImage = header;
    m_titleLabel = VEXOGetLabel::getNomalLabel_16_ST();
    m_titleLabel->setParent(m_mybookmarkView);
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setText(QStringLiteral("本地书签"));
    m_titleLabel->setGeometry(10, 6, 100, 27);
    m_sortBtn = new platform::ImageButton(m_mybookmarkView);
    m_sortBtn->setBackgroundImageNamed(QStringLiteral("comichomepagesort_up.png"));
    m_sortBtn->setGeometry(open.width() - 50, 10, 25, 22);
    connect(m_sortBtn, &QAbstractButton::clicked, this, &VEXOBookmarkManager::chapterSort);
    m_bookmarkTableView = new platform::TableView(m_mybookmarkView);
    m_bookmarkTableView->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_bookmarkTableView->setRowHeight(kRowHeight);
    m_bookmarkTableView->setGeometry(0, 50, open.width(), open.height() - 50);
    m_bookmarkTableView->setDataSource(this);
    m_bookmarkTableView->setDelegate(this);
    m_mybookmarkView->show();
    m_mybookmarkView->raise();
    // An open brightness panel stays above the list.
    if (parentPointer->luminanceView())
        parentPointer->luminanceView()->raise();

    // The guarded pointer lets the animation step skip a panel already deleted.
    const QPointer<QWidget> panel = m_mybookmarkView;
    platform::animate(this, 0.4, platform::Curve::Linear, [panel, open](platform::Animator& a) {
        if (panel)
            a.geometry(panel, open);
    });

    // Starting at 0 makes the flip in bookmarkSort land on 1, newest first.
    m_bookmarkType = 0;
    layoutSubView();
    // The order switches on every update: the list opens newest first.
    updateBookmarkInfo();
    parentPointer->installEventFilter(this);
}

bool VEXOBookmarkManager::eventFilter(QObject* watched, QEvent* event)
{
    // The reading screen (this object's parent) is compared as the QObject
    // it is: the guarded pointer's cast to the screen's class would be
    // undefined while the screen is being destroyed, when events still
    // reach this filter.
    if (event->type() == QEvent::Resize && watched == parent() && !m_readHomeController.isNull())
        screenTurned();
    // The event is never consumed, so the screen still handles its own resize.
    return QObject::eventFilter(watched, event);
}

void VEXOBookmarkManager::screenTurned()
{
    // State 0 is portrait; a screen already gone counts as landscape.
    const bool portrait = m_readHomeController && m_readHomeController->getCurrentScreenState() == 0;
    // A resize that keeps the orientation needs no re-layout.
    if (portrait == m_portrait)
        return;
    m_portrait = portrait;
    const QRect open = openFrame(portrait);
    if (m_mengbanBtn)
        m_mengbanBtn->setGeometry(portrait ? QRect(0, 0, 768, 1024) : QRect(0, 0, 1024, 768));
    // While closing, the panel jumps to the closed strip of the new orientation rather than
    // reopening.
    if (m_mybookmarkView)
        m_mybookmarkView->setGeometry(
            m_closing ? (portrait ? QRect(768, 0, 0, 1024) : QRect(1024, 0, 0, 768)) : open);
    m_headerImage->setGeometry(0, 0, open.width(), 50);
    m_sortBtn->setGeometry(open.width() - 50, 10, 25, 22);
    layoutSubView();
    // Row heights depend on the table's width, so the rows are rebuilt for the new width.
    m_bookmarkTableView->reloadData();
}

VEXOBookmarkManager::~VEXOBookmarkManager()
{
    // Nothing here may reach the reading screen: it may be going away
    // itself, which is how this list is being destroyed.
    delete m_mengbanBtn.data();
    delete m_mybookmarkView.data();
}

void VEXOBookmarkManager::layoutSubView()
{
    // When the screen is gone, the last orientation seen is used. The table gets 384×974 in
    // portrait and 512×716 in landscape.
    const bool portrait = m_readHomeController ? m_readHomeController->getCurrentScreenState() == 0 : m_portrait;
    m_bookmarkTableView->setGeometry(portrait ? QRect(0, 50, 384, 974) : QRect(0, 50, 512, 716));
}

QList<VEXOBookMarkDTO> VEXOBookmarkManager::getBookmarkList() const
{
    QList<VEXOBookMarkDTO> records;
    // Each stored row is copied field by field, in the order the store returns them.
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

void VEXOBookmarkManager::updateBookmarkInfo()
{
    // Reload, lay out, then flip the order, so every call also switches between newest first and
    // oldest first.
    m_mybookmarkList = getBookmarkList();
    layoutSubView();
    bookmarkSort();
}

QList<VEXOBookMarkDTO> VEXOBookmarkManager::sortBookmarkByPositiveUpdate(const QList<VEXOBookMarkDTO>& list)
{
    QList<VEXOBookMarkDTO> sorted = list;
    // The order comes from the DTO's positiveUpdate (a before b when negative); stable_sort keeps
    // ties in their incoming order.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const VEXOBookMarkDTO& a, const VEXOBookMarkDTO& b) { return a.positiveUpdate(b) < 0; });
    return sorted;
}

QList<VEXOBookMarkDTO> VEXOBookmarkManager::sortBookmarkByAntitionUpdate(const QList<VEXOBookMarkDTO>& list)
{
    QList<VEXOBookMarkDTO> sorted = list;
    // Ascending add time, oldest first; ties keep their incoming order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const VEXOBookMarkDTO& a, const VEXOBookMarkDTO& b) {
        return a.addBookmarkTime() < b.addBookmarkTime();
    });
    return sorted;
}

void VEXOBookmarkManager::sortBookmarkPositive()
{
    // An empty list is not sorted or reloaded here; bookmarkSort reloads it.
    if (m_mybookmarkList.isEmpty())
        return;
    m_mybookmarkList = sortBookmarkByPositiveUpdate(m_mybookmarkList);
    m_bookmarkTableView->reloadData();
}

void VEXOBookmarkManager::sortBookmarkAntitone()
{
    if (m_mybookmarkList.isEmpty())
        return;
    m_mybookmarkList = sortBookmarkByAntitionUpdate(m_mybookmarkList);
    m_bookmarkTableView->reloadData();
}

void VEXOBookmarkManager::bookmarkSort()
{
    // Any type other than 1 becomes 1 with the positiveUpdate order; 1 becomes 0 with the add-time
    // order, so calls alternate.
    if (m_bookmarkType != 1) {
        m_bookmarkType = 1;
        sortBookmarkPositive();
    } else {
        m_bookmarkType = 0;
        sortBookmarkAntitone();
    }
    // An empty list still shows its placeholder row.
    if (m_mybookmarkList.isEmpty())
        m_bookmarkTableView->reloadData();
}

void VEXOBookmarkManager::chapterSort()
{
    // The picture tells the order the tap is about to leave.
    m_sortBtn->setBackgroundImageNamed(m_bookmarkType == 1 ? QStringLiteral("comichomepagesort.png")
                                                           : QStringLiteral("comichomepagesort_up.png"));
    bookmarkSort();
}

void VEXOBookmarkManager::deleteCurrentBookmark(int row)
{
    // Ignores the placeholder row and indexes from a stale table.
    if (row < 0 || row >= m_mybookmarkList.size())
        return;
    const VEXOBookMarkDTO record = m_mybookmarkList.at(row);
    // One bookmark per page: the comic and page ids name it.
    platform::PersistentStoreCoordinator* lock = VEXODatabaseManager::persistentStoreCoordinator();
    // The store lock is held across both the search and the delete, and is released before any
    // user interface work.
    lock->lock();
    // If no stored bookmark matches, the row is still dropped from the list.
    bool removed = true;
    for (Bookmark* stored : m_dbM.getBookmark()) {
        if (stored->comicId() == record.comicId() && stored->pageId() == record.pageId()) {
            removed = m_dbM.deleteBookmark(stored);
            // Only the first stored bookmark that matches is deleted.
            break;
        }
    }
    lock->unlock();
    if (removed)
        m_mybookmarkList.removeAt(row);
    // A refused delete keeps the row, its delete button put away.
    m_bookmarkTableView->reloadData();
    // The failure notice is shown after the reload, over the panel.
    if (!removed)
        VEXOSaveFailure::show(m_mybookmarkView, QStringLiteral("未能删除书签"), QStringLiteral("删除书签失败，请稍后重试"));
}

// The list ---------------------------------------------------------------------------

int VEXOBookmarkManager::numberOfRowsInSection(platform::TableView*, int)
{
    // An empty list still has one row, the placeholder.
    return m_mybookmarkList.isEmpty() ? 1 : int(m_mybookmarkList.size());
}

qreal VEXOBookmarkManager::heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath)
{
    // The placeholder row, or any index out of range, gets the fixed 122-point height.
    if (indexPath.row < 0 || indexPath.row >= m_mybookmarkList.size())
        return kRowHeight;
    // The comic name wraps at the table's width, so the height is measured per record and width.
    return VEXOBookmarkPanelCell::rowHeight(m_mybookmarkList.at(indexPath.row), tableView->width());
}

platform::TableViewCell* VEXOBookmarkManager::DefaultCellForTableView(platform::TableView* tableView)
{
    platform::TableViewCell* cell = tableView->dequeueReusableCell(QStringLiteral("Default"));
    // A reused cell keeps its font and alignment; only its text is set again below.
    if (!cell) {
        cell = new platform::TableViewCell(QStringLiteral("Default"));
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        platform::Label* label = cell->textLabel();
        label->setFont(platform::Fonts::helvetica(14));
        label->setNumberOfLines(1);
        label->setAlignment(Qt::AlignCenter);
    }
    cell->textLabel()->setText(QStringLiteral("您目前还没有添加任何标签！"));
    return cell;
}

platform::TableViewCell* VEXOBookmarkManager::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    // An empty list answers every row with the placeholder.
    if (m_mybookmarkList.isEmpty())
        return DefaultCellForTableView(tableView);
    auto* cell = qobject_cast<VEXOBookmarkPanelCell*>(tableView->dequeueReusableCell(QStringLiteral("bookmark")));
    // A new cell is made when none with the "bookmark" identifier can be reused.
    if (!cell)
        cell = new VEXOBookmarkPanelCell;
    // A stale index leaves the cell as it came from the reuse queue.
    if (indexPath.row >= 0 && indexPath.row < m_mybookmarkList.size())
        cell->setBookmark(m_mybookmarkList.at(indexPath.row), tableView->width());
    return cell;
}

bool VEXOBookmarkManager::canEditRowAtIndexPath(platform::TableView*, const platform::IndexPath&)
{
    // The placeholder row can't be swiped for delete.
    return !m_mybookmarkList.isEmpty();
}

void VEXOBookmarkManager::commitEditingStyle(platform::TableView*, platform::TableViewCell::EditingStyle style,
    const platform::IndexPath& indexPath)
{
    if (style == platform::TableViewCell::EditingStyle::Delete)
        deleteCurrentBookmark(indexPath.row);
}

void VEXOBookmarkManager::didSelectRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Taps during the closing slide, and taps on the placeholder row, do nothing.
    if (m_closing || indexPath.row < 0 || indexPath.row >= m_mybookmarkList.size())
        return;
    const VEXOBookMarkDTO record = m_mybookmarkList.at(indexPath.row);
    // The screen may already be gone; the list still closes.
    if (m_readHomeController)
        m_readHomeController->skipeToComicWithBookmark(record.comicId(), record.chapterId(), record.pageId());
    mengbanBtnClick();
}

void VEXOBookmarkManager::mengbanBtnClick()
{
    // Closing runs only once, whether it comes from the dim layer or from a chosen row.
    if (m_closing)
        return;
    m_closing = true;
    // Disabling the button keeps it from taking more taps during the slide.
    if (m_mengbanBtn)
        m_mengbanBtn->setEnabled(false);
    // The keys go back to the pages as the list slides away.
    VEXOReaderPanels::setHoldsPageKeys(m_mengbanBtn, false);
    VEXOReaderPanels::setHoldsPageKeys(m_mybookmarkView, false);
    // A 768-wide closing button means portrait, so the panel slides into the portrait strip at x
    // 768; otherwise into the landscape strip at x 1024.
    const QRect end = m_mengbanBtn && m_mengbanBtn->width() == 768 ? QRect(768, 0, 0, 1024) : QRect(1024, 0, 0, 768);
    const QPointer<QWidget> panel = m_mybookmarkView;
    platform::animate(this, 0.35, platform::Curve::Linear, [panel, end](platform::Animator& a) {
        if (panel)
            a.geometry(panel, end);
    });
    // The views go with the list object, once, whatever closed it.
    QTimer::singleShot(platform::scaledMilliseconds(0.35), this, [this] {
        // Clearing the guarded pointer makes the filter ignore resizes while deletion is pending.
        m_readHomeController = nullptr;
        deleteLater();
    });
}
