// The category list's head buttons, their drop-down menus and the layout
// toggle.

#include "catalogue/VEXOCatalogueUtility.h"
#include "catalogue/VEXOSortView.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewTag.h"

namespace {

struct HeadButton {
    int tag;
    const char16_t* title;
    qreal x;
};

// Left to right; each x equals the x of the menu built for that tag in buildMenus (40, 179, 318),
// so every menu drops straight below its own button.
constexpr HeadButton kHeadButtons[] = {
    { VEXOSortView::kThemeButtonTag, u"作品题材", 40 },
    { VEXOSortView::kSerialButtonTag, u"作品进度", 179 },
    { VEXOSortView::kSortButtonTag, u"作品排列", 318 },
};

// Head images mark which head button is pressed; entry images mark the last chosen entry inside a
// menu.
const QString kHeadNormal = QStringLiteral("btnbackgroundthree.png");
const QString kHeadPressed = QStringLiteral("btnbackgroundthreepressed.png");
const QString kEntryNormal = QStringLiteral("btnbackgroundfour.png");
const QString kEntryPressed = QStringLiteral("btnbackgroundfourpressed.png");

} // namespace

// Creates one head button per kHeadButtons entry in headView(), each of whose press goes to
// setPopbutton with that button, then the three menus with this view as delegate so entry choices
// come back through switchTheme, switchSerial and switchSort. The menus start at y 57.5 with zero
// height and are raised above the siblings made before them. m_headButtons and the menu pointers
// are only filled here, and the other methods in this file dereference them.
void VEXOSortView::buildMenus()
{
    for (const HeadButton& b : kHeadButtons) {
        auto* button = new platform::ImageButton(headView());
        platform::setTag(button, b.tag);
        button->setTitle(QString::fromUtf16(b.title));
        button->setTitleColor(Qt::white);
        button->setFont(platform::Fonts::helveticaBold(18));
        button->setBackgroundImageNamed(kHeadNormal);
        button->setGeometry(VEXOCatalogueUtility::frame(b.x, 9.5, 109, 28));
        connect(button, &QAbstractButton::pressed, this, [this, button] { setPopbutton(button); });
        m_headButtons.append(button);
    }
    m_theme = new VEXOTheme(VEXOCatalogueUtility::frame(40, 57.5, 125, 0), this);
    m_theme->setDelegate(this);
    m_serial = new VEXOSerial(VEXOCatalogueUtility::frame(179, 57.5, 125, 0), this);
    m_serial->setDelegate(this);
    m_sort = new VEXOSort(VEXOCatalogueUtility::frame(318, 57.5, 125, 0), this);
    m_sort->setDelegate(this);
    for (VEXOCategoryMenu* menu : { static_cast<VEXOCategoryMenu*>(m_theme), static_cast<VEXOCategoryMenu*>(m_serial),
             static_cast<VEXOCategoryMenu*>(m_sort) }) {
        menu->show();
        menu->raise();
    }
    // As the list first shows: every menu closed, the theme button pressed.
    headButton(kThemeButtonTag)->setBackgroundImageNamed(kHeadPressed);
}

// Any tag other than the three head button tags gives null, which makes setPopbutton return
// without changing anything.
VEXOCategoryMenu* VEXOSortView::menuOfHeadButton(int tag) const
{
    switch (tag) {
    case kThemeButtonTag: return m_theme;
    case kSerialButtonTag: return m_serial;
    case kSortButtonTag: return m_sort;
    default: return nullptr;
    }
}

// Asks each menu in turn whether it owns the tag and returns the first that does; null when none
// does, so setPopbutton then highlights nothing. All three menus must already exist.
VEXOCategoryMenu* VEXOSortView::menuOfEntry(int tag) const
{
    for (VEXOCategoryMenu* menu : { static_cast<VEXOCategoryMenu*>(m_theme), static_cast<VEXOCategoryMenu*>(m_serial),
             static_cast<VEXOCategoryMenu*>(m_sort) }) {
        if (menu->hasEntry(tag))
            return menu;
    }
    return nullptr;
}

