/*
 * Keeps in-memory copies of the download store's comics and chapters, split per comic into
 * unfinished and finished lists, and shows them as table rows on two tabs. loadFromStore rebuilds
 * every list from the database and takes each unfinished row's state from the download manager;
 * refresh then redraws the counts and the whole table and records the drawn rows in m_tableRows.
 * Engine notifications only mark the lists stale and ask the throttle, which later calls
 * followEngine. followEngine either patches the moved chapters in place or reloads everything,
 * then compares old and new rows to delete or refill only the affected ones. While hidden,
 * notifications just set m_staleWhileHidden, and showEvent catches up on the next event-loop turn.
 */
#include "library/VEXODownloadView.h"

#include "common/VEXOGetLabel.h"
#include "common/VEXOUtility.h"
#include "library/VEXOChangedRows.h"
#include "library/VEXODownloadCounters.h"
#include "library/VEXODownloadManager.h"
#include "library/VEXODownloadProgressView.h"
#include "common/VEXODownloadReloadThrottle.h"
#include "platform/DeviceScreen.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QTimer>

namespace {

const QString kDownloadUpdate = QStringLiteral("DownloadUpdateNotification");
const QString kDownloadFinish = QStringLiteral("DownloadFinishNotification");
const QString kDownloadFail = QStringLiteral("DownloadFailNotification");
const QString kUpdateChapterId = QStringLiteral("DownloadUpdateChapterId");

const QColor kPlaceholderGrey(148, 148, 148);

// Builds a head-bar button with its normal and highlighted background images, a black bold
// 15-point title and the tag it can later be found by; the button is a child of parent.
platform::ImageButton* headButton(const QString& normal, const QString& pressed, int tag, QWidget* parent)
{
    auto* button = new platform::ImageButton(parent);
    button->setBackgroundImageNamed(normal);
    button->setBackgroundImageNamed(pressed, platform::ImageButton::State::Highlighted);
    button->setTitleColor(Qt::black);
    button->setFont(platform::Fonts::helveticaBold(15));
    platform::setTag(button, tag);
    return button;
}

} // namespace

// For example, 2048 megabytes gives the caption plus "2.00GB" and 512.5 gives "512.50MB"; exactly
// 1024 stays in megabytes because the test is strictly greater.
QString VEXODownloadView::storageText(const QString& caption, double megabytes)
{
    if (megabytes > 1024)
        return caption + QString::asprintf("%.2fGB", megabytes / 1024);
    return caption + QString::asprintf("%.2fMB", megabytes);
}

