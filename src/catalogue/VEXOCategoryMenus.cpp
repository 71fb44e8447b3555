/*
 * Builds the category list's three drop-down menus (themes, serial state and sort order) on one
 * shared base widget. The base widget lays out a background picture and one image button per
 * entry, and moves between its closed frame and an open frame with a 0.4 s animation. A tap on an
 * entry runs choose, which closes the menu and hands the entry to the subclass's tellDelegate.
 * Each subclass supplies its own table of tag, title and value, and turns a tag back into its
 * value with a static lookup.
 */
#include "catalogue/VEXOCategoryMenus.h"

#include "catalogue/VEXOCatalogueUtility.h"
#include "common/VEXOUtility.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/ViewTag.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// Layout in the units that VEXOCatalogueUtility::frame takes. Entry i starts at kEntryY +
// kEntryHeight * i, so the ten themes reach 10 + 31 * 10 = 320, just inside the theme menu's open
// height of 322.
constexpr qreal kWidth = 125;
constexpr qreal kEntryX = 4;
constexpr qreal kEntryY = 10;
constexpr qreal kEntryWidth = 117;
constexpr qreal kEntryHeight = 31;

struct Choice {
    int tag;
    const char16_t* title;
    int value;
};

constexpr Choice kThemes[] = {
    { 118, u"搞笑", 1 }, { 119, u"魔幻", 2 }, { 120, u"生活", 4 }, { 121, u"恋爱", 8 },
    { 122, u"动作", 16 }, { 123, u"科幻", 32 }, { 124, u"战争", 64 }, { 125, u"推理", 128 },
    { 126, u"恐怖", 256 }, { 127, u"体育", 513 },
};
constexpr Choice kSerials[] = { { 128, u"连载中", 0 }, { 129, u"已完结", 1 } };
constexpr Choice kSorts[] = {
    { 130, u"更新", 0 }, { 131, u"月票", 7 }, { 132, u"章节", 1 }, { 133, u"收藏", 3 },
    { 134, u"总人气", 6 }, { 135, u"周人气", 5 }, { 136, u"吐槽", 2 }, { 137, u"评分", 4 },
};

// Keeps table order, so entry i of the menu comes from row i of the table.
template <std::size_t N>
QList<VEXOCategoryMenu::Entry> entriesOf(const Choice (&choices)[N])
{
    QList<VEXOCategoryMenu::Entry> list;
    for (const Choice& c : choices)
        list.append({ c.tag, QString::fromUtf16(c.title) });
    return list;
}

// Linear search that returns the value of the first row with this tag, or `none` when no row has
// it. For example, tag 129 in kSerials gives 1, and tag 5 gives -1.
template <std::size_t N>
int valueOf(const Choice (&choices)[N], int tag, int none)
{
    for (const Choice& c : choices) {
        if (c.tag == tag)
            return c.value;
    }
    return none;
}

} // namespace

// The widget starts at closedFrame. The background and entries are laid out for the full open
// size, so the widget's own height decides how much of them shows during the animation.
VEXOCategoryMenu::VEXOCategoryMenu(const QRect& closedFrame, qreal openHeight, const QString& backgroundName,
    qreal backgroundHeight, const QList<Entry>& entries, bool pressAction, QWidget* parent)
    : QWidget(parent)
    , m_closedFrame(closedFrame)
    , m_openHeight(openHeight)
{
    setGeometry(closedFrame);
    m_background = new platform::ImageView(this);
    m_background->setImageNamed(backgroundName);
    m_background->setGeometry(VEXOCatalogueUtility::frame(0, 0, kWidth, backgroundHeight));
    for (int i = 0; i < entries.size(); ++i) {
        auto* entry = new platform::ImageButton(this);
        platform::setTag(entry, entries[i].tag);
        entry->setBackgroundImageNamed(QStringLiteral("btnbackgroundfour.png"));
        entry->setBackgroundImageNamed(QStringLiteral("btnbackgroundfourpressed.png"),
            platform::ImageButton::State::Highlighted);
        entry->setTitle(entries[i].title);
        entry->setTitleColor(Qt::black);
        entry->setFont(platform::Fonts::helveticaBold(16));
        entry->setContentHorizontalAlignment(Qt::AlignLeft);
        entry->setTitleEdgeInsets(QMargins(22, 0, 0, 0));
        entry->setGeometry(
            VEXOCatalogueUtility::frame(kEntryX, kEntryY + kEntryHeight * i, kEntryWidth, kEntryHeight));
        // With pressAction the entry fires on press, otherwise only on a release inside the
        // button.
        if (pressAction)
            connect(entry, &QAbstractButton::pressed, this, [this, entry] { choose(entry); });
        else
            connect(entry, &QAbstractButton::clicked, this, [this, entry] { choose(entry); });
        m_entries.append(entry);
    }
}

