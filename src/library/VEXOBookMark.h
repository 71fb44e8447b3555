#pragma once

#include "library/VEXOMyBookmarkCell.h"
#include "model/VEXOBookMarkDTO.h"
#include "platform/TableView.h"

#include <QList>
#include <QWidget>

#include <optional>

class VEXODatabaseManager;
class VEXOPersistenceManager;

namespace platform {
class Label;
}

// The "我的书签" tab of the bookshelf screen: every bookmark of the store,
// newest or oldest first, under a band that counts them. A row opens the
// reader at the marked page; in edit mode a row's delete button removes the
// bookmark. Every re-sort reads the store again.
class VEXOBookMark : public QWidget,
                     public platform::TableViewDataSource,
                     public platform::TableViewDelegate,
                     public VEXOMyBookmarkCellDelegate {
    Q_OBJECT
public:
    static constexpr int kHeaderTag = 200;
    static constexpr int kHeaderLabelTag = 201;

    explicit VEXOBookMark(const QRect& frame, QWidget* parent = nullptr);
    ~VEXOBookMark() override;

    // 0 newest first, any other value oldest first.
    int sortType() const { return m_sortType; }
    void setSortType(int type) { m_sortType = type; }
    bool isEdit() const { return m_isEdit; }
    void setIsEdit(bool on) { m_isEdit = on; }
    // Reads the store again and sorts by the sort type.
    void updateSort();
    // Lays the table out for the list's frame and sorts again.
    void bookmarkToOrientation(int orientation);

    platform::TableView* bookMarkTable() const { return m_bookMarkTable; }
    const QList<VEXOBookMarkDTO>& bookMarkArray() const { return m_bookMarkArray; }
    platform::Label* headerLabel() const { return m_headerLabel; }
    // The record of a row; none for the empty row.
    std::optional<VEXOBookMarkDTO> recordAt(const platform::IndexPath& indexPath) const;

    // The stored bookmarks as records, in the store's order (newest first).
    QList<VEXOBookMarkDTO> getBookmarkArray() const;
    // Removes the bookmark of the record's comic and page from the store,
    // and the record from the list.
    void deleteBookmark(const VEXOBookMarkDTO& record);
    void deleteBookMark(const VEXOBookMarkDTO& record) override;

    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initArray();
    void initHeadView();
    void refresh();
    void sortBookmarkPositive();
    void sortBookmarkAntitone();

    platform::TableView* m_bookMarkTable = nullptr;
    QList<VEXOBookMarkDTO> m_bookMarkArray;
    QList<VEXOBookMarkDTO> m_bookMarkPositiveArray;
    QList<VEXOBookMarkDTO> m_bookMarkAntitoneArray;
    int m_sortType = 0;
    VEXOPersistenceManager& m_pm;
    VEXODatabaseManager& m_dbM;
    bool m_isEdit = false;
    QWidget* m_headerView = nullptr;
    platform::Label* m_headerLabel = nullptr;
    bool m_drawn = false;
};