VEXODownloadView::VEXODownloadView(const QRect& frame, QWidget* parent)
    : VEXOFatherView(frame, parent)
{
    // Both managers are fetched first because loadFromStore, reached through initDownload at the
    // end of the constructor, reads from both of them.
    m_dbM = &VEXOPersistenceManager::getPersistenceManager().databaseManager();
    m_dlm = VEXODownloadManager::shareDownloadManagerObj();

    QWidget* head = headView();
    // The selection image starts at x 180, over the finished tab, which matches the initial value
    // of m_isFinshDownloadMode.
    m_tabSelection = new platform::ImageView(head);
    m_tabSelection->setImageNamed(QStringLiteral("btnbackgroundtwopressed.png"));
    platform::setTag(m_tabSelection, kTabSelectionTag);
    m_tabSelection->setGeometry(QRectF(180, 8.5, 120, 28).toRect());
    // Both tab labels go into m_downloadBtnArray, where tabLabel finds them by tag, and each one
    // reports taps to this view as its delegate.
    for (int tag : { kDownloadingTabTag, kFinishedTabTag }) {
        auto* label = new VEXODownloadLabelButton(head);
        platform::setTag(label, tag);
        label->setText(tag == kDownloadingTabTag ? QStringLiteral("正在下载") : QStringLiteral("下载完成"));
        label->setGeometry(QRectF(tag == kDownloadingTabTag ? 30 : 180, 8.5, 120, 28).toRect());
        label->setDelegate(this);
        m_downloadBtnArray << label;
    }

    m_editButton = headButton(QStringLiteral("downloadeditbackground.png"),
        QStringLiteral("downloadeditbackgroundpressed.png"), kEditButtonTag, head);
    m_editButton->setTitle(QStringLiteral("编辑"));
    connect(m_editButton, &QAbstractButton::clicked, this, &VEXODownloadView::editComicItemBtnClick);
    m_allButton = headButton(QStringLiteral("allstartandsuspend.png"), QStringLiteral("allstartandsuspendpressed.png"),
        kAllButtonTag, head);
    m_allButton->hide();
    connect(m_allButton, &QAbstractButton::clicked, this, &VEXODownloadView::comicDownloadOrSuspend);

    // The table is set up after the head buttons because layoutTable places those buttons as well
    // as the table.
    m_downloadTableView = new platform::TableView(this);
    m_downloadTableView->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_downloadTableView->setRowHeight(kRowHeight);
    m_downloadTableView->setDataSource(this);
    m_downloadTableView->setDelegate(this);
    layoutTable();

    // The throttle must exist before initDownload runs, because loadFromStore calls its
    // reloaded(); followEngine is what the throttle runs when a requested reload falls due.
    m_throttle = new VEXODownloadReloadThrottle([this] { followEngine(); }, this);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Observers listen only to notifications posted by m_dlm. Progress carries a chapter id in
    // userInfo, while finish and fail only mark the lists as changed.
    center.addObserver(
        this, kDownloadUpdate, [this](const platform::Notification& n) { chapterProgress(n.userInfo); }, m_dlm);
    for (const QString& name : { kDownloadFinish, kDownloadFail })
        center.addObserver(this, name, [this](const platform::Notification&) { downloadUpdate(); }, m_dlm);

    initDownload();
}

VEXODownloadView::~VEXODownloadView()
{
    // Observers and tab delegates are cleared first, so no callback can reach this object while it
    // is being torn down.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    for (VEXODownloadLabelButton* label : std::as_const(m_downloadBtnArray))
        label->setDelegate(nullptr);
    // The panel lies on the root view; it goes with the screen that opened it.
    if (m_detailView) {
        m_detailView->setDelegate(nullptr);
        // Only a panel that is still attached gets detached and deleted later; if Qt has already
        // deleted the panel, the QPointer is null and the block is skipped.
        if (m_detailView->parentWidget()) {
            m_detailView->hide();
            m_detailView->setParent(nullptr);
            m_detailView->deleteLater();
        }
    }
}

// This is a linear search over the tab labels and returns null for any other tag. showCounts uses
// the result without checking it, so it only passes the two tab tags.
VEXODownloadLabelButton* VEXODownloadView::tabLabel(int tag) const
{
    for (VEXODownloadLabelButton* label : m_downloadBtnArray) {
        if (platform::tag(label) == tag)
            return label;
    }
    return nullptr;
}

// Returns a copy. The unfinished tab shows the filtered list, so its row indexes need not match
// those of m_downloadingChapterList.
QList<VEXODownloadComicDTO> VEXODownloadView::shownRows() const
{
    return m_isFinshDownloadMode ? m_downloadCompletedComicDTOList : m_sortDownloadingComicDTOList;
}

// Loading ----------------------------------------------------------------------

void VEXODownloadView::initDownload()
{
    // The reload comes first because refresh draws from the lists that loadFromStore rebuilds.
    loadFromStore();
    refresh();
}

