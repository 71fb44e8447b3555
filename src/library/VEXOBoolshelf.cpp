/*
 * Shows the shelf list. It keeps a copy of the shelf manager's entries as row records and orders
 * it by update (one section) or by first letter (letter sections), as m_bookTaxis says. It also
 * serves the table as both its data source and its delegate. updateSort is the usual refresh: it
 * reloads the copy from the manager, refreshes the header count and sorts again. Taps open a
 * comic's page after a network check, and deletes go through VEXOBookshelfRemoval with a per-comic
 * guard against repeats.
 */
#include "library/VEXOBoolshelf.h"

#include "common/VEXOBookshelfRemoval.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "common/VEXOViewTags.h"
#include "common/VEXOGetLabel.h"
#include "library/VEXOBookshelfEmptyCell.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOPersistenceManager.h"
#include "state/VEXOSystemConfig.h"

namespace {

const QColor kListBackground(245, 245, 245);
// Separate reuse identifiers keep the two cell kinds apart, so cellForRowAtIndexPath can
// static_cast a cell dequeued under kShelfCell.
const QString kShelfCell = QStringLiteral("bookshelf");
const QString kEmptyCell = QStringLiteral("Default");

} // namespace

VEXOBoolshelf::VEXOBoolshelf(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , m_bookShelfManager(VEXOAppGlobalData::shareAppGlobalData().bookShelfManager())
{
    setGeometry(frame);
    platform::setBackgroundColor(this, kListBackground);

    m_bookshelfTableView = new platform::TableView(this);
    // The table starts 30 pixels down, leaving room for the header strip that initHeadView later
    // puts at the top.
    m_bookshelfTableView->setGeometry(0, 30, width(), height() - 30);
    platform::setBackgroundColor(m_bookshelfTableView, Qt::white);
    m_bookshelfTableView->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_bookshelfTableView->setDataSource(this);
    m_bookshelfTableView->setDelegate(this);
    m_bookshelfA_ZArray = VEXOBookshelfOrder::sectionLetters();
}

VEXOBoolshelf::~VEXOBoolshelf()
{
    // The table may ask for rows while it goes; it goes first.
    delete m_bookshelfTableView;
    m_bookshelfTableView = nullptr;
}

void VEXOBoolshelf::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_drawn makes the first-show setup run only once; the order matters, because the header
    // count reads the copy loaded just before.
    if (m_drawn)
        return;
    m_drawn = true;
    loadCopy();
    m_bookTaxis = 0;
    sortByUpdate();
    initHeadView();
}

void VEXOBoolshelf::loadCopy()
{
    m_bookshelfArray = VEXOBookshelfOrder::rowsOf(m_bookShelfManager.getAllBookshelf());
}

QString VEXOBoolshelf::headerText(int count, int capacity)
{
    // The remainder never goes below zero: 12 comics with room for 10 read as 12 kept and 0 left.
    return QStringLiteral("已收藏%1本,还可以收藏%2本").arg(count).arg(qMax(0, capacity - count));
}

void VEXOBoolshelf::initHeadView()
{
    // The header is built only once; later calls only refresh its count text.
    if (!m_headerView) {
        m_headerView = new QWidget(this);
        platform::setTag(m_headerView, kHeaderTag);
        platform::setBackgroundColor(m_headerView, kListBackground);
        m_headerLabel = VEXOGetLabel::getNomalLabel_15();
        m_headerLabel->setParent(m_headerView);
        platform::setTag(m_headerLabel, kHeaderLabelTag);
        m_headerLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_headerLabel->setTextColor(QColor(115, 115, 115));
        m_synchronousBtn = new platform::ImageButton(m_headerView);
        m_synchronousBtn->setImageNamed(QStringLiteral("bookshelfsyn.png"));
        m_synchronousBtn->setImageNamed(QStringLiteral("bookshelfsynpressed.png"),
            platform::ImageButton::State::Highlighted);
        connect(m_synchronousBtn, &QAbstractButton::clicked, this, &VEXOBoolshelf::bookshelfCogradient);
        layoutHeadView();
        m_headerView->show();
        // The one automatic sync: when the shelf tab is first shown.
        if (VEXOUtility::isExistenceNetwork() && VEXOAppGlobalData::shareAppGlobalData().user().isLogin())
            sendSync();
    }
    m_headerLabel->setText(headerText(int(m_bookshelfArray.size()), VEXOSystemConfig::getMaxBookshelfCapacity()));
}

