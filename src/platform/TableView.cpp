/*
 * Shows rows grouped in sections, asking its data source for counts and cells and its delegate for
 * heights and header views. reloadData() rebuilds each Section's geometry: rowTops holds
 * cumulative row offsets, with one more entry than there are rows, and rebuildPositions() stacks
 * the sections under the table header and sets the content size. layoutRows(), run on scroll and
 * resize, works out which rows meet the viewport. It puts cells that left into a pool keyed by
 * reuse identifier, asks for cells only for rows that have just come into view, and pins the
 * section headers. Cells taken off by a reload wait in m_reloading, keyed by index path, so that
 * dequeueReusableCell() can hand the same cell back for the same row.
 */
#include "platform/TableView.h"

#include "platform/Fonts.h"
#include "platform/Label.h"
#include "platform/ViewStyle.h"

#include <QEvent>
#include <QSet>

#include <algorithm>

namespace platform {

TableView::TableView(QWidget* parent)
    : ScrollView(parent)
{
    setAlwaysBounceVertical(true);
    setBackgroundColor(this, Qt::white);
}

TableView::~TableView()
{
    m_dataSource.reset();
    m_tableDelegate.reset();
}

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    m_dataSource.reset(dataSource);
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    m_tableDelegate.reset(delegate);
    ScrollView::setDelegate(delegate);
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    // Only visible cells are updated here; cells shown later get the style in layoutRows().
    for (TableViewCell* cell : std::as_const(m_visible))
        cell->setSeparatorVisible(style == SeparatorStyle::SingleLine, m_separatorColor);
}

void TableView::setSeparatorColor(const QColor& color)
{
    m_separatorColor = color;
    // Reapplying the current style makes the visible cells pick up the new colour.
    setSeparatorStyle(m_separatorStyle);
}

void TableView::setTableHeaderView(QWidget* view)
{
    if (view == m_tableHeader)
        return;
    if (m_tableHeader) {
        // The filter is removed first, so the old header's last resize no longer lays out the
        // table.
        m_tableHeader->removeEventFilter(this);
        m_tableHeader->hide();
        m_tableHeader->deleteLater();
    }
    m_tableHeader = view;
    if (view) {
        view->setParent(contentView());
        // The filter lets a resize of the header move every section (see eventFilter).
        view->installEventFilter(this);
        view->show();
    }
    rebuildPositions();
    layoutRows();
}

bool TableView::eventFilter(QObject* watched, QEvent* event)
{
    // layoutRows() itself sets the header's width; the m_inLayout check keeps that resize from
    // starting a second layout inside the first.
    if (watched == m_tableHeader && event->type() == QEvent::Resize && !m_inLayout) {
        rebuildPositions();
        layoutRows();
    }
    return ScrollView::eventFilter(watched, event);
}

qreal TableView::headerHeightOfTable() const
{
    return m_tableHeader ? m_tableHeader->height() : 0;
}

void TableView::reloadData()
{
    m_loaded = true;
    hideDeleteButton();
    // Visible cells are put aside under their old index paths, so that a data source asking for
    // the same row can get its old cell back. Any left unclaimed are pooled at the end by
    // enqueueLeftFromReload().
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        putAsideForReload(it.key(), it.value());
    m_visible.clear();
    for (const Section& s : std::as_const(m_sections)) {
        if (s.headerView) {
            s.headerView->hide();
            // Section headers are made again on every reload, so the old ones are deleted.
            s.headerView->deleteLater();
        }
    }
    m_sections.clear();
    m_selected = IndexPath();

    TableViewDataSource* ds = dataSource();
    // A negative count reads as zero sections; without a data source there are none.
    const int sections = ds ? qMax(0, ds->numberOfSectionsInTableView(this)) : 0;
    m_sections.resize(sections);
    for (int s = 0; s < sections; ++s) {
        // The data source and delegate are read again for each section; if the data source is
        // gone, the loop stops and the remaining sections stay empty.
        ds = dataSource();
        TableViewDelegate* del = tableDelegate();
        if (!ds)
            break;
        Section& section = m_sections[s];
        const int rows = qMax(0, ds->numberOfRowsInSection(this, s));
        QWidget* header = del ? del->viewForHeaderInSection(this, s) : nullptr;
        const QString title = ds->titleForHeaderInSection(this, s);
        // A title with no header view from the delegate gets a default label.
        if (!header && !title.isEmpty()) {
            auto* label = new Label(title);
            label->setFont(Fonts::helveticaBold(17));
            label->setTextColor(QColor(60, 60, 60));
            label->setBackgroundColor(QColor(247, 247, 247));
            label->setContentsMargins(15, 0, 15, 0);
            header = label;
        }
        // A negative delegate height, or no delegate, falls back to m_sectionHeaderHeight when
        // there is a header and to 0 otherwise.
        qreal headerHeight = del ? del->heightForHeaderInSection(this, s) : -1;
        if (headerHeight < 0)
            headerHeight = header ? m_sectionHeaderHeight : 0;
        section.headerHeight = headerHeight;
        if (header) {
            header->setParent(contentView());
            header->show();
            section.headerView = header;
        }
        // There is one entry more than there are rows: three rows of 44 give {0, 44, 88, 132}.
        section.rowTops.resize(rows + 1);
        measureRows(s, del);
    }
    rebuildPositions();
    restInRange();
    layoutRows();
    enqueueLeftFromReload();
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath>& indexPaths)
{
    if (!m_loaded) {
        reloadData();
        return;
    }
    TableViewDelegate* del = tableDelegate();
    QSet<int> touched;
    for (const IndexPath& ip : indexPaths) {
        if (ip.section < 0 || ip.section >= m_sections.size())
            continue;
        Section& section = m_sections[ip.section];
        // rowTops.size() - 1 is the row count, so this rejects rows that do not exist.
        if (ip.row < 0 || ip.row >= section.rowTops.size() - 1)
            continue;
        // The cell is kept aside so that the data source can take it back when layoutRows() asks
        // for this row again.
        if (TableViewCell* cell = m_visible.take(ip))
            putAsideForReload(ip, cell);
        touched.insert(ip.section);
        if (ip == m_deleteRow)
            m_deleteRow = IndexPath();
    }
    // Heights may have changed: measure the touched sections again.
    for (int s : std::as_const(touched))
        measureRows(s, del);
    // A section's top depends on the heights of everything above it, so all sections are stacked
    // again.
    rebuildPositions();
    layoutRows();
    enqueueLeftFromReload();
}

