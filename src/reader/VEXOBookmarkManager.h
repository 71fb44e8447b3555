#pragma once

#include "model/VEXOBookMarkDTO.h"
#include "platform/ImageButton.h"
#include "platform/TableView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class VEXODatabaseManager;
class VEXOReadHomePageViewController;

namespace platform {
class Label;
}

// The reader's bookmark list, slid in from the right edge over half the
// reading screen. It lists the bookmarks of every comic, newest or oldest
// first, deletes one with a swipe of its row, and opens a chosen bookmark
// in the reading screen, also one of another comic. The reading screen adds
// the bookmarks; this list only reads and deletes them.
//
// It is a child of the reading screen and goes with it if the screen goes
// first; closed, it removes its views and itself once.
class VEXOBookmarkManager : public QObject, public platform::TableViewDataSource, public platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 122;

    // `frame` is the zero-width strip at the right edge the panel slides
    // from: x 768 in portrait, anything else landscape.
    VEXOBookmarkManager(const QRect& frame, VEXOReadHomePageViewController* parentPointer);
    ~VEXOBookmarkManager() override;

    // Opens a list over the reading screen.
    static VEXOBookmarkManager* openOn(VEXOReadHomePageViewController* screen);

    QWidget* mybookmarkView() const { return m_mybookmarkView; }
    platform::ImageButton* mengbanBtn() const { return m_mengbanBtn; }
    platform::ImageButton* sortBtn() const { return m_sortBtn; }
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::TableView* bookmarkTableView() const { return m_bookmarkTableView; }
    const QList<VEXOBookMarkDTO>& mybookmarkList() const { return m_mybookmarkList; }
    // 1 newest first, 0 oldest first.
    int bookmarkType() const { return m_bookmarkType; }
    bool isClosing() const { return m_closing; }

    // Reads the bookmarks from the store again, lays out and switches the
    // order.
    void updateBookmarkInfo();
    // Every stored bookmark, newest first.
    QList<VEXOBookMarkDTO> getBookmarkList() const;
    void bookmarkSort();
    // The order button: its picture, then the other order.
    void chapterSort();
    // Deletes the row's bookmark from the store and the row from the list.
    void deleteCurrentBookmark(int row);
    void layoutSubView();
    // Closes the list (the dim layer's tap).
    void mengbanBtnClick();

    static QList<VEXOBookMarkDTO> sortBookmarkByPositiveUpdate(const QList<VEXOBookMarkDTO>& list);
    static QList<VEXOBookMarkDTO> sortBookmarkByAntitionUpdate(const QList<VEXOBookMarkDTO>& list);

    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void commitEditingStyle(platform::TableView* tableView, platform::TableViewCell::EditingStyle style,
        const platform::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;

protected:
    // Follows the reading screen when the device turns.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void screenTurned();
    platform::TableViewCell* DefaultCellForTableView(platform::TableView* tableView);
    void sortBookmarkPositive();
    void sortBookmarkAntitone();

    QPointer<VEXOReadHomePageViewController> m_readHomeController;
    QPointer<platform::ImageButton> m_mengbanBtn;
    QPointer<QWidget> m_mybookmarkView;
    platform::ImageButton* m_sortBtn = nullptr;
    QWidget* m_headerImage = nullptr;
    platform::Label* m_titleLabel = nullptr;
    platform::TableView* m_bookmarkTableView = nullptr;
    VEXODatabaseManager& m_dbM;
    QList<VEXOBookMarkDTO> m_mybookmarkList;
    int m_bookmarkType = 0;
    bool m_portrait = true;
    bool m_closing = false;
};
