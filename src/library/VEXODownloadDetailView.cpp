/*
 * Shows one comic's download detail: a header with cover, name, author and totals, and a table of
 * chapter rows drawn by VEXODownloadCell. setComic stores the comic record and its chapter
 * records; loadComic turns them into row values, takes each status from the download engine, sorts
 * and filters them into m_sortDownloadChapterDTOList, sums the header totals from that list and
 * reloads the table. In unfinished mode the panel observes the engine's three detail
 * notifications. downloadUpdate collects chapter ids, and applyProgress, run by the throttle,
 * rereads those rows and updates only the table rows that changed when it can. Orientation changes
 * relay the panel out and resize the comic page and mask found by tag on the root view.
 */
#include "library/VEXODownloadDetailView.h"

#include "common/VEXOCountText.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOViewTags.h"
#include "library/VEXODownloadCounters.h"
#include "library/VEXODownloadManager.h"
#include "common/VEXODownloadReloadThrottle.h"
#include "library/VEXOChangedRows.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/Fonts.h"
#include "platform/Gestures.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

// Update, finish and fail all share the same handler, and each is filtered by the comic id key in
// its user info.
const QString kDetailUpdate = QStringLiteral("DownloadDetailUpdateNotification");
const QString kDetailFinish = QStringLiteral("DownloadDetailFinishNotification");
const QString kDetailFail = QStringLiteral("DownloadDetailFailNotification");
const QString kUpdateComicId = QStringLiteral("DownloadUpdateComicId");
const QString kUpdateChapterId = QStringLiteral("DownloadUpdateChapterId");

const QColor kNameColour(10, 10, 10);
const QColor kGrey148(148, 148, 148);
const QColor kGrey115(115, 115, 115);

// Every text in the panel uses the bold face; only size and colour differ.
platform::Label* boldLabel(int size, const QColor& colour, QWidget* parent)
{
    auto* label = new platform::Label(parent);
    label->setFont(platform::Fonts::helveticaBold(size));
    label->setTextColor(colour);
    return label;
}

// The tag is set so the view can be found later by viewWithTag.
platform::ImageView* picture(const QString& name, int tag, QWidget* parent)
{
    auto* view = new platform::ImageView(parent);
    view->setImageNamed(name);
    platform::setTag(view, tag);
    return view;
}

// An empty pressed name leaves the highlighted state with whatever the button draws by default.
platform::ImageButton* imageButton(const QString& normal, const QString& pressed, QWidget* parent)
{
    auto* button = new platform::ImageButton(parent);
    button->setBackgroundImageNamed(normal);
    if (!pressed.isEmpty())
        button->setBackgroundImageNamed(pressed, platform::ImageButton::State::Highlighted);
    return button;
}

// The totals line keeps its face while the text fits its width; a longer
// text takes a smaller face, down to 12 points, rather than being cut.
void fitOneLine(platform::Label* label)
{
    // Tries 14, 13 and 12 in turn and stops at the first size that fits. If none fits, the label
    // is left at 12 and the text may still be cut.
    for (int size = 14; size >= 12; --size) {
        label->setFont(platform::Fonts::helveticaBold(size));
        if (QFontMetricsF(label->font()).horizontalAdvance(label->text()) <= label->width())
            break;
    }
}

} // namespace