void TableView::deleteRowsAtIndexPaths(const QList<IndexPath>& indexPaths)
{
    if (!m_loaded) {
        reloadData();
        return;
    }
    QMap<int, QList<int>> gone; // section -> its deleted rows, highest first
    for (const IndexPath& ip : indexPaths) {
        // The contains() check drops duplicate rows, so each deletion shrinks the section once.
        if (ip.section >= 0 && ip.section < m_sections.size() && ip.row >= 0
            && ip.row < m_sections[ip.section].rowTops.size() - 1 && !gone[ip.section].contains(ip.row))
            gone[ip.section] << ip.row;
    }
    if (gone.isEmpty())
        return;
    // The place a row moves to, or an invalid one when it is deleted.
    const auto moved = [&gone](const IndexPath& ip) {
        const auto rows = gone.constFind(ip.section);
        if (!ip.isValid() || rows == gone.cend())
            return ip;
        // Counts the deleted rows above ip: with rows {1, 4} deleted, row 6 becomes 4, row 4
        // becomes invalid and row 0 stays 0.
        int above = 0;
        for (int row : *rows) {
            if (row == ip.row)
                return IndexPath();
            if (row < ip.row)
                ++above;
        }
        return IndexPath(ip.section, ip.row - above);
    };
    // The delete button is hidden only when its row is deleted or moves.
    if (m_deleteRow.isValid() && moved(m_deleteRow) != m_deleteRow)
        hideDeleteButton();
    m_swipeRow = IndexPath();
    QMap<IndexPath, TableViewCell*> visible;
    // Visible cells are re-keyed to their new rows; cells of deleted rows go to the pool.
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        const IndexPath to = moved(it.key());
        if (to.isValid())
            visible.insert(to, it.value());
        else
            enqueue(it.value());
    }
    m_visible = visible;
    m_selected = moved(m_selected);
    TableViewDelegate* del = tableDelegate();
    for (auto it = gone.cbegin(); it != gone.cend(); ++it) {
        Section& section = m_sections[it.key()];
        // As many trailing entries are trimmed as rows were deleted; measureRows() then asks the
        // delegate again for every row in its new place.
        section.rowTops.resize(section.rowTops.size() - it.value().size());
        measureRows(it.key(), del);
    }
    rebuildPositions();
    restInRange();
    layoutRows();
}

void TableView::putAsideForReload(const IndexPath& indexPath, TableViewCell* cell)
{
    // Cells without an identifier can never be dequeued, so they go straight to enqueue(), which
    // deletes them.
    if (cell->reuseIdentifier().isEmpty()) {
        enqueue(cell);
        return;
    }
    // If a cell is already waiting for this path, the older one is pooled so that neither is lost.
    if (TableViewCell* old = m_reloading.take(indexPath))
        enqueue(old);
    m_reloading.insert(indexPath, cell);
}

void TableView::enqueueLeftFromReload()
{
    const QList<TableViewCell*> left = m_reloading.values();
    m_reloading.clear();
    for (TableViewCell* cell : left)
        enqueue(cell);
}

