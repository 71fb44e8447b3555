/*
 * Shows a comic page's chapter list: a 35-point header strip with a title, the download-all button
 * and the sort button, above a table of VEXOChapterCell rows. The rows come from the owning
 * VEXOComicHomePageView, sorted by chapter index in m_ascending order into m_chapterArray, which
 * the table's data source methods read. updateDate rebuilds the whole list and updateChangedRows
 * reloads only rows that differ. Cell buttons and row taps come back through the read, download
 * and suspend methods, which forward to the page; download-all checks free disk space and asks
 * first, the answer arriving in alertView.
 */
#include "comic/VEXOChapterView.h"

#include "comic/VEXOChapterCell.h"
#include "comic/VEXOComicHomePageView.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXOUtility.h"
#include "platform/DiskSpace.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ViewTag.h"

#include <algorithm>

namespace {

const QString kReuseIdentifier = QStringLiteral("chapter");

bool isPortrait(int orientation)
{
    return orientation == 1 || orientation == 2;
}

} // namespace

VEXOChapterView::VEXOChapterView(VEXOComicHomePageView* page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
{
    setAttribute(Qt::WA_TranslucentBackground);

    // This view is the table's data source and delegate; the destructor clears both so the table
    // keeps no pointer to a destroyed view.
    m_chapterViewTable = new platform::TableView(this);
    m_chapterViewTable->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_chapterViewTable->setRowHeight(kRowHeight);
    m_chapterViewTable->setDataSource(this);
    m_chapterViewTable->setDelegate(this);

    m_headerImage = new platform::ImageView(this);
    m_headerImage->setImageNamed(QStringLiteral("chapterupbackground"));
    platform::setTag(m_headerImage, kHeaderImageTag);

    m_allDownOrAllCancelButton = new platform::ImageButton(this);
    // Starts as "comicinfo", which downLoadAllBook takes as the start-all mode until updateDate
    // sees nothing left to start.
    setAllButtonImage(QStringLiteral("comicinfo"));
    connect(m_allDownOrAllCancelButton, &QAbstractButton::clicked, this, &VEXOChapterView::downLoadAllBook);

    m_sortButton = new platform::ImageButton(this);
    m_sortButton->setBackgroundImageNamed(QStringLiteral("comichomepagesort"));
    platform::setTag(m_sortButton, kSortButtonTag);
    connect(m_sortButton, &QAbstractButton::clicked, this, &VEXOChapterView::chapterSortUp);

    m_titleLabel = VEXOGetLabel::getNomalLabel_18();
    m_titleLabel->setParent(this);
    m_titleLabel->setText(QStringLiteral("作品章节"));
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    platform::setTag(m_titleLabel, kTitleTag);
}

VEXOChapterView::~VEXOChapterView()
{
    m_chapterViewTable->setDataSource(nullptr);
    m_chapterViewTable->setDelegate(nullptr);
}

// A new orientation lays out the header again and reloads every row, since each cell's widths and
// positions depend on it.
void VEXOChapterView::chapterViewToOrientation(int orientation)
{
    m_chapterOrientation = orientation;
    layoutHeader();
    updateDate();
}

void VEXOChapterView::layoutHeader()
{
    const int w = width();
    const bool portrait = isPortrait(m_chapterOrientation);
    m_headerImage->setGeometry(0, 0, w, 35);
    // Portrait 768 wide gives 768 × 0.8 − 27.5 = 586.9; landscape 1024 wide gives 819.2 + 12 =
    // 831.2.
    const qreal allX = portrait ? w * 4.0 / 5.0 - 27.5 : w * 4.0 / 5.0 + 12;
    // The download-all picture carries its words: it is drawn at its own
    // size, ending where its 45-point place ends (beside the sort button),
    // instead of squeezed into that place.
    const QSizeF picture = m_allDownOrAllCancelButton->backgroundImage(platform::ImageButton::State::Normal)
                               .deviceIndependentSize();
    // A 60-point picture at 586.9 starts at 586.9 + 45 − 60 = 571.9 and ends at 631.9, and the
    // sort button then starts at 587 + 48 = 635. With no picture the button takes the 45 by 35
    // place.
    const qreal allWidth = qMax<qreal>(45, picture.width());
    const qreal allHeight = picture.isEmpty() ? 35 : qMin<qreal>(35, picture.height());
    m_allDownOrAllCancelButton->setGeometry(
        QRectF(allX + 45 - allWidth, (35 - allHeight) / 2, allWidth, allHeight).toRect());
    m_sortButton->setGeometry(qRound(allX) + 45 + 3, 0, portrait ? 45 : 57, 35);
    m_titleLabel->setGeometry(13, 0, 100, 35);
    m_chapterViewTable->setGeometry(0, 35, w, qMax(0, height() - 35));
}

void VEXOChapterView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutHeader();
}