// Keeps the closed frame's top-left corner, so the menu grows downwards. For VEXOTheme this gives
// a 125 by 322 rectangle.
QRect VEXOCategoryMenu::openFrame() const
{
    return QRect(m_closedFrame.topLeft(), QSize(qRound(kWidth), qRound(m_openHeight)));
}

// Linear scan of the entries in creation order. Returns null for a tag that is not in this menu.
platform::ImageButton* VEXOCategoryMenu::entryWithTag(int tag) const
{
    for (platform::ImageButton* entry : m_entries) {
        if (platform::tag(entry) == tag)
            return entry;
    }
    return nullptr;
}

void VEXOCategoryMenu::viewEnd()
{
    // The flag is set before the animation, so choose accepts taps while the menu is still
    // opening.
    m_isOpen = true;
    // Raised so that the growing menu draws over sibling widgets.
    raise();
    const QRect to = openFrame();
    platform::animate(this, 0.4, platform::Curve::Linear, [&](platform::Animator& a) { a.geometry(this, to); });
}

void VEXOCategoryMenu::viewStart()
{
    // Cleared at once, so taps that land while the menu is still closing are ignored by choose.
    m_isOpen = false;
    const QRect to = m_closedFrame;
    platform::animate(this, 0.4, platform::Curve::Linear, [&](platform::Animator& a) { a.geometry(this, to); });
}

void VEXOCategoryMenu::choose(QAbstractButton* entry)
{
    // An entry hidden by the closing menu (or a press that lands while it
    // closes) chooses nothing.
    if (!m_isOpen)
        return;
    // The menu closes first, so the delegate's handler already sees isOpen() as false.
    viewStart();
    tellDelegate(entry);
}

void VEXOCategoryMenu::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // A menu with no height has no border to draw.
    if (height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 2-pixel pen. The rectangle is inset by 1 so that the whole stroke falls inside the widget.
    p.setPen(QPen(VEXOUtility::getColorFromRed(102, 166, 1, 1), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

VEXOTheme::VEXOTheme(const QRect& closedFrame, QWidget* parent)
    : VEXOCategoryMenu(closedFrame, 322, QStringLiteral("menuxialaImage.png"), 320, entriesOf(kThemes), true, parent)
{
}

int VEXOTheme::themeForTag(int tag)
{
    // 0 marks a tag that is not a theme.
    return valueOf(kThemes, tag, 0);
}

void VEXOTheme::tellDelegate(QAbstractButton* entry)
{
    if (VEXOThemeDelegate* d = m_delegate.get())
        d->switchTheme(entry);
}

VEXOSerial::VEXOSerial(const QRect& closedFrame, QWidget* parent)
    : VEXOCategoryMenu(closedFrame, 74, QStringLiteral("menuxialaImagesmall.png"), 72, entriesOf(kSerials), true,
        parent)
{
}

int VEXOSerial::serialForTag(int tag)
{
    // -1 rather than 0, because 0 is the value of the first entry.
    return valueOf(kSerials, tag, -1);
}

void VEXOSerial::tellDelegate(QAbstractButton* entry)
{
    if (VEXOSerialDelegate* d = m_delegate.get())
        d->switchSerial(entry);
}

VEXOSort::VEXOSort(const QRect& closedFrame, QWidget* parent)
    : VEXOCategoryMenu(closedFrame, 260, QStringLiteral("menuxialaImage.png"), 258, entriesOf(kSorts), false, parent)
{
}

int VEXOSort::sortForTag(int tag)
{
    // -1 rather than 0, because 0 is the value of the first entry.
    return valueOf(kSorts, tag, -1);
}

// Nothing happens when no delegate is set.
void VEXOSort::tellDelegate(QAbstractButton* entry)
{
    if (VEXOSortDelegate* d = m_delegate.get())
        d->switchSort(entry);
}