void VEXODownloadView::followEngine()
{
    // Progress alone reads again only the chapters that moved; anything
    // else reads every row.
    if (m_listsChanged || !takeChapterProgress())
        loadFromStore();
    // These are the rows of the tab on show, taken after the lists were brought up to date by
    // either path above.
    const QList<VEXODownloadComicDTO> rows = shownRows();
    // A comic that came or moved changes the rows' places: the table is
    // built again. One that went takes its row with it, the others keep
    // theirs; only the rows whose figures moved are filled again, and a row
    // fills again only the parts whose figures changed.
    const auto changes
        = changedRows(m_tableRows, rows, [](const VEXODownloadComicDTO& row) { return row.comicId(); });
    // No change set means rows came or moved, so refresh rebuilds the whole table and also records
    // m_tableRows.
    if (!changes) {
        refresh();
        return;
    }
    showCounts();
    // The new rows become the baseline before the table updates, so the next comparison starts
    // from what is now drawn.
    m_tableRows = rows;
    if (!changes->removed.isEmpty())
        m_downloadTableView->deleteRowsAtIndexPaths(changes->removed);
    if (!changes->changed.isEmpty())
        m_downloadTableView->reloadRowsAtIndexPaths(changes->changed);
    // The storage figures come last because the finished rows' page sizes may have changed with
    // the reload.
    showStorage();
}

bool VEXODownloadView::takeChapterProgress()
{
    // The set is taken and emptied in one step, so ids that arrive later start a fresh set. On an
    // early false return, the taken ids are dropped and the caller's loadFromStore covers them.
    const QSet<QString> ids = std::exchange(m_movedChapterIds, {});
    QList<qsizetype> touched;
    for (const QString& id : ids) {
        const std::optional<VEXODownloadChapterInfoDTO> row = m_dbM->getDownloadChapterWithChapterId(id);
        // A chapter that finished or went leaves its comic's unfinished
        // list (and perhaps the comic its tab): every row is read again.
        if (!row || row->isFinishDownload())
            return false;
        // The comic's index in m_downloadingComicList is also its index in
        // m_downloadingChapterList, because loadFromStore appends to both together.
        const int comic = indexOfComic(m_downloadingComicList, row->comicId());
        if (comic < 0)
            return false;
        QList<VEXODownloadChapterInfoDTO>& chapters = m_downloadingChapterList[comic];
        const auto chapter = std::find_if(chapters.begin(), chapters.end(),
            [&id](const VEXODownloadChapterInfoDTO& c) { return c.chapterId() == id; });
        if (chapter == chapters.end())
            return false;
        *chapter = *row;
        // touched holds each comic only once, so its figures are recomputed once even when several
        // of its chapters moved.
        if (!touched.contains(comic))
            touched << comic;
    }
    // The throttle is told of a reload only once every id was found; an early false return leaves
    // that to loadFromStore.
    m_throttle->reloaded();
    for (qsizetype comic : std::as_const(touched)) {
        // Its figures from its chapter rows, as loadFromStore makes them.
        const int finished = indexOfComic(m_downloadCompleteComicList, m_downloadingComicList.at(comic).comicId());
        const QList<VEXODownloadChapterInfoDTO> all = m_downloadingChapterList.at(comic)
            + (finished < 0 ? QList<VEXODownloadChapterInfoDTO>() : m_downloadCompleteChapterList.at(finished));
        m_downloadingComicList[comic] = VEXODownloadCounters::fromChapters(m_downloadingComicList.at(comic), all);
        m_downloadingComicDTOList[comic] = VEXODownloadComicDTO::downloadingRowOf(m_downloadingComicList.at(comic));
    }
    // States are derived again because the patched chapters may have changed state; this also
    // rebuilds the filtered list.
    deriveDownloadingStates();
    return true;
}

void VEXODownloadView::chapterProgress(const QVariantMap& userInfo)
{
    // The id is kept for takeChapterProgress. A hidden screen only marks itself stale, and the
    // full reload it later makes clears the set.
    m_movedChapterIds.insert(userInfo.value(kUpdateChapterId).toString());
    if (!isVisible()) {
        m_staleWhileHidden = true;
        return;
    }
    m_throttle->request();
}