// Reads the kind and rows afresh from the page on each call; with no page the list is empty and
// the kind 0.
void VEXOChapterView::sortChapter()
{
    m_chapterViewTable->setGeometry(0, 35, width(), qMax(0, height() - 35));
    m_is_vip = m_page ? m_page->comicKind() : 0;
    m_chapterArray = VEXODownloadChapterDTO::sortedByChapterIndex(
        m_page ? m_page->chapterListDTOArray() : QList<VEXODownloadChapterDTO>(), m_ascending);
}

// The button greys out ("comicinfo_notdown") when the page has no rows for download-all, then
// every row is reloaded.
void VEXOChapterView::updateDate()
{
    sortChapter();
    const bool somethingToStart = m_page && !m_page->rowsForDownloadAll().isEmpty();
    setAllButtonImage(somethingToStart ? QStringLiteral("comicinfo") : QStringLiteral("comicinfo_notdown"));
    m_chapterViewTable->reloadData();
}

// Example: 20 rows before and after, same kind, only row 3 differing by the DTO's ==, so only row
// 3 is reloaded. The button image is set only when it actually changes.
void VEXOChapterView::updateChangedRows()
{
    if (!m_page)
        return;
    // The page's rows in the list's order; a row the same as before is not
    // set up again. Another number of rows or another comic kind (every
    // badge) is a whole redraw.
    QList<VEXODownloadChapterDTO> rows
        = VEXODownloadChapterDTO::sortedByChapterIndex(m_page->chapterListDTOArray(), m_ascending);
    if (rows.size() != m_chapterArray.size() || m_page->comicKind() != m_is_vip) {
        updateDate();
        return;
    }
    QList<platform::IndexPath> paths;
    for (int i = 0; i < rows.size(); ++i) {
        if (!(rows.at(i) == m_chapterArray.at(i)))
            paths.append(platform::IndexPath(0, i));
    }
    m_chapterArray = std::move(rows);
    const bool somethingToStart = !m_page->rowsForDownloadAll().isEmpty();
    const QString allImage = somethingToStart ? QStringLiteral("comicinfo") : QStringLiteral("comicinfo_notdown");
    if (allImage != m_allButtonImage)
        setAllButtonImage(allImage);
    if (!paths.isEmpty())
        m_chapterViewTable->reloadRowsAtIndexPaths(paths);
}

void VEXOChapterView::setAllButtonImage(const QString& name)
{
    m_allButtonImage = name;
    m_allDownOrAllCancelButton->setBackgroundImageNamed(name);
}

// Adds the sizes of rows still at or below 99 percent, so finished rows do not count; the sum is
// in kilobytes, as sizeQuestion divides by 1024 to get megabytes.
qint64 VEXOChapterView::getAllDownloadImageSize() const
{
    qint64 kilobytes = 0;
    if (!m_page)
        return 0;
    for (const VEXODownloadChapterDTO& row : m_page->rowsForDownloadAll()) {
        if (row.downloadPercent() <= 99)
            kilobytes += row.downloadImageSize();
    }
    return kilobytes;
}

QString VEXOChapterView::spaceShortage(qint64 kilobytes, qint64 freeBytes)
{
    // Kilobytes divided by 1024 and free bytes divided by 1048576 both give megabytes; a negative
    // free size is shown as 0.
    return QStringLiteral("存储空间不足：您选择的漫画%1，剩余空间只有%2，放不下。请清理出空间后再下载。")
        .arg(sizeText(double(kilobytes) / 1024.0), sizeText(double(std::max<qint64>(freeBytes, 0)) / 1048576.0));
}

// Above 1024 MB the size is shown in GB: 1536 gives "1.50GB", while exactly 1024 stays
// "1024.00MB".
QString VEXOChapterView::sizeText(double megabytes)
{
    if (megabytes > 1024)
        return QStringLiteral("%1GB").arg(megabytes / 1024.0, 0, 'f', 2);
    return QStringLiteral("%1MB").arg(megabytes, 0, 'f', 2);
}

// Same threshold and two decimals as sizeText, placed inside the confirmation question.
QString VEXOChapterView::sizeQuestion(qint64 kilobytes)
{
    const double megabytes = double(kilobytes) / 1024.0;
    if (megabytes > 1024) {
        return QStringLiteral("您选择的漫画%1GB,可能需要长时间下载，并占有大量空间。您确定要下载吗？")
            .arg(megabytes / 1024.0, 0, 'f', 2);
    }
    return QStringLiteral("您选择的漫画%1MB,可能需要长时间下载，并占有大量空间。您确定要下载吗？")
        .arg(megabytes, 0, 'f', 2);
}