void TableView::measureRows(int s, TableViewDelegate* del)
{
    Section& section = m_sections[s];
    // An empty rowTops, as in a section that was never sized, is left alone.
    if (section.rowTops.isEmpty())
        return;
    section.rowTops[0] = 0;
    qreal y = 0;
    for (int r = 0; r + 1 < section.rowTops.size(); ++r) {
        qreal h = del ? del->heightForRowAtIndexPath(this, IndexPath(s, r)) : -1;
        if (h < 0)
            h = m_rowHeight;
        y += h;
        section.rowTops[r + 1] = y;
    }
}

void TableView::rebuildPositions()
{
    qreal y = headerHeightOfTable();
    for (Section& s : m_sections) {
        s.top = y;
        y = s.bottom();
    }
    // The width follows the view; the height is the last section's bottom, or just the table
    // header's height when there are no sections.
    setContentSize(QSizeF(width(), y));
}

TableViewCell* TableView::dequeueReusableCell(const QString& identifier)
{
    // The cell that showed the row asked for before a reload, if it fits.
    if (auto mine = m_reloading.find(m_asking); mine != m_reloading.end() && mine.value()->reuseIdentifier() == identifier) {
        TableViewCell* cell = mine.value();
        m_reloading.erase(mine);
        // Erased from m_reloading first, so enqueueLeftFromReload() does not pool a cell that is
        // on show again.
        cell->prepareForReuse();
        return cell;
    }
    auto it = m_reusePool.find(identifier);
    if (it == m_reusePool.end() || it->isEmpty())
        return nullptr;
    // The most recently pooled cell comes back first.
    TableViewCell* cell = it->takeLast();
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueue(TableViewCell* cell)
{
    cell->hide();
    // Cells without an identifier are deleted rather than pooled.
    if (cell->reuseIdentifier().isEmpty()) {
        cell->deleteLater();
        return;
    }
    m_reusePool[cell->reuseIdentifier()].append(cell);
}

void TableView::layoutRows()
{
    // Blocks re-entry from geometry changes that this function causes itself.
    if (m_inLayout)
        return;
    // The first layout with a data source performs the initial load, which then lays out the rows
    // itself.
    if (!m_loaded) {
        if (dataSource())
            reloadData();
        return;
    }
    m_inLayout = true;
    const qreal top = contentOffset().y();
    const qreal bottom = top + height();
    const int w = width();

    QList<IndexPath> wanted;
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section& section = m_sections[s];
        const int rows = int(section.rowTops.size()) - 1;
        if (rows <= 0 || section.bottom() <= top || section.rowsTop() >= bottom)
            continue;
        const qreal relative = top - section.rowsTop();
        // upper_bound finds the first row top past the viewport top, and the row before it is the
        // first one visible: rowTops {0, 44, 88, 132} with relative 50 gives index 2, so row 1.
        auto first = std::upper_bound(section.rowTops.cbegin(), section.rowTops.cend(), relative);
        int r = qMax(0, int(first - section.rowTops.cbegin()) - 1);
        // Rows are added until a row's top reaches the viewport's bottom.
        for (; r < rows && section.rowsTop() + section.rowTops[r] < bottom; ++r)
            wanted.append(IndexPath(s, r));
    }
    const QSet<IndexPath> wantedSet(wanted.cbegin(), wanted.cend());
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!wantedSet.contains(it.key())) {
            // A row that scrolls out of view loses its delete button.
            if (it.key() == m_deleteRow) {
                it.value()->hideDeleteButton();
                m_deleteRow = IndexPath();
            }
            enqueue(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    const bool separators = m_separatorStyle == SeparatorStyle::SingleLine;
    for (const IndexPath& ip : std::as_const(wanted)) {
        const Section& section = m_sections[ip.section];
        const qreal y = section.rowsTop() + section.rowTops[ip.row];
        const qreal h = section.rowTops[ip.row + 1] - section.rowTops[ip.row];
        // Both edges are rounded, not the height, so neighbouring rows touch without a gap or an
        // overlap: y 10.4 and h 20.4 give top 10 and height 31 - 10 = 21.
        const QRect frame(0, qRound(y), w, qRound(y + h) - qRound(y));
        TableViewCell* cell = m_visible.value(ip);
        if (!cell) {
            TableViewDataSource* ds = dataSource();
            // m_asking tells dequeueReusableCell() which row is being asked for, so it can return
            // that row's cell from before the reload.
            m_asking = ip;
            cell = ds ? ds->cellForRowAtIndexPath(this, ip) : nullptr;
            m_asking = IndexPath();
            if (!cell)
                cell = new TableViewCell(QString());
            if (cell->parentWidget() != contentView())
                cell->setParent(contentView());
            m_visible.insert(ip, cell);
            cell->setSelected(ip == m_selected);
            cell->setSeparatorVisible(separators, m_separatorColor);
            cell->setGeometry(frame);
            cell->show();
        } else if (cell->geometry() != frame) {
            cell->setGeometry(frame);
        }
    }
    // Section headers stay at the top while their section passes under it.
    const qreal pinned = top + contentInset().top();
    for (const Section& section : std::as_const(m_sections)) {
        if (!section.headerView)
            continue;
        qreal y = section.top;
        // A header sticks at the pinned line but is pushed up as its section ends: with top 100,
        // bottom 300 and height 22, pinned 150 gives 150, and pinned 290 gives 278.
        if (pinned > y)
            y = qMin(pinned, section.bottom() - section.headerHeight);
        section.headerView->setGeometry(0, qRound(y), w, qRound(section.headerHeight));
        // Raising keeps headers above the rows that pass under them.
        section.headerView->raise();
    }
    // The table header keeps its own height, and only its width follows the table.
    if (m_tableHeader && m_tableHeader->width() != w)
        m_tableHeader->setGeometry(0, 0, w, m_tableHeader->height());
    m_inLayout = false;
}

void TableView::contentOffsetChanged()
{
    layoutRows();
}

void TableView::boundsChanged()
{
    // Only the width is updated; the height stays as rebuildPositions() set it.
    if (m_loaded)
        setContentSize(QSizeF(width(), contentSize().height()));
    layoutRows();
}

int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= m_sections.size())
        return 0;
    return int(m_sections[section].rowTops.size()) - 1;
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath& ip) const
{
    if (ip.section < 0 || ip.section >= m_sections.size())
        return {};
    const Section& s = m_sections[ip.section];
    if (ip.row < 0 || ip.row + 1 >= s.rowTops.size())
        return {};
    return QRectF(0, s.rowsTop() + s.rowTops[ip.row], width(), s.rowTops[ip.row + 1] - s.rowTops[ip.row]);
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= m_sections.size())
        return {};
    return QRectF(0, m_sections[section].top, width(), m_sections[section].headerHeight);
}