void VEXOBoolshelf::layoutHeadView()
{
    if (!m_headerView)
        return;
    const int w = width();
    m_headerView->setGeometry(0, 0, w, 30);
    // The label takes the left half less the 10-pixel inset, and the sync button sits 50 from the
    // right end; e.g. w 768 gives a 379-wide label and the button at x 718.
    m_headerLabel->setGeometry(10, 0, (w - 10) / 2, 30);
    m_synchronousBtn->setGeometry(w - 50, 2, 30, 26);
}

void VEXOBoolshelf::updateSort()
{
    // Reloading from the manager first makes changes made elsewhere show; m_bookTaxis 1 picks the
    // letter order, and any other value picks the update order.
    loadCopy();
    initHeadView();
    if (m_bookTaxis == 1)
        sortByFirstLetter();
    else
        sortByUpdate();
}

void VEXOBoolshelf::sortByUpdate()
{
    // Only the list of the current order is rebuilt; the other keeps its old contents, which
    // recordAt does not read while this order holds.
    m_updateTimeBookshelfList = VEXOBookshelfOrder::byUpdate(m_bookshelfArray);
    m_bookshelfTableView->reloadData();
}

void VEXOBoolshelf::sortByFirstLetter()
{
    m_bookshelfNameFirstLetterList = VEXOBookshelfOrder::byFirstLetter(m_bookshelfArray);
    // m_sectionNames keeps one name per section, in the same order, for the section headers.
    m_sectionNames.clear();
    for (const VEXOBookshelfOrder::Section& section : std::as_const(m_bookshelfNameFirstLetterList))
        m_sectionNames.append(section.letter);
    m_bookshelfTableView->reloadData();
}

void VEXOBoolshelf::bookshelfToOrientation(int orientation)
{
    m_bookshelfToOrientation = orientation;
    m_bookshelfTableView->setGeometry(0, 30, width(), height() - 30);
    // The header follows the list's width, so the sync button stays at the
    // right end in both orientations.
    layoutHeadView();
    updateSort();
    // An open comic page found by tag on the root view gets the new orientation's frame but keeps
    // its current top, so a page that is slid in or out stays where it is.
    VEXORootScreen* root = VEXORootScreen::rootViewController();
    QWidget* page = root ? platform::viewWithTag(root->view(), VEXOViewTag::kComicPage) : nullptr;
    if (auto* control = dynamic_cast<VEXOComicHomePageControl*>(page)) {
        QRect frame = VEXOScreenMakers::comicHomePageFrame(orientation);
        frame.moveTop(page->y());
        page->setGeometry(frame);
        control->comicHomePageToOrientation(orientation);
    }
}

// Table ---------------------------------------------------------------------

std::optional<VEXOBookShelfDTO> VEXOBoolshelf::recordAt(const platform::IndexPath& indexPath) const
{
    // No record means the empty-shelf row: an empty shelf, an invalid path, or a path past the
    // current order's lists. In update order only section 0 holds records.
    if (m_bookshelfArray.isEmpty() || !indexPath.isValid())
        return std::nullopt;
    if (m_bookTaxis == 1) {
        if (indexPath.section >= m_bookshelfNameFirstLetterList.size())
            return std::nullopt;
        const QList<VEXOBookShelfDTO>& rows = m_bookshelfNameFirstLetterList.at(indexPath.section).rows;
        if (indexPath.row >= rows.size())
            return std::nullopt;
        return rows.at(indexPath.row);
    }
    if (indexPath.section != 0 || indexPath.row >= m_updateTimeBookshelfList.size())
        return std::nullopt;
    return m_updateTimeBookshelfList.at(indexPath.row);
}

