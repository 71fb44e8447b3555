#pragma once

#include "common/VEXOBookshelfRequests.h"
#include "common/VEXOScreenMakers.h"
#include "library/VEXOBookshelfOrder.h"
#include "library/VEXOMyBookshelfCell.h"
#include "model/VEXOBookShelf.h"
#include "model/VEXOBookShelfDTO.h"
#include "platform/AlertView.h"
#include "platform/TableView.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class VEXOBookShelfManager;

namespace platform {
class ImageButton;
class Label;
class ProgressHUD;
}

// Told by the shelf list that it laid a comic page over the root view, and
// that the page has closed again.
class VEXOBoolshelfDelegate {
public:
    virtual ~VEXOBoolshelfDelegate() = default;
    virtual void boolShelfInView() = 0;
    virtual void boolShelfOutView() = 0;
};

// The "我的书架" tab of the bookshelf screen: the local shelf in update order
// (new chapters, then unread, then the rest) or in first-letter sections,
// under a header that counts the shelf and holds the sync button. A row
// opens the comic's page; in edit mode a row's delete button takes the
// comic off the shelf (signed in only, since the site is told too).
//
// The web shelf sync (VEXOBoolshelfSync.cpp): a sync sends every entry as an
// add record, a delete sends one delete record (VEXOBookshelfRequests, which
// also adds the comics of the site's answer that are not on the shelf yet).
// A comic leaves the shelf as VEXOBookshelfRemoval takes it off: its delete
// is kept before, and until the site has taken it every shelf request
// carries it ahead of its own records.
class VEXOBoolshelf : public QWidget,
                      public platform::TableViewDataSource,
                      public platform::TableViewDelegate,
                      public VEXOMyBookshelfCellDelegate,
                      public VEXOComicHomePageViewDelegate,
                      public platform::AlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kHeaderTag = 550;
    static constexpr int kHeaderLabelTag = 551;
    static constexpr int kSyncAlertTag = 5501;

    // Builds the table and the sync request object for the list area;
    // nothing is loaded yet.
    explicit VEXOBoolshelf(const QRect& frame, QWidget* parent = nullptr);
    ~VEXOBoolshelf() override;

    // Lays the table (and the header) out for the list's frame, sorts again
    // and moves an open comic page to the orientation's place.
    void bookshelfToOrientation(int orientation);
    int orientation() const { return m_bookshelfToOrientation; }
    // Loads the list's copy of the shelf, brings the header up to date
    // (building it, with the automatic sync, the first time) and sorts by the
    // current mode.
    void updateSort();

    // 0 by update, 1 by first letter.
    int bookTaxis() const { return m_bookTaxis; }
    void setBookTaxis(int taxis) { m_bookTaxis = taxis; }
    bool isEdit() const { return m_isEdit; }
    void setIsEdit(bool on) { m_isEdit = on; }
    // Not owned; the bookshelf screen sets itself.
    VEXOBoolshelfDelegate* delegate() const { return m_delegate; }
    void setDelegate(VEXOBoolshelfDelegate* delegate) { m_delegate = delegate; }

    platform::TableView* bookshelfTableView() const { return m_bookshelfTableView; }
    const QList<VEXOBookShelfDTO>& bookshelfArray() const { return m_bookshelfArray; }
    const QList<VEXOBookShelfDTO>& updateTimeBookshelfList() const { return m_updateTimeBookshelfList; }
    const QStringList& sectionNames() const { return m_sectionNames; }
    // The row record at a row of the table as it shows now; none for the
    // empty-shelf row.
    std::optional<VEXOBookShelfDTO> recordAt(const platform::IndexPath& indexPath) const;
    // The header (tag 550), its label (551) and its sync button; null until
    // the header is built.
    QWidget* headerView() const { return m_headerView; }
    platform::Label* headerLabel() const { return m_headerLabel; }
    platform::ImageButton* synchronousBtn() const { return m_synchronousBtn; }

    // The header's text for a shelf of `count` comics: the count and the
    // room left, never below 0.
    static QString headerText(int count, int capacity);

    // ---- Sync ----
    // The add records of every shelf entry, in the manager's order.
    QString comicIdsData() const;
    // The delete record of the entry; the empty text without one.
    static QString deleteComicIdsDate(const std::optional<VEXOBookShelf>& entry);
    // The sync button: asks the network afresh, then, without a network,
    // the offline alert, else the confirmation (its text depends on the
    // sign-in).
    void bookshelfCogradient();
    // Sends the delete of an entry already taken off the local shelf (and
    // its record kept), under the progress overlay "正从书架删除...".
    void deleteBookshelfSever(const VEXOBookShelf& entry);
    // The rows of an answer as new shelf entries, in reply order.
    QList<VEXOBookShelf> getBookshelfInfoSyn(const QJsonObject& reply) const;
    // What a merge added to the shelf (VEXOBookshelfRequests::merge).
    using Merged = VEXOBookshelfRequests::Merged;
    // Adds the entries whose comics are not on the shelf yet (each once, and
    // no more than fit) and stores them; entries the store could not keep
    // are not on the shelf and not counted.
    Merged handleSynToTheLocalBookShelf(const QList<VEXOBookShelf>& entries);
    // Shelf requests waiting for their answer.
    int requestsInFlight() const { return m_shelfRequests.inFlight(); }

    // ---- Callbacks ----
    void removeComicHomePage(QWidget* comicHomePage) override;
    void deleteABookshelf(const VEXOBookShelfDTO& record) override;
    void alertView(platform::AlertView* alertView, int buttonIndex) override;

    // Table.
    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    QString titleForHeaderInSection(platform::TableView* tableView, int section) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadCopy();
    // The row of the comic leaves the list shown.
    void dropShelfRow(const QString& comicId);
    // "正从书架删除..." over the table, from the tap until no delete is
    // being kept or sent.
    void showDeleteOverlay();
    void hideDeleteOverlayWhenDone();
    void initHeadView();
    void layoutHeadView();
    void sortByUpdate();
    void sortByFirstLetter();
    void askToSync(bool reachable);
    void sendSync();
    // A sync's or delete's answer.
    void shelfAnswered(const VEXOBookshelfRequests::Answer& answer);
    // Sends the signed-out user to the user panel's sign-in page.
    static void loginJump();

    platform::TableView* m_bookshelfTableView = nullptr;
    VEXOBookShelfManager& m_bookShelfManager;
    int m_bookTaxis = 0;
    QStringList m_bookshelfA_ZArray;
    QList<VEXOBookshelfOrder::Section> m_bookshelfNameFirstLetterList;
    QStringList m_sectionNames;
    QList<VEXOBookShelfDTO> m_updateTimeBookshelfList;
    QWidget* m_headerView = nullptr;
    platform::Label* m_headerLabel = nullptr;
    platform::ImageButton* m_synchronousBtn = nullptr;
    VEXOBookshelfRequests m_shelfRequests { m_bookShelfManager,
        [this](const VEXOBookshelfRequests::Answer& answer) { shelfAnswered(answer); } };
    // Comics whose delete record is on its way to the disk.
    QSet<QString> m_deletesBeingKept;
    QPointer<platform::ProgressHUD> m_deleteOverlay;
    bool m_isEdit = false;
    // The sync button's fresh network probe is under way.
    bool m_syncProbing = false;
    VEXOBoolshelfDelegate* m_delegate = nullptr;
    QList<VEXOBookShelfDTO> m_bookshelfArray;
    int m_bookshelfToOrientation = 0;
    bool m_drawn = false;
};
