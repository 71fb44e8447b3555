/*
 * Runs the bookshelf screen. The constructor puts the selection highlight and three tab labels in
 * the head bar, and the first show adds the edit and sort buttons and opens the shelf tab. A tab
 * tap moves the highlight and calls showTab, which leaves edit mode, makes its list on first use,
 * applies the sort button and raises that list. Both buttons keep their state in their titles: the
 * edit title says whether edit mode is on, and the sort title says which order the next tap
 * applies.
 */
#include "library/VEXOBookshelfView.h"

#include "library/VEXOBookMark.h"
#include "library/VEXORecendRead.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

namespace {

// sortAction and editAction read their state back by comparing button titles with these strings,
// so the strings must stay distinct from each other.
const QString kEdit = QStringLiteral("编辑");
const QString kCancel = QStringLiteral("取消");
const QString kByTime = QStringLiteral("时间");
const QString kByLetter = QStringLiteral("A-Z");
const QString kUp = QStringLiteral("排序↑");
const QString kDown = QStringLiteral("排序↓");

// Tags 1000 to 1002 map to x 30, 143 and 256; y 9.5 rounds to 10 in toRect.
QRect tabFrame(int tag)
{
    return QRectF(30 + 113 * (tag - VEXOBookshelfView::kShelfTab), 9.5, 91, 28).toRect();
}

platform::ImageButton* headButton(QWidget* head, int tag, const QString& background, const QRectF& frame)
{
    auto* button = new platform::ImageButton(head);
    platform::setTag(button, tag);
    button->setBackgroundImageNamed(background);
    button->setTitleColor(Qt::black);
    button->setFont(platform::Fonts::helvetica(15));
    button->setGeometry(frame.toRect());
    button->show();
    return button;
}

} // namespace

VEXOBookshelfView::VEXOBookshelfView(const QRect& frame, QWidget* parent)
    : VEXOFatherView(frame, parent)
{
    platform::setBackgroundColor(this, Qt::white);
    // Made first, so it lies behind the tab labels.
    m_selectImageView = new platform::ImageView(headView());
    m_selectImageView->setImageNamed(QStringLiteral("btnbackgroundtwopressed.png"));
    m_selectImageView->setGeometry(tabFrame(kShelfTab));

    const QString titles[3] = { QStringLiteral("我的书架"), QStringLiteral("最近阅读"), QStringLiteral("我的书签") };
    for (int i = 0; i < 3; ++i) {
        auto* label = new VEXOBookShelfButton(headView());
        platform::setTag(label, kShelfTab + i);
        label->setText(titles[i]);
        label->setGeometry(tabFrame(kShelfTab + i));
        label->setDelegate(this);
        m_labelArray.append(label);
    }
}

// The labels and the shelf list are children that Qt deletes after this body has run, so their
// delegate pointers are cleared first; a late tap or request then cannot reach this half-destroyed
// screen.
VEXOBookshelfView::~VEXOBookshelfView()
{
    for (VEXOBookShelfButton* label : std::as_const(m_labelArray))
        label->setDelegate(nullptr);
    if (m_bookShelfView)
        m_bookShelfView->setDelegate(nullptr);
}

VEXOBookShelfButton* VEXOBookshelfView::tabLabel(int tag) const
{
    const int i = tag - kShelfTab;
    return i >= 0 && i < m_labelArray.size() ? m_labelArray.at(i) : nullptr;
}

void VEXOBookshelfView::showEvent(QShowEvent* event)
{
    VEXOFatherView::showEvent(event);
    // m_editButton is null only before firstDrawing, so it serves as the first-show flag.
    if (!m_editButton)
        firstDrawing();
}