int VEXOBoolshelf::numberOfSectionsInTableView(platform::TableView*)
{
    // An empty letter list still yields one section, so the empty row has a place.
    if (m_bookTaxis == 1 && !m_bookshelfNameFirstLetterList.isEmpty())
        return int(m_bookshelfNameFirstLetterList.size());
    return 1;
}

int VEXOBoolshelf::numberOfRowsInSection(platform::TableView*, int section)
{
    if (m_bookTaxis == 1) {
        if (section < m_bookshelfNameFirstLetterList.size())
            return int(m_bookshelfNameFirstLetterList.at(section).rows.size());
        // Past the letter sections, as with an empty shelf (section 0 of none), there is one row,
        // which recordAt turns into the empty cell.
        return 1;
    }
    // At least one row, so an empty shelf shows the empty cell.
    return qMax(1, int(m_updateTimeBookshelfList.size()));
}

QString VEXOBoolshelf::titleForHeaderInSection(platform::TableView*, int section)
{
    // value gives an empty string for a section past the end of m_sectionNames.
    if (m_bookTaxis == 1 && !m_bookshelfArray.isEmpty())
        return m_sectionNames.value(section);
    return {};
}

qreal VEXOBoolshelf::heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath&)
{
    if (m_bookshelfArray.isEmpty())
        return VEXOBookshelfEmptyCell::kHeight;
    // Letter rows are 40 high and update rows 156; an empty shelf gives every row the empty cell's
    // height.
    return m_bookTaxis == 1 ? 40 : 156;
}

platform::TableViewCell* VEXOBoolshelf::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    const std::optional<VEXOBookShelfDTO> record = recordAt(indexPath);
    if (!record) {
        platform::TableViewCell* cell = tableView->dequeueReusableCell(kEmptyCell);
        if (!cell) {
            cell = new VEXOBookshelfEmptyCell(kEmptyCell, QStringLiteral("您还没有收藏本地漫画！"),
                QStringLiteral("看到喜欢的漫画就可以加入书架哦。"));
        }
        return cell;
    }
    // Every cell, new or reused, is set again below (delegate, edit flag, order, record), since a
    // cell may come back from another row.
    auto* cell = static_cast<VEXOMyBookshelfCell*>(tableView->dequeueReusableCell(kShelfCell));
    if (!cell) {
        cell = new VEXOMyBookshelfCell(kShelfCell);
        cell->resize(width(), 155);
        cell->setBackgroundColor(Qt::transparent);
    }
    cell->setDelegate(this);
    cell->setIsEdit(m_isEdit);
    cell->setBookshelfCellTaxis(m_bookTaxis == 1 ? 1 : 0);
    cell->layoutBookShelfCell(*record);
    cell->setBookshelf(*record);
    // Boards show only in update order, one per row by row % 3; e.g. row 4 gives 1 and shows
    // spaceImageView2.
    const bool boards = m_bookTaxis != 1;
    const int board = indexPath.row % 3;
    cell->spaceImageView()->setVisible(boards && board == 0);
    cell->spaceImageView2()->setVisible(boards && board == 1);
    cell->spaceImageView1()->setVisible(boards && board == 2);
    return cell;
}

void VEXOBoolshelf::didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath)
{
    const std::optional<VEXOBookShelfDTO> record = recordAt(indexPath);
    if (!record)
        return; // the empty-shelf row
    tableView->deselectRowAtIndexPath(indexPath, true);
    // A comic whose id cannot name it (read empty from a reply) opens nothing.
    if (!VEXOPersistenceManager::isValidPathId(record->comicId()))
        return;
    // The network answer arrives later; the lambda holds its own copy of the comic id, so it does
    // not rely on the record after this call returns.
    VEXOUtility::askNetworkForRequest(this, [this, comicId = record->comicId()](bool reachable) {
        if (!reachable) {
            VEXOUtility::requestAtlerMessage(QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"),
                QStringLiteral("温馨提醒"), nullptr);
            return;
        }
        // An open page is reused; a new one slides in and the opener has
        // the root screen slide the dock aside for it (what boolShelfInView
        // would ask for a second time).
        VEXOScreenMakers::openComicHomePage(comicId, this);
    });
}