// Resets the pressed menu's entries, marks only the pressed head button, closes every other open
// menu, then toggles the pressed one: viewStart on an open menu closes it (as closemenuView also
// uses it), viewEnd opens a closed one.
void VEXOSortView::setPopbutton(QAbstractButton* headButtonPressed)
{
    const int tag = platform::tag(headButtonPressed);
    VEXOCategoryMenu* own = menuOfHeadButton(tag);
    if (!own)
        return;
    for (platform::ImageButton* entry : own->entries())
        entry->setBackgroundImageNamed(kEntryNormal);
    for (platform::ImageButton* button : m_headButtons)
        button->setBackgroundImageNamed(button == headButtonPressed ? kHeadPressed : kHeadNormal);
    for (VEXOCategoryMenu* menu : { static_cast<VEXOCategoryMenu*>(m_theme), static_cast<VEXOCategoryMenu*>(m_serial),
             static_cast<VEXOCategoryMenu*>(m_sort) }) {
        if (menu != own && menu->isOpen())
            menu->viewStart();
    }
    if (own->isOpen())
        own->viewStart();
    else
        own->viewEnd();
    // Runs after the reset above, so when the last chosen entry sits in the menu just toggled, its
    // pressed image is put back instead of being left cleared.
    if (VEXOCategoryMenu* chosenMenu = menuOfEntry(m_lastChosenTag))
        chosenMenu->entryWithTag(m_lastChosenTag)->setBackgroundImageNamed(kEntryPressed);
}

// The null check lets this run even when the menus have not been built.
void VEXOSortView::closemenuView()
{
    for (VEXOCategoryMenu* menu : { static_cast<VEXOCategoryMenu*>(m_theme), static_cast<VEXOCategoryMenu*>(m_serial),
             static_cast<VEXOCategoryMenu*>(m_sort) }) {
        if (menu && menu->isOpen())
            menu->viewStart();
    }
}

// Category numbers follow the header: 0 theme, 2 serial state, 3 sort.
void VEXOSortView::switchTheme(QAbstractButton* entry)
{
    chooseEntry(entry, 0);
}

void VEXOSortView::switchSerial(QAbstractButton* entry)
{
    chooseEntry(entry, 2);
}

void VEXOSortView::switchSort(QAbstractButton* entry)
{
    chooseEntry(entry, 3);
}

// Records the entry's tag for setPopbutton's highlight and switches the category even when the tag
// maps to no value.
void VEXOSortView::chooseEntry(QAbstractButton* entry, int category)
{
    const int tag = platform::tag(entry);
    m_lastChosenTag = tag;
    m_comicCategory = category;
    // An entry outside its menu's range sets the category only.
    switch (category) {
    case 0:
        // themeForTag returning 0 means no theme, while the serial and sort lookups signal none
        // with a negative value, so a serial or sort of 0 is accepted.
        if (const int theme = VEXOTheme::themeForTag(tag))
            m_comicTheme = theme;
        break;
    case 2:
        if (const int serial = VEXOSerial::serialForTag(tag); serial >= 0)
            m_comicSerial = serial;
        break;
    case 3:
        if (const int sort = VEXOSort::sortForTag(tag); sort >= 0)
            m_comicSort = sort;
        break;
    default:
        break;
    }
    // The busy overlay shows at once; the request is left to m_menuTimer, whose delay is
    // platform::scaledMilliseconds(2.0).
    showBusy();
    m_menuTimer.start(platform::scaledMilliseconds(2.0));
}

// Closes the menus first, then flips the table type: 1 (rows) becomes 0 (grid), any other value
// becomes 1, and the button's normal and highlighted images are swapped to match.
void VEXOSortView::layoutBtn()
{
    closemenuView();
    if (m_sortTableType == 1) {
        m_sortTableType = 0;
        m_layoutButton->setBackgroundImageNamed(QStringLiteral("readmenuchapter.png"));
        m_layoutButton->setBackgroundImageNamed(QStringLiteral("readmenuchapter_pressed.png"),
            platform::ImageButton::State::Highlighted);
    } else {
        m_sortTableType = 1;
        m_layoutButton->setBackgroundImageNamed(QStringLiteral("tablelayout.png"));
        m_layoutButton->setBackgroundImageNamed(QStringLiteral("tablelayoutpressed.png"),
            platform::ImageButton::State::Highlighted);
    }
    // The table is reloaded only once m_bound is set; before that only the type and the button
    // change.
    if (m_bound)
        m_table->reloadData();
}
