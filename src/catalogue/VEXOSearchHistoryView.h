#pragma once

#include "platform/DelegatePointer.h"
#include "platform/TableView.h"

#include <QStringList>
#include <QWidget>

namespace platform {
class ImageButton;
}

class VEXOSearchHistoryDelegate {
public:
    virtual ~VEXOSearchHistoryDelegate() = default;
    // A keyword of the list was chosen.
    virtual void enterComicListHistory(const QString& keyword) = 0;
    // The clear button was pressed.
    virtual void clearnAllSearchHistory() = 0;
};

// The panel under the search bar that lists the last searched keywords,
// newest first: a tap searches one again, "清除历史记录" empties the list.
class VEXOSearchHistoryView : public QWidget,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kClearButtonTag = 554444;
    static constexpr qreal kRowHeight = 38;

    explicit VEXOSearchHistoryView(const QRect& frame, QWidget* parent = nullptr);

    QStringList searchHistoryArray() const { return m_searchHistoryArray; }
    void setSearchHistoryArray(const QStringList& keywords) { m_searchHistoryArray = keywords; }
    void setDelegate(VEXOSearchHistoryDelegate* delegate) { m_delegate.reset(delegate); }

    // Places the keyword table and shows the clear button only for a
    // non-empty list; then refreshes.
    void positionWithRect(const QRect& rect);
    void refresh();
    // The clear button's action.
    void btnClick();

    platform::TableView* searchHistoryTable() const { return m_table; }
    platform::ImageButton* clearButton() const { return m_clearButton; }

    // platform::TableViewDataSource
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    // platform::TableViewDelegate
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList m_searchHistoryArray;
    platform::TableView* m_table = nullptr;
    platform::ImageButton* m_clearButton = nullptr;
    platform::DelegatePointer<VEXOSearchHistoryDelegate> m_delegate;
};