void VEXODownloadView::loadFromStore()
{
    // This counter is what reloadCount() reports.
    ++m_reloadCount;
    // A full read covers every pending flag and moved chapter, so all of them are reset.
    m_staleWhileHidden = false;
    m_listsChanged = false;
    m_movedChapterIds.clear();
    m_throttle->reloaded();
    m_downloadingComicList.clear();
    m_downloadCompleteComicList.clear();
    m_downloadingChapterList.clear();
    m_downloadCompleteChapterList.clear();
    m_downloadingComicDTOList.clear();
    m_downloadCompletedComicDTOList.clear();

    const QList<VEXODownloadComicInfoDTO> comics = m_dbM->getAllDownloadComic();
    const QList<VEXODownloadChapterInfoDTO> chapters = m_dbM->getAllDownloadChapter();
    QHash<QString, QList<VEXODownloadChapterInfoDTO>> finishedOf;
    QHash<QString, QList<VEXODownloadChapterInfoDTO>> unfinishedOf;
    // One pass files each chapter by its finished flag under its comic id; chapters whose comic is
    // not stored are never read.
    for (const VEXODownloadChapterInfoDTO& c : chapters)
        (c.isFinishDownload() ? finishedOf : unfinishedOf)[c.comicId()] << c;
    for (const VEXODownloadComicInfoDTO& stored : comics) {
        // The comic's figures are those of its chapter rows: they cannot
        // disagree with the chapters it lists, whatever its stored counters
        // say after an interrupted run.
        const QList<VEXODownloadChapterInfoDTO> finished = finishedOf.value(stored.comicId());
        const QList<VEXODownloadChapterInfoDTO> unfinished = unfinishedOf.value(stored.comicId());
        const VEXODownloadComicInfoDTO comic = VEXODownloadCounters::fromChapters(stored, finished + unfinished);
        // A comic can land on both tabs: one with 2 unfinished and 3 finished chapters gets a row
        // in each. The three downloading lists stay index-aligned, and so do the three complete
        // lists.
        if (comic.downloadingChapterCount() >= 1) {
            m_downloadingComicList << comic;
            m_downloadingChapterList << unfinished;
            m_downloadingComicDTOList << VEXODownloadComicDTO::downloadingRowOf(comic);
        }
        if (comic.downloadChapterCount() >= 1) {
            m_downloadCompleteComicList << comic;
            m_downloadCompleteChapterList << finished;
            m_downloadCompletedComicDTOList << VEXODownloadComicDTO::finishedRowOf(comic);
        }
    }
    deriveDownloadingStates();
}

void VEXODownloadView::deriveDownloadingStates()
{
    for (qsizetype i = 0; i < m_downloadingComicDTOList.size(); ++i) {
        // Downloading outranks waiting, and waiting outranks paused. For example, paused plus
        // waiting chapters give Waiting, and chapters in none of these states give Finished.
        bool downloading = false, waiting = false, paused = false;
        for (const VEXODownloadChapterInfoDTO& c : m_downloadingChapterList.at(i)) {
            switch (m_dlm->getDownloadStatusWithDownloadChapter(c)) {
            case VEXODownloadChapterStatusDownloading: downloading = true; break;
            case VEXODownloadChapterStatusWaiting: waiting = true; break;
            case VEXODownloadChapterStatusPaused: paused = true; break;
            default: break;
            }
        }
        m_downloadingComicDTOList[i].setDownloadStatus(downloading ? VEXODownloadChapterStatusDownloading
                : waiting                                           ? VEXODownloadChapterStatusWaiting
                : paused                                            ? VEXODownloadChapterStatusPaused
                                                                    : VEXODownloadChapterStatusFinished);
    }
    // The rows on show are rebuilt from the states just set.
    sortDownloadInfoByDownloadStatus();
}

void VEXODownloadView::sortDownloadInfoByDownloadStatus()
{
    // A comic without an unfinished chapter row (state 4 here) has no row.
    m_sortDownloadingComicDTOList.clear();
    for (const VEXODownloadComicDTO& row : std::as_const(m_downloadingComicDTOList)) {
        if (row.downloadStatus() != VEXODownloadChapterStatusFinished)
            m_sortDownloadingComicDTOList << row;
    }
}