void VEXOBoolshelf::removeComicHomePage(QWidget* comicHomePage)
{
    if (comicHomePage) {
        // The page's delegate is cleared before deleteLater, since the page lives on until the
        // event loop deletes it and could still call back.
        if (auto* control = dynamic_cast<VEXOComicHomePageControl*>(comicHomePage))
            control->setDelegate(nullptr);
        comicHomePage->hide();
        comicHomePage->deleteLater();
    }
    if (m_delegate)
        m_delegate->boolShelfOutView();
    // The list is sorted again on return, so it shows the manager's entries as they are now.
    updateSort();
}

// Deleting ------------------------------------------------------------------

void VEXOBoolshelf::loginJump()
{
    // The user's two jump fields are set, and their save is left for later, before the root screen
    // switches to view 109.
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    global.user().setUserViewJumpType(1);
    global.user().setUserViewJumpIsTopupType(2);
    global.saveUserLater();
    if (VEXORootScreen* root = VEXORootScreen::rootViewController())
        root->btnSwitchView(109);
}

void VEXOBoolshelf::deleteABookshelf(const VEXOBookShelfDTO& record)
{
    // A user who is not logged in is sent to log in, and nothing is removed.
    if (!VEXOAppGlobalData::shareAppGlobalData().user().isLogin()) {
        loginJump();
        return;
    }
    const std::optional<VEXOBookShelf> entry = m_bookShelfManager.getBookshelfWithComicId(record.comicId());
    // An entry the manager no longer has only needs its row dropped.
    if (!entry) {
        dropShelfRow(record.comicId());
        return;
    }
    // A second tap while its record is being kept: the comic goes once.
    if (m_deletesBeingKept.contains(record.comicId()))
        return;
    m_deletesBeingKept.insert(record.comicId());
    showDeleteOverlay();
    const QString userId = VEXOAppGlobalData::shareAppGlobalData().user().userId();
    VEXOBookshelfRemoval::remove(m_bookShelfManager, *entry, userId, this,
        [this, entry](VEXOBookshelfRemoval::Outcome outcome) {
            // The guard is lifted first, whatever the outcome, so a later delete of the same comic
            // can run.
            m_deletesBeingKept.remove(entry->comicId());
            using Outcome = VEXOBookshelfRemoval::Outcome;
            if (outcome == Outcome::NotRemoved) {
                hideDeleteOverlayWhenDone();
                VEXOBookshelfRemoval::tellNotRemoved(this);
                return;
            }
            if (outcome == Outcome::Gone) {
                hideDeleteOverlayWhenDone();
                dropShelfRow(entry->comicId()); // gone meanwhile (its delete goes out with the next request)
                return;
            }
            // The latest-count notification goes out only for an entry that had an update, before
            // its row is dropped and deleteBookshelfSever runs with the entry copy the lambda
            // holds.
            if (entry->isHasUpdate()) {
                platform::NotificationCenter::defaultCenter().postNotification(
                    QString::fromLatin1(kBookshelfLatestCountChangeNotification));
            }
            dropShelfRow(entry->comicId());
            deleteBookshelfSever(*entry);
        });
}

void VEXOBoolshelf::dropShelfRow(const QString& comicId)
{
    // Every row with this id is removed, so the header count set next is already lower; updateSort
    // then reloads the copy from the manager.
    m_bookshelfArray.removeIf([&](const VEXOBookShelfDTO& row) { return row.comicId() == comicId; });
    initHeadView();
    updateSort();
}
