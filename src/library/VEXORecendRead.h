#pragma once

#include "library/VEXOMyRecentreadCell.h"
#include "model/VEXORecendReadDTO.h"
#include "platform/TableView.h"

#include <QList>
#include <QWidget>

#include <optional>

class VEXODatabaseManager;
class VEXOPersistenceManager;

// The "最近阅读" tab of the bookshelf screen: the comics read lately, one row
// each, newest or oldest first. A row opens the reader where it was left; in
// edit mode a row's delete button removes the comic from the list (its
// reading position for the comic page stays). Every re-sort reads the store
// again.
class VEXORecendRead : public QWidget,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate,
                       public VEXOMyRecentreadCellDelegate {
    Q_OBJECT
public:
    explicit VEXORecendRead(const QRect& frame, QWidget* parent = nullptr);
    ~VEXORecendRead() override;

    // 0 newest first, any other value oldest first.
    int recendReadType() const { return m_recendReadType; }
    void setRecendReadType(int type) { m_recendReadType = type; }
    bool isEdit() const { return m_isEdit; }
    void setIsEdit(bool on) { m_isEdit = on; }
    // Reads the store again and sorts by the type.
    void updateSort();
    // Lays the table out for the list's frame and sorts again.
    void recendReadToOrientation(int orientation);

    platform::TableView* recendReadTableView() const { return m_recendReadTableView; }
    const QList<VEXORecendReadDTO>& recendReadArray() const { return m_recendReadArray; }
    // The record of a row; none for the empty row.
    std::optional<VEXORecendReadDTO> recordAt(const platform::IndexPath& indexPath) const;

    // The stored recent reads as records, in the store's order (newest
    // first).
    QList<VEXORecendReadDTO> getRecentReadArray() const;
    // Removes the comic's recent-read row from the store and its record
    // from the list.
    void deleteRecendread(const VEXORecendReadDTO& record);
    void deleteARecentRead(const VEXORecendReadDTO& record) override;

    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initRecentArray();
    void refresh();
    void sortRecendReadPositive();
    void sortRecendReadAntitone();

    platform::TableView* m_recendReadTableView = nullptr;
    QList<VEXORecendReadDTO> m_recendReadArray;
    int m_recendReadType = 0;
    QList<VEXORecendReadDTO> m_recendReadAntitoneArray;
    QList<VEXORecendReadDTO> m_recendReadPositiveArray;
    VEXOPersistenceManager& m_pm;
    VEXODatabaseManager& m_dbM;
    bool m_isEdit = false;
    bool m_drawn = false;
};