int VEXODownloadView::downloadingChapterTotal() const
{
    int total = 0;
    // Only comics with a row on the unfinished tab are counted, so the tab title matches its rows.
    for (qsizetype i = 0; i < m_downloadingComicDTOList.size(); ++i) {
        if (m_downloadingComicDTOList.at(i).downloadStatus() != VEXODownloadChapterStatusFinished)
            total += int(m_downloadingChapterList.at(i).size());
    }
    return total;
}

int VEXODownloadView::finishedChapterTotal() const
{
    int total = 0;
    for (const QList<VEXODownloadChapterInfoDTO>& list : m_downloadCompleteChapterList)
        total += int(list.size());
    return total;
}

bool VEXODownloadView::isAllStartNow() const
{
    // any keeps an empty list from counting as all started; the result is true only when every
    // unfinished chapter is downloading or waiting.
    bool any = false;
    for (const QList<VEXODownloadChapterInfoDTO>& list : m_downloadingChapterList) {
        for (const VEXODownloadChapterInfoDTO& c : list) {
            any = true;
            const int s = m_dlm->getDownloadStatusWithDownloadChapter(c);
            if (s != VEXODownloadChapterStatusDownloading && s != VEXODownloadChapterStatusWaiting)
                return false;
        }
    }
    return any;
}

void VEXODownloadView::refresh()
{
    showCounts();
    m_downloadTableView->reloadData();
    // The drawn rows become the baseline for followEngine's comparison.
    m_tableRows = shownRows();
}

void VEXODownloadView::showCounts()
{
    const int unfinished = downloadingChapterTotal();
    const int finished = finishedChapterTotal();
    tabLabel(kDownloadingTabTag)->setText(
        unfinished > 0 ? QStringLiteral("正在下载(%1)").arg(unfinished) : QStringLiteral("正在下载"));
    tabLabel(kFinishedTabTag)->setText(
        finished > 0 ? QStringLiteral("下载完成(%1)").arg(finished) : QStringLiteral("下载完成"));
    // The button's title follows the current engine states and is set only when it differs.
    m_isAllStart = isAllStartNow();
    const QString all = m_isAllStart ? QStringLiteral("全部暂停") : QStringLiteral("全部开始");
    if (m_allButton->title() != all)
        m_allButton->setTitle(all);
}

void VEXODownloadView::refresheditButton()
{
    // Edit mode is tracked through the button's title, and only the cancel title leaves it.
    if (m_editButton->title() == QStringLiteral("取消")) {
        m_editButton->setTitle(QStringLiteral("编辑"));
        m_isEdit = false;
    }
}

// Following the engine ----------------------------------------------------------

void VEXODownloadView::downloadUpdate()
{
    // A hidden screen catches up when it is shown again.
    m_listsChanged = true;
    // m_listsChanged stays set even when hidden, so the next followEngine does a full read instead
    // of patching chapters.
    if (!isVisible()) {
        m_staleWhileHidden = true;
        return;
    }
    m_throttle->request();
}

void VEXODownloadView::showEvent(QShowEvent* event)
{
    VEXOFatherView::showEvent(event);
    if (!m_staleWhileHidden)
        return;
    // The root screen reloads a screen it shows again right away; this
    // catches up only when nobody else did.
    QTimer::singleShot(0, this, [this] {
        if (m_staleWhileHidden && isVisible())
            initDownload();
    });
}

// Layout -------------------------------------------------------------------------

void VEXODownloadView::layoutTable()
{
    const QRect head = headView()->geometry();
    // The table fills the space below the head bar and leaves 30 pixels free at the bottom.
    m_downloadTableView->setGeometry(0, head.bottom() + 1, width(), height() - head.height() - 30);
    // Both buttons are placed from the head bar's right edge: edit is 50 wide and 65 from the
    // edge, and the all button is 100 wide to its left.
    m_editButton->setGeometry(QRectF(head.width() - 65, 8.5, 50, 28).toRect());
    m_allButton->setGeometry(QRectF(head.width() - 165, 8.5, 100, 28).toRect());
}