VEXODownloadDetailView::VEXODownloadDetailView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    // The background is added first so the views created after it are drawn above it.
    m_background = picture(QStringLiteral("comichomebackground.png"), kBackgroundTag, this);
    m_topBand = picture(QStringLiteral("comicbackground_up2.png"), kTopBandTag, this);
    m_coverFrame = picture(QStringLiteral("imagebtnbackground1.png"), kCoverFrameTag, this);
    m_comicCoverImage = new platform::RemoteImageView(this);

    m_comicName = boldLabel(19, kNameColour, this);
    m_authorCaption = boldLabel(14, kGrey115, this);
    m_authorCaption->setText(QStringLiteral("作者:"));
    m_authorCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    platform::setTag(m_authorCaption, kAuthorCaptionTag);
    m_authorName = boldLabel(14, kGrey148, this);
    m_comicInfo = boldLabel(14, kGrey148, this);

    m_viewComicBtn = imageButton(QStringLiteral("seebook.png"), QStringLiteral("seebookpressed.png"), this);
    platform::setTag(m_viewComicBtn, kViewComicTag);
    connect(m_viewComicBtn, &QAbstractButton::clicked, this, &VEXODownloadDetailView::readComic);
    m_editBtn = imageButton(QStringLiteral("btnedit.png"), QStringLiteral("btneditpressed.png"), this);
    connect(m_editBtn, &QAbstractButton::clicked, this, &VEXODownloadDetailView::editBtnClick);

    m_chapterBand = picture(QStringLiteral("chapterupbackground.png"), kChapterBandTag, this);
    platform::Label* bandTitle = boldLabel(18, Qt::white, m_chapterBand);
    bandTitle->setText(QStringLiteral("作品章节"));
    bandTitle->setGeometry(13, 0, 100, 35);
    platform::setTag(bandTitle, kChapterBandTitleTag);
    // The band's buttons lie over its right end (the band's picture takes
    // no touches).
    m_sortBtn = imageButton(QStringLiteral("comichomepagesort_up.png"), QString(), this);
    platform::setTag(m_sortBtn, kSortTag);
    m_sortBtn->hide();
    connect(m_sortBtn, &QAbstractButton::clicked, this, &VEXODownloadDetailView::sortBtnClick);
    m_allChapterBeginDownloadBtn = imageButton(QStringLiteral("comicinfo_notdown"), QString(), this);
    connect(m_allChapterBeginDownloadBtn, &QAbstractButton::clicked, this,
        &VEXODownloadDetailView::allChapterDownloadOrSuspend);

    m_chapterListTableView = new platform::TableView(this);
    m_chapterListTableView->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_chapterListTableView->setRowHeight(kRowHeight);
    m_chapterListTableView->setSectionHeaderHeight(0);
    platform::setBackgroundColor(m_chapterListTableView, Qt::transparent);
    m_chapterListTableView->setDataSource(this);
    m_chapterListTableView->setDelegate(this);

    // Both managers are taken once here and reused by every refresh and progress step.
    m_dbM = &VEXOPersistenceManager::getPersistenceManager().databaseManager();
    m_dlm = VEXODownloadManager::shareDownloadManagerObj();
    // downloadUpdate only records ids and calls request(). The store reads and the table update
    // happen in applyProgress, which this callback runs.
    m_throttle = new VEXODownloadReloadThrottle([this] { applyProgress(); }, this);

    auto* swipe = new platform::SwipeGestureRecognizer(this, platform::SwipeGestureRecognizer::Right);
    connect(swipe, &platform::SwipeGestureRecognizer::swiped, this, [this] { swipeOut(); });

    // Called last, once every child it positions exists.
    layoutForOrientation();
}

// Observers are removed first, so no notification reaches the panel while it is being torn down.
VEXODownloadDetailView::~VEXODownloadDetailView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The comic page and the mask it opened over the root view go with it.
    if (m_comicPage) {
        // Clearing the page's delegate stops it from calling back into a panel that is being
        // destroyed.
        if (auto* page = dynamic_cast<VEXOComicHomePageControl*>(m_comicPage.data()))
            page->setDelegate(nullptr);
    }
    for (QWidget* view : { m_comicPage.data(), m_mask.data() }) {
        // A view the root screen already took away is on its way out.
        if (view && view->parentWidget()) {
            view->hide();
            view->setParent(nullptr);
            view->deleteLater();
        }
    }
}

// The comic ------------------------------------------------------------------