void VEXOBookshelfView::firstDrawing()
{
    m_editButton = headButton(headView(), kEditButtonTag, QStringLiteral("bookshelf_buttonbackground.png"),
        QRectF(369, 7.5, 54, 31));
    m_editButton->setTitle(kEdit);
    connect(m_editButton, &QAbstractButton::clicked, this, &VEXOBookshelfView::editAction);
    m_sortButton = headButton(headView(), kSortButtonTag, QStringLiteral("bookshelfbuttton_background.png"),
        QRectF(369 + 54, 7.5, 54, 31));
    connect(m_sortButton, &QAbstractButton::clicked, this, &VEXOBookshelfView::sortAction);
    // The list rect must exist before showTab, which makes the shelf list with it; showTab also
    // needs both buttons to exist.
    computeViewRect();
    showTab(Tab::Shelf);
}

void VEXOBookshelfView::computeViewRect()
{
    const QRect head = headView()->geometry();
    // The area under the head bar, inset on both sides by the bar's x; e.g. a head at (10, 0) that
    // is 46 high, in a 768 x 1004 screen, gives (10, 46, 748, 958).
    m_viewRect = QRect(head.x(), head.y() + head.height(), width() - 2 * head.x(),
        height() - head.y() - head.height());
}

QWidget* VEXOBookshelfView::frontList() const
{
    // With neither flag set, as before any tab has shown, the recent-reads pointer is returned,
    // and it may be null.
    if (m_isBookshelf)
        return m_bookShelfView;
    if (m_isBookmark)
        return m_bookMarkView;
    return m_recendReadView;
}

void VEXOBookshelfView::setListEdit(bool on)
{
    if (m_isBookshelf) {
        if (m_bookShelfView)
            m_bookShelfView->setIsEdit(on);
    } else if (m_isBookmark) {
        if (m_bookMarkView)
            m_bookMarkView->setIsEdit(on);
    } else if (m_recendReadView) {
        m_recendReadView->setIsEdit(on);
    }
}

void VEXOBookshelfView::showTab(Tab tab)
{
    // Out of edit mode on the list that was in front.
    if (m_editButton->title() == kCancel)
        m_editButton->setTitle(kEdit);
    setListEdit(false);
    updateView();

    QWidget* list = nullptr;
    switch (tab) {
    case Tab::Shelf:
        if (!m_bookShelfView) {
            m_bookShelfView = new VEXOBoolshelf(m_viewRect, this);
            m_bookShelfView->bookshelfToOrientation(m_bookshelfToOrientation);
            m_bookShelfView->setDelegate(this);
        }
        list = m_bookShelfView;
        m_sortButton->setTitle(kByTime);
        break;
    case Tab::RecentReads:
        if (!m_recendReadView)
            m_recendReadView = new VEXORecendRead(m_viewRect, this);
        list = m_recendReadView;
        m_sortButton->setTitle(kDown);
        break;
    case Tab::Bookmarks:
        if (!m_bookMarkView)
            m_bookMarkView = new VEXOBookMark(m_viewRect, this);
        list = m_bookMarkView;
        m_sortButton->setTitle(kDown);
        break;
    }
    // The three flags are set together so exactly one is true; setListEdit, sortAction and
    // editAction pick their list by them.
    m_isBookshelf = tab == Tab::Shelf;
    m_isRecendread = tab == Tab::RecentReads;
    m_isBookmark = tab == Tab::Bookmarks;
    // showTab has just set the title, so this pass always applies the same order: by update for
    // the shelf (the title then reads "A-Z"), and type 1 for the other lists (the title then reads
    // "排序↑").
    sortAction();

    // Only the list in front is shown: the others lie under it anyway.
    for (QWidget* other : { static_cast<QWidget*>(m_bookShelfView), static_cast<QWidget*>(m_recendReadView),
             static_cast<QWidget*>(m_bookMarkView) }) {
        if (other && other != list)
            other->hide();
    }
    list->show();
    list->raise();
}