void VEXODownloadView::downloadToOrientation(int orientation)
{
    m_downloadToOrientation = orientation;
    layoutTable();
    m_downloadTableView->reloadData();
    // The panel is resized only while it is attached to a parent.
    if (m_detailView && m_detailView->parentWidget()) {
        m_detailView->setGeometry(detailFrame(false));
        m_detailView->downloadDetailToOrientation(orientation);
    }
}

QRect VEXODownloadView::detailFrame(bool opening) const
{
    const bool portrait = platform::isPortrait(m_downloadToOrientation);
    // Opening puts the panel at y 0; otherwise it keeps its current y, so only x and size follow
    // the orientation, 475 by 1024 at x 293 in portrait and 661 by 768 at x 363 otherwise.
    const int y = opening || !m_detailView ? 0 : m_detailView->y();
    return portrait ? QRect(293, y, 475, 1024) : QRect(363, y, 661, 768);
}

// Table ----------------------------------------------------------------------------

int VEXODownloadView::numberOfRowsInSection(platform::TableView*, int)
{
    const int rows = int(shownRows().size());
    // With no rows the table still gets one row, which cellForRowAtIndexPath fills with the
    // placeholder and heightForRowAtIndexPath makes as tall as the table.
    return rows > 0 ? rows : 1;
}

qreal VEXODownloadView::heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath&)
{
    return shownRows().isEmpty() ? tableView->height() : kRowHeight;
}

qreal VEXODownloadView::heightForHeaderInSection(platform::TableView*, int)
{
    // Only the finished tab has the storage header.
    return m_isFinshDownloadMode ? kStorageHeaderHeight : 0;
}

QWidget* VEXODownloadView::viewForHeaderInSection(platform::TableView*, int)
{
    if (!m_isFinshDownloadMode)
        return nullptr;
    const int w = width();
    auto* header = new QWidget;
    header->resize(w, kStorageHeaderHeight);
    platform::setBackgroundColor(header, QColor(245, 245, 245));

    // Each call builds a new header; m_storageBar and m_storageLabels point at its widgets, and as
    // QPointers they turn null if it is deleted, which showStorage checks.
    m_storageBar = new VEXODownloadProgressView(header);
    m_storageBar->setGeometry(30, 10, w - 60, 7);
    m_storageBar->setProgressTintColor(Qt::white);
    m_storageBar->setTrackTintColor(QColor(135, 188, 35));
    m_storageBar->setInkfoxProgressColor(QColor(255, 128, 0));

    struct Legend {
        const char* dot;
        int x;
    };
    const Legend legends[] = { { "downloadgreen.png", 43 }, { "downloadorange.png", 191 },
        { "downloadwhite.png", 339 } };
    for (int i = 0; i < 3; ++i) {
        auto* dot = new platform::ImageView(header);
        dot->setImageNamed(QLatin1String(legends[i].dot));
        dot->setGeometry(legends[i].x, 30, 8, 8);
        platform::Label* label = VEXOGetLabel::getNomalLabel_11();
        label->setParent(header);
        label->setGeometry(legends[i].x + 18, 25, 125, 15);
        m_storageLabels[i] = label;
    }
    showStorage();
    return header;
}

void VEXODownloadView::showStorage()
{
    if (!m_isFinshDownloadMode || !m_storageBar)
        return;
    // Byte counts become megabytes, the unit storageText expects.
    const double total = double(VEXOUtility::totalDiskSpace()) / (1024.0 * 1024.0);
    const double free = double(VEXOUtility::freeDiskSpace()) / (1024.0 * 1024.0);
    double local = 0;
    for (const VEXODownloadComicDTO& row : std::as_const(m_downloadCompletedComicDTOList))
        local += row.downloadPageSize();
    // The summed page sizes are divided by 1024 before they are compared with the megabyte totals.
    local /= 1024.0;
    // The zero check avoids dividing by zero. For example, a total of 1000 with 250 free gives a
    // bar at 75, and 100 of local comics gives 10.
    if (total > 0) {
        m_storageBar->setprogress(float((1 - free / total) * 100));
        m_storageBar->setInkfoxProgress(float(local / total * 100));
    }
    const QString texts[] = { storageText(QStringLiteral("其他程序:  "), total - free),
        storageText(QStringLiteral("本地漫画:  "), local), storageText(QStringLiteral("剩余空间:  "), free) };
    for (int i = 0; i < 3; ++i) {
        if (m_storageLabels[i])
            m_storageLabels[i]->setText(texts[i]);
    }
}