void VEXODownloadDetailView::setComic(const VEXODownloadComicInfoDTO& comic,
    const QList<VEXODownloadChapterInfoDTO>& chapters, bool finished)
{
    m_downloadComicInfoDTO = comic;
    m_downloadChapterList = chapters;
    m_isFinshDownloadMode = finished;
    // Ids collected for the previous comic are dropped, so applyProgress does not reread that
    // comic's chapters.
    m_pendingChapterIds.clear();
    m_sortBtn->setVisible(finished);
    // The sort picture reflects m_isSortASC even in finished mode. Only the visibility depends on
    // the mode.
    m_sortBtn->setBackgroundImageNamed(
        m_isSortASC ? QStringLiteral("comichomepagesort_up.png") : QStringLiteral("comichomepagesort.png"));
    m_allChapterBeginDownloadBtn->setVisible(!finished);
    // Any selection left from the previous comic is cleared without animation.
    m_chapterListTableView->deselectRowAtIndexPath(m_chapterListTableView->indexPathForSelectedRow(), false);
    loadComic();
    // Only the unfinished mode observes progress. Switching to finished removes the observers and
    // the pending ids.
    observeProgress(!finished);
}

void VEXODownloadDetailView::loadComic()
{
    // The header value is rebuilt from the record's texts. Its counters are filled later by
    // setHeaderTotals from the rows actually shown.
    m_downloadComicDTO = VEXODownloadComicDTO();
    m_downloadComicDTO.setComicId(m_downloadComicInfoDTO.comicId());
    m_downloadComicDTO.setName(m_downloadComicInfoDTO.comicName());
    m_downloadComicDTO.setCoverUrl(m_downloadComicInfoDTO.coverUrl());
    m_downloadComicDTO.setAuthorName(m_downloadComicInfoDTO.authorName());
    m_downloadChapterDTOList.clear();
    // Rows are appended in record order, and getDownloadChapterInfo relies on that: row i belongs
    // to record i.
    for (const VEXODownloadChapterInfoDTO& c : std::as_const(m_downloadChapterList)) {
        VEXODownloadChapterDTO row;
        row.setChapterId(c.chapterId());
        row.setName(c.chapterName());
        row.setDownloadImageCount(c.imageCount());
        row.setDownloadImageSize(c.imageSize());
        row.setChapterIndex(c.chapterIndex());
        m_downloadChapterDTOList << row;
    }
    // Statuses must be known before sorting, because sortDownloadInfoByDownloadStatus filters by
    // them.
    getDownloadChapterInfo();
    // Finished mode keeps only the listed states and always sorts ascending. Unfinished mode keeps
    // every row, in the order m_isSortASC picks.
    if (m_isFinshDownloadMode)
        sortDownloadInfoByDownloadStatus();
    else
        sortDownloadInfoByChapterIndex();
    showHeaderTexts();
    refresh();
}

void VEXODownloadDetailView::getDownloadChapterInfo()
{
    // Recomputed on each pass: the flag is true when at least one row is paused, and showAllButton
    // picks its picture from it.
    m_isAllStart = false;
    // The loop stops at the shorter list, so a length mismatch leaves the extra rows untouched.
    for (qsizetype i = 0; i < m_downloadChapterDTOList.size() && i < m_downloadChapterList.size(); ++i) {
        const VEXODownloadChapterInfoDTO& record = m_downloadChapterList.at(i);
        VEXODownloadChapterDTO& row = m_downloadChapterDTOList[i];
        // The status comes from the engine, while the percent comes from the stored record.
        row.setDownloadStatus(m_dlm->getDownloadStatusWithDownloadChapter(record));
        row.setDownloadPercent(record.downloadPercent());
        if (row.downloadStatus() == VEXODownloadChapterStatusPaused)
            m_isAllStart = true;
    }
}