void VEXOBookshelfView::sortAction()
{
    if (m_isBookshelf) {
        // Taxis 0 is the update order and 1 the first-letter order; the title names the order the
        // next tap applies, so "时间" applies the update order and then shows "A-Z".
        if (m_sortButton->title() == kByTime) {
            m_bookShelfView->setBookTaxis(0);
            m_sortButton->setTitle(kByLetter);
        } else {
            m_bookShelfView->setBookTaxis(1);
            m_sortButton->setTitle(kByTime);
        }
    } else {
        // A "排序↑" title gives type 0 and then "排序↓"; any other title gives type 1 and then "排序↑",
        // so taps alternate.
        const int type = m_sortButton->title() == kUp ? 0 : 1;
        if (m_isBookmark) {
            if (m_bookMarkView) {
                m_bookMarkView->setSortType(type);
                m_bookMarkView->updateSort();
            }
        } else if (m_recendReadView) {
            m_recendReadView->setRecendReadType(type);
            m_recendReadView->updateSort();
        }
        m_sortButton->setTitle(type == 0 ? kDown : kUp);
    }
    updateView();
}

void VEXOBookshelfView::editAction()
{
    // A "取消" title means edit mode is on, so this tap turns it off; the front list is then sorted
    // again so its rows show the new edit state.
    const bool leave = m_editButton->title() == kCancel;
    setListEdit(!leave);
    if (m_isBookshelf) {
        if (m_bookShelfView)
            m_bookShelfView->updateSort();
    } else if (m_isBookmark) {
        if (m_bookMarkView)
            m_bookMarkView->updateSort();
    } else if (m_recendReadView) {
        m_recendReadView->updateSort();
    }
    m_editButton->setTitle(leave ? kEdit : kCancel);
}

void VEXOBookshelfView::updateView()
{
    if (m_bookShelfView)
        m_bookShelfView->updateSort();
    if (m_bookMarkView)
        m_bookMarkView->updateSort();
    if (m_recendReadView)
        m_recendReadView->updateSort();
}

void VEXOBookshelfView::myLabel(VEXOBookShelfButton* label, int tag)
{
    Q_UNUSED(label);
    // A tap on the current tab, or any tap before the first show (no buttons yet), does nothing.
    if (tag == m_currentTag || !m_editButton)
        return;
    m_currentTag = tag;
    for (VEXOBookShelfButton* tab : std::as_const(m_labelArray)) {
        if (platform::tag(tab) != tag)
            tab->setTextColor(Qt::white);
    }
    // Only the highlight pointer and the tag are captured; the highlight moves to the tapped tab's
    // frame over 0.2 seconds at a steady speed.
    platform::ImageView* selection = m_selectImageView;
    platform::animate(this, 0.2, platform::Curve::Linear, [selection, tag](platform::Animator& a) {
        a.geometry(selection, tabFrame(tag));
    });
    switch (tag) {
    case kShelfTab: showTab(Tab::Shelf); break;
    case kRecentTab: showTab(Tab::RecentReads); break;
    case kBookmarkTab: showTab(Tab::Bookmarks); break;
    default: break;
    }
}

void VEXOBookshelfView::bookShelfToOrientation(int orientation)
{
    // Lists not yet made pick up the new rect when showTab makes them, and the shelf list is also
    // given the stored orientation then.
    m_bookshelfToOrientation = orientation;
    computeViewRect();
    if (m_bookShelfView) {
        m_bookShelfView->setGeometry(m_viewRect);
        m_bookShelfView->bookshelfToOrientation(orientation);
    }
    if (m_bookMarkView) {
        m_bookMarkView->setGeometry(m_viewRect);
        m_bookMarkView->bookmarkToOrientation(orientation);
    }
    if (m_recendReadView) {
        m_recendReadView->setGeometry(m_viewRect);
        m_recendReadView->recendReadToOrientation(orientation);
    }
}

// Both spellings reach the same pair below, which pass the request to the screen's own delegate
// and do nothing when it has none.
void VEXOBookshelfView::boolShelfInView()
{
    bookShelfInView();
}

void VEXOBookshelfView::boolShelfOutView()
{
    bookShelfOutView();
}

void VEXOBookshelfView::bookShelfInView()
{
    if (VEXOFatherViewDelegate* root = delegate())
        root->fatherToucuInView();
}

void VEXOBookshelfView::bookShelfOutView()
{
    if (VEXOFatherViewDelegate* root = delegate())
        root->fatherToucuOutView();
}
