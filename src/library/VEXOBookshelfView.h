#pragma once

#include "common/VEXOFatherView.h"
#include "library/VEXOBookShelfButton.h"
#include "library/VEXOBoolshelf.h"

#include <QList>
#include <QRect>

class VEXOBookMark;
class VEXORecendRead;

namespace platform {
class ImageButton;
class ImageView;
}

// The bookshelf screen (dock entry 105): three tabs in its head bar, "我的书架"
// (the shelf list), "最近阅读" (recent reads) and "我的书签" (bookmarks), with
// the edit button and the sort button, which act on the list in front. Each
// list is made the first time its tab shows and kept.
class VEXOBookshelfView : public VEXOFatherView, public VEXOBookShelfButtondelegate, public VEXOBoolshelfDelegate {
    Q_OBJECT
public:
    static constexpr int kShelfTab = 1000;
    static constexpr int kRecentTab = 1001;
    static constexpr int kBookmarkTab = 1002;
    static constexpr int kEditButtonTag = 571;
    static constexpr int kSortButtonTag = 572;

    explicit VEXOBookshelfView(const QRect& frame, QWidget* parent = nullptr);
    ~VEXOBookshelfView() override;

    // Sorts every list made so far again (shelf, bookmarks, recent reads).
    void updateView();
    // Lays the screen and its lists out for an interface orientation.
    void bookShelfToOrientation(int orientation);
    int orientation() const { return m_bookshelfToOrientation; }

    // A tab label was tapped.
    void myLabel(VEXOBookShelfButton* label, int tag) override;
    void boolShelfInView() override;
    void boolShelfOutView() override;

    // The sort and edit buttons' actions.
    void sortAction();
    void editAction();

    int currentTag() const { return m_currentTag; }
    bool isBookshelf() const { return m_isBookshelf; }
    bool isBookmark() const { return m_isBookmark; }
    bool isRecendread() const { return m_isRecendread; }
    QRect viewRect() const { return m_viewRect; }
    // Null until their tab has shown.
    VEXOBoolshelf* bookShelfView() const { return m_bookShelfView; }
    VEXOBookMark* bookMarkView() const { return m_bookMarkView; }
    VEXORecendRead* recendReadView() const { return m_recendReadView; }
    VEXOBookShelfButton* tabLabel(int tag) const;
    platform::ImageView* selectImageView() const { return m_selectImageView; }
    // Null until the screen was first shown.
    platform::ImageButton* editButton() const { return m_editButton; }
    platform::ImageButton* sortButton() const { return m_sortButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Tab { Shelf, RecentReads, Bookmarks };

    void firstDrawing();
    void computeViewRect();
    void showTab(Tab tab);
    void setListEdit(bool on);
    QWidget* frontList() const;
    void bookShelfInView();
    void bookShelfOutView();

    int m_currentTag = 0;
    QList<VEXOBookShelfButton*> m_labelArray;
    platform::ImageView* m_selectImageView = nullptr;
    VEXOBoolshelf* m_bookShelfView = nullptr;
    VEXOBookMark* m_bookMarkView = nullptr;
    VEXORecendRead* m_recendReadView = nullptr;
    QRect m_viewRect;
    bool m_isBookshelf = false;
    bool m_isBookmark = false;
    bool m_isRecendread = false;
    int m_bookshelfToOrientation = 0;
    platform::ImageButton* m_editButton = nullptr;
    platform::ImageButton* m_sortButton = nullptr;
};