// Used for the first load in finished mode and for every progress step. Rows in any other state,
// such as not downloaded, are left out; in unfinished mode finished rows are dropped too.
void VEXODownloadDetailView::sortDownloadInfoByDownloadStatus()
{
    QList<VEXODownloadChapterDTO> rows;
    for (const VEXODownloadChapterDTO& row : std::as_const(m_downloadChapterDTOList)) {
        const int s = row.downloadStatus();
        if (s == VEXODownloadChapterStatusDownloading || s == VEXODownloadChapterStatusWaiting
            || s == VEXODownloadChapterStatusPaused
            || (m_isFinshDownloadMode && s == VEXODownloadChapterStatusFinished))
            rows << row;
    }
    // Always ascending here, whatever m_isSortASC says.
    m_sortDownloadChapterDTOList = VEXODownloadChapterDTO::sortedByChapterIndex(rows, true);
    // Totals are recomputed after every sort, so they follow the rows the table will show.
    setHeaderTotals();
}

void VEXODownloadDetailView::sortDownloadInfoByChapterIndex()
{
    m_sortDownloadChapterDTOList = VEXODownloadChapterDTO::sortedByChapterIndex(m_downloadChapterDTOList, m_isSortASC);
    setHeaderTotals();
}

void VEXODownloadDetailView::showHeaderTexts()
{
    // The cover is requested again only when its URL changed or no image has loaded yet, so
    // refilling for the same comic does not fetch it twice.
    if (m_comicCoverImage->imageUrl() != m_downloadComicDTO.coverUrl() || m_comicCoverImage->image().isNull())
        m_comicCoverImage->setImageUrl(m_downloadComicDTO.coverUrl(), QStringLiteral("dcoverdefault.png"));
    m_comicName->setText(m_downloadComicDTO.name());
    m_authorName->setText(m_downloadComicDTO.authorName());
    showTotals();
}

void VEXODownloadDetailView::showTotals()
{
    m_comicInfo->setText(VEXOCountText::downloadTotals(m_downloadComicDTO.downloadChapterCount(),
        m_downloadComicDTO.downloadPageCount(), m_downloadComicDTO.downloadPageSize()));
    // The face is fitted again because the totals text may be longer than before.
    fitOneLine(m_comicInfo);
}

void VEXODownloadDetailView::setHeaderTotals()
{
    // A chapter that finished leaves the unfinished list, a deleted one
    // leaves both: the totals are never those of chapters no longer shown.
    qint64 pages = 0;
    // Sums are taken in 64 bits and clamped. Two rows of 30 pages/1200 KB and 20 pages/800 KB give
    // 2 chapters, 50 pages, 2000 KB.
    qint64 size = 0;
    for (const VEXODownloadChapterDTO& row : std::as_const(m_sortDownloadChapterDTOList)) {
        pages += row.downloadImageCount();
        size += row.downloadImageSize();
    }
    m_downloadComicDTO.setDownloadChapterCount(int(m_sortDownloadChapterDTOList.size()));
    m_downloadComicDTO.setDownloadPageCount(VEXODownloadCounters::saturated(pages));
    m_downloadComicDTO.setDownloadPageSize(VEXODownloadCounters::saturated(size));
}

void VEXODownloadDetailView::tellChaptersChanged()
{
    // The delegate is told so the list screen can refresh its own copy of the comic.
    if (m_delegate)
        m_delegate->downloadDetailViewDidChangeChapters(this);
}

void VEXODownloadDetailView::refresh()
{
    // The edit button's pictures follow m_isEditMode, showing cancel while editing.
    showTotals();
    if (m_isEditMode) {
        m_editBtn->setBackgroundImageNamed(QStringLiteral("btncancel.png"));
        m_editBtn->setBackgroundImageNamed(QStringLiteral("btncancelpressed.png"), platform::ImageButton::State::Highlighted);
    } else {
        m_editBtn->setBackgroundImageNamed(QStringLiteral("btnedit.png"));
        m_editBtn->setBackgroundImageNamed(QStringLiteral("btneditpressed.png"), platform::ImageButton::State::Highlighted);
    }
    showAllButton();
    // The font size is computed before reloadData so every cell built during the reload gets the
    // same face.
    m_figureFontSize = VEXODownloadCell::figureFontSize(m_sortDownloadChapterDTOList);
    m_chapterListTableView->reloadData();
    // The shown rows are kept as the baseline that showProgress compares against next time.
    m_tableRows = m_sortDownloadChapterDTOList;
}