IndexPath TableView::indexPathForRowAtPoint(const QPointF& p) const
{
    if (p.x() < 0 || p.x() >= width())
        return {};
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section& section = m_sections[s];
        if (p.y() < section.rowsTop() || p.y() >= section.bottom())
            continue;
        const qreal relative = p.y() - section.rowsTop();
        // This is the same search as in layoutRows(): a point on a boundary belongs to the row
        // below.
        auto it = std::upper_bound(section.rowTops.cbegin(), section.rowTops.cend(), relative);
        const int row = int(it - section.rowTops.cbegin()) - 1;
        if (row >= 0 && row + 1 < section.rowTops.size())
            return IndexPath(s, row);
    }
    return {};
}

IndexPath TableView::indexPathForCell(const TableViewCell* cell) const
{
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        if (it.value() == cell)
            return it.key();
    }
    return {};
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& ip) const
{
    return m_visible.value(ip);
}

QList<TableViewCell*> TableView::visibleCells() const
{
    return m_visible.values();
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    return m_visible.keys();
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, ScrollPosition position, bool animated)
{
    const QRectF rect = rectForRowAtIndexPath(ip);
    // An index path outside the table gives a null rect, and nothing scrolls.
    if (rect.isNull())
        return;
    qreal y = contentOffset().y();
    switch (position) {
    case ScrollPosition::Top: y = rect.top() - contentInset().top(); break;
    case ScrollPosition::Middle: y = rect.center().y() - height() / 2.0; break;
    case ScrollPosition::Bottom: y = rect.bottom() - height() + contentInset().bottom(); break;
    case ScrollPosition::None:
        scrollRectToVisible(rect, animated);
        return;
    }
    // The target is clamped so that a row near either end does not scroll past the content.
    y = qBound(minimumContentOffset().y(), y, maximumContentOffset().y());
    setContentOffset(QPointF(contentOffset().x(), y), animated);
}

void TableView::selectRowAtIndexPath(const IndexPath& ip, bool animated, ScrollPosition position)
{
    // The previous row's cell, if visible, is unselected, so only one row shows as selected.
    if (m_selected.isValid() && m_selected != ip) {
        if (TableViewCell* old = cellForRowAtIndexPath(m_selected))
            old->setSelected(false);
    }
    m_selected = ip;
    if (TableViewCell* cell = cellForRowAtIndexPath(ip))
        cell->setSelected(true);
    if (position != ScrollPosition::None)
        scrollToRowAtIndexPath(ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated)
{
    Q_UNUSED(animated);
    if (m_selected != ip)
        return;
    if (TableViewCell* cell = cellForRowAtIndexPath(ip))
        cell->setSelected(false);
    m_selected = IndexPath();
}

} // namespace platform
