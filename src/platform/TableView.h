#pragma once

#include "platform/DelegatePointer.h"
#include "platform/IndexPath.h"
#include "platform/ScrollView.h"
#include "platform/TableViewCell.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QVector>

namespace platform {

class TableView;

// Where the rows come from, in the toolkit's terms.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView* tableView)
    {
        Q_UNUSED(tableView);
        return 1;
    }
    virtual int numberOfRowsInSection(TableView* tableView, int section) = 0;
    // Returns a cell for the row: one from dequeueReusableCell() or a new
    // one (without parent; the table takes it).
    virtual TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) = 0;
    virtual QString titleForHeaderInSection(TableView* tableView, int section)
    {
        Q_UNUSED(tableView);
        Q_UNUSED(section);
        return {};
    }
    // Swipe-to-delete: rows for which this answers true show the delete
    // button on a swipe to the left; its tap commits the delete.
    virtual bool canEditRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
    {
        Q_UNUSED(tableView);
        Q_UNUSED(indexPath);
        return false;
    }
    virtual void commitEditingStyle(TableView* tableView, TableViewCell::EditingStyle style,
        const IndexPath& indexPath)
    {
        Q_UNUSED(tableView);
        Q_UNUSED(style);
        Q_UNUSED(indexPath);
    }
};

// The table's delegate: its scroll view delegate plus the row operations.
// Heights below 0 mean "not given": the table's own row or header height.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual qreal heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
    {
        Q_UNUSED(tableView);
        Q_UNUSED(indexPath);
        return -1;
    }
    virtual qreal heightForHeaderInSection(TableView* tableView, int section)
    {
        Q_UNUSED(tableView);
        Q_UNUSED(section);
        return -1;
    }
    // A header view for the section (the table takes it; it is asked for
    // again at every reload).
    virtual QWidget* viewForHeaderInSection(TableView* tableView, int section)
    {
        Q_UNUSED(tableView);
        Q_UNUSED(section);
        return nullptr;
    }
    virtual void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
    {
        Q_UNUSED(tableView);
        Q_UNUSED(indexPath);
    }
    virtual QString titleForDeleteConfirmationButtonForRowAtIndexPath(TableView* tableView,
        const IndexPath& indexPath)
    {
        Q_UNUSED(tableView);
        Q_UNUSED(indexPath);
        return QStringLiteral("删除");
    }
};

// A plain table on a vertical ScrollView: sections of rows of given
// heights, a table header view, sticky section headers, cells reused by
// identifier and only the rows in view laid out, row selection by tap, and
// swipe-to-delete.
class TableView : public ScrollView {
    Q_OBJECT
public:
    enum class SeparatorStyle { None, SingleLine };
    enum class ScrollPosition { None, Top, Middle, Bottom };

    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource);
    TableViewDataSource* dataSource() const { return m_dataSource.get(); }
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* tableDelegate() const { return m_tableDelegate.get(); }

    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height) { m_rowHeight = height; }
    qreal sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(qreal height) { m_sectionHeaderHeight = height; }
    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    void setSeparatorColor(const QColor& color);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool on) { m_allowsSelection = on; }

    // The view above the first section; the table owns it and follows its
    // height.
    void setTableHeaderView(QWidget* view);
    QWidget* tableHeaderView() const { return m_tableHeader; }

    // Asks the data source again for everything; the offset is kept when
    // the new content allows it.
    void reloadData();
    void reloadRowsAtIndexPaths(const QList<IndexPath>& indexPaths);
    // The rows at `indexPaths` (their places before the call) are gone from
    // the data source: their cells go, the rows after them move up keeping
    // theirs, and nothing else is asked again.
    void deleteRowsAtIndexPaths(const QList<IndexPath>& indexPaths);
    TableViewCell* dequeueReusableCell(const QString& identifier);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;
    QRectF rectForRowAtIndexPath(const IndexPath& indexPath) const;
    QRectF rectForHeaderInSection(int section) const;
    IndexPath indexPathForRowAtPoint(const QPointF& contentPoint) const;
    IndexPath indexPathForCell(const TableViewCell* cell) const;
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    QList<TableViewCell*> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated);

    IndexPath indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // The row that shows its delete button, if any.
    IndexPath indexPathShowingDeleteButton() const { return m_deleteRow; }
    void hideDeleteButton();

protected:
    void contentOffsetChanged() override;
    void boundsChanged() override;
    void tapped(QWidget* target, const QPointF& contentPoint) override;
    bool beginSwipe(QWidget* target, const QPointF& pressContentPoint, const QPointF& delta) override;
    void swipeEnded(const QPointF& delta) override;
    bool pressLanded(QWidget* target, const QPointF& contentPoint) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Section {
        qreal top = 0;          // content y of the header
        qreal headerHeight = 0;
        QVector<qreal> rowTops; // row i spans rowTops[i]..rowTops[i+1], relative to the rows' start
        QPointer<QWidget> headerView;
        qreal rowsTop() const { return top + headerHeight; }
        qreal bottom() const { return rowsTop() + (rowTops.isEmpty() ? 0 : rowTops.last()); }
    };

    void rebuildPositions();
    // Sets the section's row tops from the delegate's row heights (the
    // default row height where it gives none); the row count stays.
    void measureRows(int section, TableViewDelegate* del);
    void layoutRows();
    void enqueue(TableViewCell* cell);
    TableViewCell* cellContaining(QWidget* widget) const;
    void showDeleteButton(const IndexPath& indexPath);
    void commitDelete(IndexPath indexPath);
    qreal headerHeightOfTable() const;
    void putAsideForReload(const IndexPath& indexPath, TableViewCell* cell);
    void enqueueLeftFromReload();

    DelegatePointer<TableViewDataSource> m_dataSource;
    DelegatePointer<TableViewDelegate> m_tableDelegate;
    qreal m_rowHeight = 44;
    qreal m_sectionHeaderHeight = 22;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    QColor m_separatorColor { 224, 224, 224 };
    bool m_allowsSelection = true;
    QPointer<QWidget> m_tableHeader;

    QVector<Section> m_sections;
    QMap<IndexPath, TableViewCell*> m_visible;
    QHash<QString, QList<TableViewCell*>> m_reusePool;
    // Cells on show when the rows were reloaded, by the row they showed:
    // handed out again for the same row, so that a row being pressed keeps
    // its press through a reload.
    QMap<IndexPath, TableViewCell*> m_reloading;
    IndexPath m_asking;
    IndexPath m_selected;
    IndexPath m_deleteRow;
    IndexPath m_swipeRow;
    bool m_inLayout = false;
    bool m_loaded = false;
};

} // namespace platform