void VEXODownloadDetailView::showAllButton()
{
    // Any paused chapter selects the "comicinfo" picture; otherwise "comicinfo_notdown" is used.
    const QString picture = m_isAllStart ? QStringLiteral("comicinfo") : QStringLiteral("comicinfo_notdown");
    // The picture is only set again when it changes, so repeated progress steps do not redraw the
    // button.
    if (picture == m_allButtonPicture)
        return;
    m_allButtonPicture = picture;
    m_allChapterBeginDownloadBtn->setBackgroundImageNamed(picture);
}

void VEXODownloadDetailView::showProgress()
{
    // A chapter that came or moved changes the rows' places: the table is
    // built again. One that went (finished) takes its row with it, the
    // others keep theirs; only the rows whose figures moved are filled again.
    const auto changes = changedRows(m_tableRows, m_sortDownloadChapterDTOList,
        [](const VEXODownloadChapterDTO& row) { return row.chapterId(); });
    // An empty result means rows were added or moved, and the table is rebuilt in full.
    if (!changes) {
        refresh();
        return;
    }
    // The totals and the start-all button may change even when no row does, so both are refreshed
    // on every step.
    showTotals();
    showAllButton();
    // The baseline is updated before the table calls back into the data source.
    m_tableRows = m_sortDownloadChapterDTOList;
    if (!changes->removed.isEmpty())
        m_chapterListTableView->deleteRowsAtIndexPaths(changes->removed);
    if (!changes->changed.isEmpty())
        m_chapterListTableView->reloadRowsAtIndexPaths(changes->changed);
}

// Layout -----------------------------------------------------------------------

void VEXODownloadDetailView::downloadDetailToOrientation(int orientation)
{
    // The orientation is stored first, because both the layout and the cells built during refresh
    // read it.
    m_downloadDetailToOrientation = orientation;
    layoutForOrientation();
    refresh();
    // Without a root view only the panel itself is relaid out.
    VEXORootScreen* root = VEXORootScreen::rootViewController();
    QWidget* rootView = root ? root->view() : nullptr;
    if (!rootView)
        return;
    const bool portrait = platform::isPortrait(orientation);
    if (QWidget* page = platform::viewWithTag(rootView, VEXOViewTag::kComicPage)) {
        // The page keeps its current y; only its x, width and height follow the orientation.
        page->setGeometry(portrait ? QRect(293, page->y(), 475, 1024) : QRect(363, page->y(), 661, 768));
        if (auto* control = dynamic_cast<VEXOComicHomePageControl*>(page))
            control->comicHomePageToOrientation(orientation);
    }
    // The mask is resized to cover the whole root view in the new orientation.
    if (QWidget* mask = platform::viewWithTag(rootView, VEXOViewTag::kDownloadDetailMask))
        mask->setGeometry(portrait ? QRect(0, 0, 768, 1024) : QRect(0, 0, 1024, 768));
}