platform::TableViewCell* VEXODownloadView::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    const QList<VEXODownloadComicDTO> rows = shownRows();
    if (rows.isEmpty())
        return placeholderCell(tableView);
    const QString identifier = QStringLiteral("comicDownloadCell");
    // A reused cell keeps the delegate and style it was given when created; only its data and
    // modes are set on every call.
    auto* cell = static_cast<VEXOComicDownloadCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new VEXOComicDownloadCell(identifier);
        cell->setDelegate(this);
        cell->setBackgroundColor(Qt::transparent);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::Gray);
    }
    cell->setDownloadComicDTO(rows.value(indexPath.row));
    cell->setIsEdit(m_isEdit);
    cell->setIsFinshDownloadMode(m_isFinshDownloadMode);
    // The background picture cycles 1, 3, 2 by row; for example, row 4 gives 4 % 3 = 1 and so
    // picture 3.
    const int pictures[] = { 1, 3, 2 };
    cell->showSpaceImageView(pictures[indexPath.row % 3]);
    cell->updateComicData();
    return cell;
}

platform::TableViewCell* VEXODownloadView::placeholderCell(platform::TableView* tableView)
{
    const QString identifier = QStringLiteral("defaultCell");
    platform::TableViewCell* cell = tableView->dequeueReusableCell(identifier);
    // A new placeholder cell gets its two labels and image once. On reuse they are found again by
    // tag, and their texts and positions are set for the tab on show.
    if (!cell) {
        cell = new platform::TableViewCell(identifier);
        cell->setBackgroundColor(Qt::transparent);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        for (int tag : { kPlaceholderFirstLabelTag, kPlaceholderSecondLabelTag }) {
            platform::Label* label = VEXOGetLabel::getNomalLabel_15();
            label->setParent(cell->contentView());
            label->setTextColor(kPlaceholderGrey);
            label->setAlignment(Qt::AlignCenter);
            platform::setTag(label, tag);
        }
        auto* image = new platform::ImageView(cell->contentView());
        image->setImageNamed(QStringLiteral("greyinkfig.png"));
        platform::setTag(image, kPlaceholderImageTag);
    }
    QWidget* content = cell->contentView();
    auto* first = static_cast<platform::Label*>(platform::viewWithTag(content, kPlaceholderFirstLabelTag));
    auto* second = static_cast<platform::Label*>(platform::viewWithTag(content, kPlaceholderSecondLabelTag));
    QWidget* image = platform::viewWithTag(content, kPlaceholderImageTag);
    const int w = width();
    if (m_isFinshDownloadMode) {
        first->setText(QStringLiteral("您还没有下载完成的漫画。"));
        first->setGeometry(115, 260, 300, 20);
        second->setText(QStringLiteral("快去把漫画下载本地吧，以便离线观看。"));
        second->setGeometry(115, 280, 300, 20);
        image->setGeometry((w - 59) / 2, 173, 59, 77);
    } else {
        first->setText(QStringLiteral("您还没有正在下载的漫画!"));
        first->setGeometry(115, 290, 300, 20);
        second->setText(QStringLiteral("下载漫画到本地，无网也能看哦。"));
        second->setGeometry(115, 310, 300, 20);
        image->setGeometry((w - 77) / 2, 203, 59, 77);
    }
    return cell;
}

int VEXODownloadView::indexOfComic(const QList<VEXODownloadComicInfoDTO>& comics, const QString& comicId) const
{
    // Returns the first match, or -1 when the id is absent, which takeChapterProgress treats as a
    // reason for a full reload.
    for (qsizetype i = 0; i < comics.size(); ++i) {
        if (comics.at(i).comicId() == comicId)
            return int(i);
    }
    return -1;
}