// Two modes, chosen by the button's current image: "comicinfo" asks before starting everything;
// any other image tries to pause everything.
void VEXOChapterView::downLoadAllBook()
{
    if (!m_page)
        return;
    if (m_allButtonImage == QLatin1String("comicinfo")) {
        const qint64 kilobytes = getAllDownloadImageSize();
        // What is announced must fit, with the room the app keeps for its
        // records; otherwise the reader is told so instead of asked.
        const qint64 freeBytes = platform::DiskSpace::bytesAvailable(VEXOUtility::comicBookDirectory());
        // The check runs only when the free size is not negative. Example: 512000 KB is 524288000
        // bytes, and that plus reserveBytes must not exceed the free bytes, or the shortage
        // message is shown and nothing starts.
        if (freeBytes >= 0 && kilobytes * 1024 + platform::DiskSpace::reserveBytes > freeBytes) {
            VEXOUtility::requestAtlerMessage(spaceShortage(kilobytes, freeBytes), QStringLiteral("温馨提醒"), nullptr);
            return;
        }
        // The chapters it leaves out are named before the reader agrees:
        // they stay undownloaded while the button goes grey.
        QString question = sizeQuestion(kilobytes);
        if (const QString leftOut = m_page->downloadAllLeftOutText(); !leftOut.isEmpty())
            question += QStringLiteral("\n（另有%1，不在这次下载之内）").arg(leftOut);
        // This view is the alert's delegate; the reader's answer comes back through alertView, not
        // here.
        VEXOUtility::requestAlertMessage(question, QString(), 0, QStringLiteral("确定"), QStringLiteral("取消"), this);
        return;
    }
    // When the page reports a pause, nothing more is done.
    if (m_page->allComicSuspendDownload())
        return;
    // Nothing to pause and nothing more to start: the reader hears why the
    // chapters still missing do not come.
    if (const QString leftOut = m_page->downloadAllLeftOutText(); !leftOut.isEmpty())
        VEXOUtility::requestAtlerMessage(
            QStringLiteral("没有可以全部下载的章节了：%1。").arg(leftOut), QStringLiteral("温馨提醒"), nullptr);
}

// Only button index 0 starts the downloads; any other answer does nothing.
void VEXOChapterView::alertView(platform::AlertView* alertView, int buttonIndex)
{
    Q_UNUSED(alertView);
    if (buttonIndex == 0 && m_page)
        m_page->allComicBeginDownload();
}

void VEXOChapterView::chapterSortUp()
{
    // Flips the order and reloads everything, since every row index can move.
    m_ascending = !m_ascending;
    m_sortButton->setBackgroundImageNamed(
        m_ascending ? QStringLiteral("comichomepagesort.png") : QStringLiteral("comichomepagesort_up.png"));
    sortChapter();
    m_chapterViewTable->reloadData();
}

void VEXOChapterView::readCurrentChapter(const VEXODownloadChapterDTO& row)
{
    if (m_page)
        m_page->readCurrentChapter(row);
}

void VEXOChapterView::downLoadCurrentCapter(const VEXODownloadChapterDTO& row)
{
    if (m_page)
        m_page->downloadChapter(row);
}

void VEXOChapterView::suspendDownloadCurrentChapter(const VEXODownloadChapterDTO& row)
{
    if (m_page)
        m_page->suspendDownloadChapter(row);
}

int VEXOChapterView::numberOfRowsInSection(platform::TableView* tableView, int section)
{
    Q_UNUSED(tableView);
    Q_UNUSED(section);
    return int(m_chapterArray.size());
}

// Only a newly made cell gets setChapterView; a reused cell keeps the view it was given.
// m_rowsSetUpCount grows on every call, reused or not.
platform::TableViewCell* VEXOChapterView::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    auto* cell = static_cast<VEXOChapterCell*>(tableView->dequeueReusableCell(kReuseIdentifier));
    if (!cell) {
        cell = new VEXOChapterCell(kReuseIdentifier);
        cell->setChapterView(this);
    }
    ++m_rowsSetUpCount;
    // A row outside the list keeps whatever row the cell showed before.
    if (indexPath.row >= 0 && indexPath.row < m_chapterArray.size())
        cell->setRow(m_chapterArray.at(indexPath.row), m_is_vip, m_chapterOrientation);
    return cell;
}

qreal VEXOChapterView::heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath)
{
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    return kRowHeight;
}

void VEXOChapterView::didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath)
{
    // Deselects with animation, then copies the row before handing it to the page.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_chapterArray.size())
        return;
    const VEXODownloadChapterDTO row = m_chapterArray.at(indexPath.row);
    readCurrentChapter(row);
}
