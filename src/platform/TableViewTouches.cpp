/*
 * Handles the table's touches by walking widget parents and mapping widgets to index paths.
 * m_selected records the tapped row, and the old row's cell is cleared if it can still be found. A
 * swipe row is claimed in beginSwipe, kept in m_swipeRow and checked in swipeEnded. m_deleteRow
 * always names the single row whose cell shows the button, and showDeleteButton, hideDeleteButton
 * and commitDelete keep it that way. Any press outside the open button closes it.
 */
#include "platform/TableView.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>

// The table's touches: a tap selects its row, a swipe to the left offers the row's delete button.
namespace platform {

namespace {

// The leftward distance needed at release to open the delete button; any shorter swipe is dropped.
constexpr qreal kSwipeDistance = 30;

// Widgets that handle their own clicks or typing, so a tap inside one of them does not select the
// row.
bool isControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w);
}

} // namespace

TableViewCell* TableView::cellContaining(QWidget* widget) const
{
    for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        // The cell is the ancestor whose parent is the content view; if that ancestor is not a
        // TableViewCell, such as a header, the result is null.
        if (w->parentWidget() == contentView())
            return qobject_cast<TableViewCell*>(w);
    }
    return nullptr;
}

void TableView::tapped(QWidget* target, const QPointF& contentPoint)
{
    Q_UNUSED(contentPoint);
    if (!m_allowsSelection)
        return;
    TableViewCell* cell = cellContaining(target);
    if (!cell)
        return;
    // The walk stops at the cell, so only the target and its parents inside the cell are checked.
    for (QWidget* w = target; w && w != cell; w = w->parentWidget()) {
        if (isControl(w))
            return; // a button in the row keeps its own tap
    }
    const IndexPath ip = indexPathForCell(cell);
    if (!ip.isValid())
        return;
    if (m_selected.isValid() && m_selected != ip) {
        if (TableViewCell* old = cellForRowAtIndexPath(m_selected))
            old->setSelected(false);
    }
    // Set before the delegate call, so indexPathForSelectedRow() already returns the new row
    // inside didSelectRowAtIndexPath.
    m_selected = ip;
    cell->setSelected(true);
    if (TableViewDelegate* d = tableDelegate())
        d->didSelectRowAtIndexPath(this, ip);
}

bool TableView::pressLanded(QWidget* target, const QPointF& contentPoint)
{
    Q_UNUSED(contentPoint);
    // With no delete button open, the press carries on as usual.
    if (!m_deleteRow.isValid())
        return false;
    TableViewCell* cell = cellForRowAtIndexPath(m_deleteRow);
    if (cell && cell->deleteButton()) {
        for (QWidget* w = target; w; w = w->parentWidget()) {
            if (w == cell->deleteButton())
                return false; // the button takes its own tap
        }
    }
    // Any other touch puts the row back and is not a tap.
    hideDeleteButton();
    return true;
}

bool TableView::beginSwipe(QWidget* target, const QPointF& pressContentPoint, const QPointF& delta)
{
    Q_UNUSED(target);
    // Only swipes that go left and are more horizontal than vertical count: (-12, 5) qualifies,
    // but (-5, 12) and (10, 0) do not.
    if (delta.x() >= 0 || std::abs(delta.x()) <= std::abs(delta.y()))
        return false;
    TableViewDataSource* ds = dataSource();
    // The row comes from the press point, so the swipe belongs to the row where it began.
    const IndexPath ip = indexPathForRowAtPoint(pressContentPoint);
    if (!ds || !ip.isValid() || !ds->canEditRowAtIndexPath(this, ip))
        return false;
    m_swipeRow = ip;
    return true;
}

void TableView::swipeEnded(const QPointF& delta)
{
    const IndexPath ip = m_swipeRow;
    // Cleared at once, so a later swipeEnded without a new beginSwipe does nothing.
    m_swipeRow = IndexPath();
    if (ip.isValid() && delta.x() <= -kSwipeDistance)
        showDeleteButton(ip);
}

void TableView::showDeleteButton(const IndexPath& ip)
{
    // Closes any other open row first, so at most one row shows a delete button.
    hideDeleteButton();
    TableViewCell* cell = cellForRowAtIndexPath(ip);
    // If the row has no cell, m_deleteRow stays invalid.
    if (!cell)
        return;
    TableViewDelegate* del = tableDelegate();
    const QString title = del ? del->titleForDeleteConfirmationButtonForRowAtIndexPath(this, ip)
                              : QStringLiteral("删除");
    m_deleteRow = ip;
    QPointer<TableView> self(this);
    // The callback reads m_deleteRow when the button is tapped; if the button was hidden since,
    // that path is invalid and commitDelete returns early.
    cell->showDeleteButton(title, [self] {
        if (self)
            self->commitDelete(self->m_deleteRow);
    });
}

void TableView::hideDeleteButton()
{
    if (!m_deleteRow.isValid())
        return;
    if (TableViewCell* cell = cellForRowAtIndexPath(m_deleteRow))
        cell->hideDeleteButton();
    m_deleteRow = IndexPath();
}

// Takes the path by value because callers pass m_deleteRow itself, which hideDeleteButton resets
// before the data source is called.
void TableView::commitDelete(IndexPath ip)
{
    if (!ip.isValid())
        return;
    // The button and m_deleteRow are cleared before the data source is asked, since it may delete
    // rows in response.
    hideDeleteButton();
    if (TableViewDataSource* ds = dataSource())
        ds->commitEditingStyle(this, TableViewCell::EditingStyle::Delete, ip);
}

} // namespace platform
