/*
 * Shows the search keywords as a table of one-line rows inside a white panel, with a clear button
 * placed below them. The owner sets the keyword list, then calls positionWithRect, which sizes the
 * table, shows the clear button only if the list holds keywords, and reloads the rows. Choosing a
 * row passes its keyword to the delegate. The clear button hides itself, asks the delegate to
 * clear, and then reloads.
 */
#include "catalogue/VEXOSearchHistoryView.h"

#include "catalogue/VEXOCatalogueUtility.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

namespace {
// One reuse identifier for every row, so a dequeued cell already has its font and separator.
const QString kCellId = QStringLiteral("key");
constexpr int kSeparatorTag = 1;
} // namespace

VEXOSearchHistoryView::VEXOSearchHistoryView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    platform::setBackgroundColor(this, Qt::white);
    m_table = new platform::TableView(this);
    // The table stays empty-sized and shows nothing until positionWithRect gives it a rect.
    m_table->setGeometry(QRect());
    m_table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    platform::setBackgroundColor(m_table, platform::rgb(245, 245, 245));
    m_table->setDataSource(this);
    m_table->setDelegate(this);

    // Made with the panel (not on its first drawing), so that placing the
    // panel before it was ever drawn can already hide or show it.
    m_clearButton = new platform::ImageButton(this);
    platform::setTag(m_clearButton, kClearButtonTag);
    m_clearButton->setTitle(QStringLiteral("清除历史记录"));
    m_clearButton->setTitleColor(Qt::black);
    m_clearButton->setFont(platform::Fonts::helveticaBold(15));
    m_clearButton->setBackgroundImageNamed(QStringLiteral("cearnsearchhistory.png"));
    m_clearButton->setBackgroundImageNamed(QStringLiteral("cearnsearchhistorypressed.png"),
        platform::ImageButton::State::Highlighted);
    connect(m_clearButton, &QAbstractButton::clicked, this, [this] { btnClick(); });
    m_clearButton->hide();
    // Places the button now; a null event makes resizeEvent skip the base call.
    resizeEvent(nullptr);
}

void VEXOSearchHistoryView::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    // Centred across the panel: at a width of 441 the button's x is (441 - 131) / 2 = 155.
    m_clearButton->setGeometry(VEXOCatalogueUtility::frame((width() - 131) / 2.0, 220, 131, 41));
}

void VEXOSearchHistoryView::positionWithRect(const QRect& rect)
{
    // Button visibility is read from the list as it is at this call.
    m_clearButton->setVisible(!m_searchHistoryArray.isEmpty());
    m_table->setGeometry(rect);
    refresh();
}

void VEXOSearchHistoryView::refresh()
{
    m_table->reloadData();
}

void VEXOSearchHistoryView::btnClick()
{
    m_clearButton->hide();
    if (VEXOSearchHistoryDelegate* d = m_delegate.get())
        d->clearnAllSearchHistory();
    // This reloads from the panel's own list, so the rows go only if the delegate has already set
    // an emptied list.
    refresh();
}

int VEXOSearchHistoryView::numberOfRowsInSection(platform::TableView*, int)
{
    return int(m_searchHistoryArray.size());
}

platform::TableViewCell* VEXOSearchHistoryView::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    platform::TableViewCell* cell = tableView->dequeueReusableCell(kCellId);
    if (!cell) {
        cell = new platform::TableViewCell(kCellId);
        cell->setBackgroundColor(Qt::transparent);
        cell->textLabel()->setFont(platform::Fonts::helveticaBold(18));
        auto* line = new platform::ImageView(cell->contentView());
        line->setImageNamed(QStringLiteral("tablespaceline.png"));
        // The line spans y 36 to 38, the foot of a 38-high row.
        line->setGeometry(0, 36, 441, 2);
        platform::setTag(line, kSeparatorTag);
    }
    // value() gives an empty string for a row outside the list.
    cell->textLabel()->setText(m_searchHistoryArray.value(indexPath.row));
    return cell;
}

qreal VEXOSearchHistoryView::heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath&)
{
    return kRowHeight;
}

void VEXOSearchHistoryView::didSelectRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_searchHistoryArray.size())
        return;
    const QString keyword = m_searchHistoryArray.at(indexPath.row);
    if (VEXOSearchHistoryDelegate* d = m_delegate.get())
        d->enterComicListHistory(keyword);
}