void VEXODownloadDetailView::layoutForOrientation()
{
    const bool portrait = platform::isPortrait(m_downloadDetailToOrientation);
    // Everything below is placed from the panel's current width. The cover block has fixed
    // positions; only the bands and table stretch.
    const qreal w = width();
    m_background->setGeometry(rect());
    const qreal bandLeft = portrait ? 24 : 33;
    m_topBand->setGeometry(QRectF(bandLeft, 0, w - bandLeft, 28).toRect());
    const QRectF frame(46, 29.5, 142.4, 177.65);
    m_coverFrame->setGeometry(frame.toRect());
    const QRectF cover(59, 43, 116.4, 150.65);
    m_comicCoverImage->setGeometry(cover.toRect());

    const qreal x = cover.right() + 25;
    // With the cover's right edge at 175.4, x is 200.4. For a width of 657 the room is 657 - 200.4
    // - 10 = 446.6, so the text column is capped at 200.
    const qreal textWidth = qMin<qreal>(200, w - x - 10);
    m_comicName->setGeometry(QRectF(x, cover.top(), textWidth, 25).toRect());
    const QRectF caption(x, cover.top() + 33, 40, 20);
    m_authorCaption->setGeometry(caption.toRect());
    // The author name takes the rest of the column after the 40-wide caption: 160 when the column
    // is 200.
    m_authorName->setGeometry(QRectF(caption.right(), caption.top(), textWidth - caption.width(), 20).toRect());
    const QRectF totals(x, caption.bottom() + 8, textWidth, 20);
    m_comicInfo->setGeometry(totals.toRect());
    // The face is fitted again here because the label's width may have changed with the layout.
    fitOneLine(m_comicInfo);
    const QRectF viewComic(x, totals.bottom() + 24, 94, 32);
    m_viewComicBtn->setGeometry(viewComic.toRect());
    m_editBtn->setGeometry(QRectF(viewComic.right() + 12, viewComic.top(), 73, 32).toRect());

    // The band starts 15 below the cover frame's bottom, at 29.5 + 177.65 + 15 = 222.15.
    const QRectF band(53, frame.bottom() + 15, w - 79, 35);
    m_chapterBand->setGeometry(band.toRect());
    // The sort button sits 35 in from the band's right edge and is centred vertically: 222.15 +
    // (35 - 22) / 2.
    const QRectF bandButton(band.right() - 35, band.top() + (band.height() - 22) / 2, 25, 22);
    m_sortBtn->setGeometry(bandButton.toRect());
    // The start-all button's picture carries its words: it is drawn at its
    // own size at the band's right end, not squeezed into the sort
    // button's place.
    const QSizeF picture = m_allChapterBeginDownloadBtn->backgroundImage(platform::ImageButton::State::Normal)
                               .deviceIndependentSize();
    // The button's size is taken from its normal picture, so the picture must be set before layout
    // for the button to get a real size.
    m_allChapterBeginDownloadBtn->setGeometry(QRectF(band.right() - 10 - picture.width(),
        band.top() + (band.height() - picture.height()) / 2, picture.width(), picture.height())
                                                  .toRect());
    // The table fills the space from the band down. A panel shorter than the band gets a table of
    // height 0, never a negative one.
    m_chapterListTableView->setGeometry(
        QRectF(band.left(), band.bottom(), band.width(), qMax<qreal>(0, height() - band.bottom())).toRect());
}

// Rows -------------------------------------------------------------------------

int VEXODownloadDetailView::numberOfRowsInSection(platform::TableView*, int)
{
    // The table shows the sorted and filtered list, not every chapter record.
    return int(m_sortDownloadChapterDTOList.size());
}

platform::TableViewCell* VEXODownloadDetailView::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("detailCell");
    auto* cell = static_cast<VEXODownloadCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        // The delegate and background are set only when a cell is created. A reused cell keeps
        // them.
        cell = new VEXODownloadCell(identifier);
        cell->setBackgroundColor(Qt::transparent);
        cell->setDelegate(this);
    }
    // Set only when it changes: the cell draws itself again when told.
    const auto style = m_isFinshDownloadMode ? platform::TableViewCell::SelectionStyle::Gray
                                             : platform::TableViewCell::SelectionStyle::None;
    // The selection style is gray only in finished mode, the one mode where a tap opens the
    // reader.
    if (cell->selectionStyle() != style)
        cell->setSelectionStyle(style);
    // Every per-panel setting is pushed on each fill because a reused cell may carry values from
    // another row or mode.
    cell->setDownloadDetailCellOrientation(m_downloadDetailToOrientation);
    if (indexPath.row >= 0 && indexPath.row < m_sortDownloadChapterDTOList.size())
        cell->setDownloadChapterDTO(m_sortDownloadChapterDTOList.at(indexPath.row));
    cell->setIsDeleteChapterItem(m_isEditMode);
    cell->setFigureFontSize(m_figureFontSize);
    // The cell is sized before updateChapterData, since its layout reads its width and height.
    cell->resize(tableView->width(), kRowHeight);
    cell->updateChapterData();
    return cell;
}

