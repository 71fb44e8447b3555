/*
 * Shows search results in a table, with the view acting as the table's data source and delegate. A
 * header band shows the keyword and the number of results. An empty result list becomes a single
 * placeholder row. Each result row reuses a VEXOComicListCell: the search key is set first, then
 * the row's band picture, then layout, then contents. Selecting a row opens the comic through
 * VEXOCatalogueUtility, and the delegate is told once the comic page is open and again when it is
 * removed.
 */
#include "catalogue/VEXOComicListView.h"

#include "catalogue/VEXOCatalogueUtility.h"
#include "catalogue/VEXOCataloguePictures.h"
#include "catalogue/VEXOComicListCell.h"
#include "common/VEXOGetLabel.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

namespace {
const QString kRowId = QStringLiteral("11comicList");
const QString kEmptyId = QStringLiteral("Default");

// Cycles through three band pictures. For example, row 4 gives 4 % 3 = 1, which is
// "boolshelfline1.png".
QString bandImage(int row)
{
    switch (row % 3) {
    case 0: return QStringLiteral("fboytableline.png");
    case 1: return QStringLiteral("boolshelfline1.png");
    default: return QStringLiteral("boytableline.png");
    }
}
} // namespace

VEXOComicListView::VEXOComicListView(const QRect& frame, VEXORootScreen* rootViewController, QWidget* parent)
    : QWidget(parent)
    , m_root(rootViewController)
{
    setGeometry(frame);
    platform::setBackgroundColor(this, Qt::red); // covered by the table
    m_table = new platform::TableView(this);
    m_table->setGeometry(rect());
    m_table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    platform::setBackgroundColor(m_table, Qt::white);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    // Runs after the table's size is set, because the header band takes the table's width.
    initHeadView();
}

VEXOComicListView::~VEXOComicListView() = default;

platform::Label* VEXOComicListView::headerLabel() const
{
    // Returns null when there is no header band or no label with the header label tag inside it.
    QWidget* band = m_table->tableHeaderView();
    return band ? qobject_cast<platform::Label*>(platform::viewWithTag(band, kHeaderLabelTag)) : nullptr;
}

void VEXOComicListView::initHeadView()
{
    QWidget* band = m_table->tableHeaderView();
    // On the first call the band is created with an empty label and the function returns early.
    // Only later calls write the keyword and the count.
    if (!band || platform::tag(band) != kHeaderTag) {
        band = new QWidget;
        platform::setTag(band, kHeaderTag);
        band->resize(m_table->width(), 30);
        platform::setBackgroundColor(band, platform::rgb(245, 245, 245));
        platform::Label* label = VEXOGetLabel::getNomalLabel_14();
        label->setParent(band);
        platform::setTag(label, kHeaderLabelTag);
        label->setTextColor(platform::rgb(148, 148, 148));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setGeometry(10, 0, band->width() - 10, 30);
        // The table is handed the band, which is created with no parent.
        m_table->setTableHeaderView(band);
        return;
    }
    band->resize(m_table->width(), 30);
    if (platform::Label* label = headerLabel()) {
        label->setGeometry(10, 0, band->width() - 10, 30);
        // Fills in the current keyword and the number of results. An empty list gives a count of
        // 0.
        label->setText(QStringLiteral("搜索“%1” 共计%2条查询结果").arg(m_keyString, QString::number(m_comicListArray.size())));
    }
}

void VEXOComicListView::comicListToOrientation(int orientation)
{
    m_orientation = orientation;
    // The table is resized before the reload, so rows and header are laid out at the new width.
    m_table->setGeometry(0, 0, width(), height());
    refresh();
    VEXOCatalogueUtility::relayComicPage(orientation);
}

void VEXOComicListView::refresh()
{
    m_table->reloadData();
    // The header is refreshed after the reload, so its count matches the rows just loaded.
    initHeadView();
}

int VEXOComicListView::numberOfRowsInSection(platform::TableView*, int)
{
    // With no results, one row still exists to show the placeholder.
    return m_comicListArray.isEmpty() ? 1 : int(m_comicListArray.size());
}

qreal VEXOComicListView::heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath&)
{
    return m_comicListArray.isEmpty() ? kEmptyRowHeight : kRowHeight;
}

platform::TableViewCell* VEXOComicListView::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    if (m_comicListArray.isEmpty())
        return emptyResultCell(tableView);
    // The cast depends on kRowId being used only for VEXOComicListCell rows.
    auto* cell = static_cast<VEXOComicListCell*>(tableView->dequeueReusableCell(kRowId));
    if (!cell)
        cell = new VEXOComicListCell(kRowId);
    const VEXOSearchListDTO& record = m_comicListArray.at(indexPath.row);
    // Has to come before layoutComicListCell, because the name and author views copy the key when
    // they are created.
    cell->setSearchKey(m_keyString);
    VEXOCataloguePictures::showPicture(cell->lineImage(), bandImage(indexPath.row));
    cell->layoutComicListCell(record);
    cell->setComicListCell(record);
    return cell;
}

platform::TableViewCell* VEXOComicListView::emptyResultCell(platform::TableView* tableView)
{
    platform::TableViewCell* cell = tableView->dequeueReusableCell(kEmptyId);
    // A reused placeholder is returned unchanged, because its content never varies.
    if (cell)
        return cell;
    cell = new platform::TableViewCell(kEmptyId);
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    auto* picture = new platform::ImageView(cell->contentView());
    picture->setImageNamed(QStringLiteral("searchcutnotlink.png"));
    picture->setGeometry(VEXOCatalogueUtility::frame(100, 82.5, 135, 135));
    const QColor grey = platform::rgb(148, 148, 148);
    platform::Label* sorry = VEXOGetLabel::getNomalLabel_16_ST();
    sorry->setParent(cell->contentView());
    sorry->setText(QStringLiteral("很抱歉,"));
    sorry->setTextColor(grey);
    sorry->setGeometry(215, 110, 100, 30);
    platform::Label* none = VEXOGetLabel::getNomalLabel_14();
    none->setParent(cell->contentView());
    none->setText(QStringLiteral("没有你要找的漫画哦~"));
    none->setTextColor(grey);
    none->setGeometry(215, 150, 200, 20);
    return cell;
}

void VEXOComicListView::didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath)
{
    // Ignores the placeholder row and any row outside the current results.
    if (m_comicListArray.isEmpty() || indexPath.row < 0 || indexPath.row >= m_comicListArray.size())
        return;
    tableView->deselectRowAtIndexPath(indexPath, true);
    const QString comicId = m_comicListArray.at(indexPath.row).comicId();
    VEXOCatalogueUtility::openComic(this, comicId, this, [this](VEXOCatalogueUtility::OpenResult result) {
        // The delegate is told only when the comic page actually opened. Any other result does
        // nothing.
        if (result != VEXOCatalogueUtility::ComicPageOpened)
            return;
        if (VEXOComicListViewDelegate* d = m_delegate.get())
            d->comicListInView();
    });
}

void VEXOComicListView::removeComicHomePage(QWidget* comicHomePage)
{
    // The page is removed first, then the delegate is told the list is showing again.
    VEXOCatalogueUtility::removeComicPage(comicHomePage, nullptr);
    if (VEXOComicListViewDelegate* d = m_delegate.get())
        d->comiclistOutView();
}