void VEXODownloadDetailView::didSelectRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    // Taps in unfinished mode do nothing; a row is opened only in finished mode.
    if (!m_isFinshDownloadMode)
        return;
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= 0 && indexPath.row < m_sortDownloadChapterDTOList.size())
        openReader(m_sortDownloadChapterDTOList.at(indexPath.row));
}

int VEXODownloadDetailView::indexOfChapter(const QString& chapterId) const
{
    // Searches the unsorted record list, not the table's order, and returns the first match, or -1
    // when none is found.
    for (qsizetype i = 0; i < m_downloadChapterList.size(); ++i) {
        if (m_downloadChapterList.at(i).chapterId() == chapterId)
            return int(i);
    }
    return -1;
}

// Appearing and leaving --------------------------------------------------------

void VEXODownloadDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show slides in; later shows leave the geometry as it is.
    if (m_appeared)
        return;
    m_appeared = true;
    // Slides in from the right.
    const QRect target = geometry();
    // The panel starts one full width to the right of its place and moves back there over 0.3
    // seconds.
    move(target.x() + target.width(), target.y());
    platform::animate(this, 0.3, platform::Curve::EaseInOut,
        [this, target](platform::Animator& a) { a.geometry(this, target); });
}

void VEXODownloadDetailView::swipeOut()
{
    // Guards against a second swipe starting another animation while the first is still running.
    if (m_leaving)
        return;
    m_leaving = true;
    platform::animate(
        this, 0.35, platform::Curve::Linear,
        [this](platform::Animator& a) { a.geometry(this, QRect(1024, 0, 657, 748)); },
        [this](bool) {
            // The delegate removes the panel only after the slide-out animation has finished.
            if (m_delegate)
                m_delegate->removeDownloadDetailView(this);
        });
}

// Progress -----------------------------------------------------------------------

void VEXODownloadDetailView::observeProgress(bool on)
{
    // Calling again with the same value does nothing, so observers are never added twice.
    if (on == m_observing)
        return;
    m_observing = on;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    if (!on) {
        center.removeObserver(this);
        m_pendingChapterIds.clear();
        return;
    }
    // All three names go to the same handler, registered with m_dlm as the sender.
    for (const QString& name : { kDetailUpdate, kDetailFinish, kDetailFail }) {
        center.addObserver(
            this, name, [this](const platform::Notification& n) { downloadUpdate(n.userInfo); }, m_dlm);
    }
}

void VEXODownloadDetailView::downloadUpdate(const QVariantMap& userInfo)
{
    // Notifications about other comics are ignored.
    if (userInfo.value(kUpdateComicId).toString() != m_downloadComicInfoDTO.comicId())
        return;
    // Ids are kept in a set, so several notifications for one chapter cause a single reread.
    m_pendingChapterIds.insert(userInfo.value(kUpdateChapterId).toString());
    m_throttle->request();
}

void VEXODownloadDetailView::applyProgress()
{
    // Nothing to do when no id arrived since the last step, for example after observing was
    // switched off.
    if (m_pendingChapterIds.isEmpty())
        return;
    ++m_progressReloadCount;
    // The pending set is taken and emptied in one step, so ids that arrive during this step wait
    // for the next one.
    const QSet<QString> ids = std::exchange(m_pendingChapterIds, {});
    for (const QString& id : ids) {
        // An id the store no longer has is skipped, and its record stays as it was.
        const std::optional<VEXODownloadChapterInfoDTO> row = m_dbM->getDownloadChapterWithChapterId(id);
        if (!row)
            continue;
        for (VEXODownloadChapterInfoDTO& record : m_downloadChapterList) {
            if (record.chapterId() == id)
                record = *row;
        }
    }
    // Statuses are refreshed first, then the rows are filtered and sorted by them, then compared
    // with the table.
    getDownloadChapterInfo();
    sortDownloadInfoByDownloadStatus();
    showProgress();
}
