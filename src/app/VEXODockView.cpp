/*
 * Builds the side dock from a fixed table: one image button per entry, plus a user panel and a
 * logo, laid out again for each orientation. Tags 100 to 107 are main entries, which show their
 * marked picture while chosen. The other buttons get their marked picture as the highlighted
 * state. A click marks the chosen main entry and hands the button to the m_dockViewButton
 * callback, and the first show clicks the home entry once. Each layout reads the app status, and
 * when fromAppStore() is 1 it hides two entries and moves three up.
 */
#include "app/VEXODockView.h"

#include "state/VEXOAppGlobalData.h"
#include "platform/DeviceScreen.h"
#include "platform/ViewTag.h"

#include "platform/ImageButton.h"
#include "platform/ImageView.h"

#include <QTimer>

namespace {

struct Entry {
    int tag;
    const char* normal;
    const char* marked; // pressed (main entries) or highlighted (small buttons)
};

const Entry kEntries[] = {
    { 100, "tabbarrecomment.png", "tabbarrecommentpressed" },
    { 101, "tabbarboy.png", "tabbarboypressed" },
    { 102, "tabbargirl.png", "tabbargirlpressed" },
    { 103, "tabbardanmei.png", "tabbardanmeipressed" },
    { 104, "tabbarhuiben.png", "tabbarhuibenpressed" },
    { 105, "tabbarbookshelf.png", "tabbarbookshelfpressed" },
    { 106, "tabbardownload.png", "tabbardownloadpressed" },
    { 107, "tabbarsearch.png", "tabbarsearchpressed" },
    { 108, "setting.png", "settingpressed.png" },
    { 109, "user.png", "userpressed.png" },
    { 110, "userskin.png", "userskinpressed.png" },
};

// Linear search; nullptr for a tag not in the table.
const Entry* entryOf(int tag)
{
    for (const Entry& e : kEntries) {
        if (e.tag == tag)
            return &e;
    }
    return nullptr;
}

bool isMainEntry(int tag)
{
    return tag >= 100 && tag <= 107;
}

const QString kLogoPicture = QStringLiteral("logobackground1.png");

} // namespace

// For example, tag 101 adds only "tabbarboy.png", while tag 108 adds both of its pictures.
QStringList VEXODockView::pictureNames()
{
    QStringList names;
    for (const Entry& e : kEntries) {
        names << QString::fromLatin1(e.normal);
        // The home entry is marked at the first drawing.
        if (!isMainEntry(e.tag) || e.tag == 100)
            names << QString::fromLatin1(e.marked);
    }
    return names << kLogoPicture << VEXOUserView::pictureNames();
}

VEXODockView::VEXODockView(QWidget* parent)
    : QWidget(parent)
{
    // No geometry is set here; frames come only from rotateToOrientation.
    for (const Entry& e : kEntries) {
        auto* button = new platform::ImageButton(this);
        platform::setTag(button, e.tag);
        m_buttons.insert(e.tag, button);
        setEntryImage(e.tag, QString::fromLatin1(e.normal));
        if (!isMainEntry(e.tag))
            button->setBackgroundImageNamed(QString::fromLatin1(e.marked), platform::ImageButton::State::Highlighted);
        connect(button, &QAbstractButton::clicked, this, [this, button] { dockBtnClick(button); });
    }
    createUserBasicView();
    m_logoImageView = new platform::ImageView(this);
    m_logoImageView->setImageNamed(kLogoPicture);
}

// The user view is a child that is deleted after this body runs; clearing its delegate first
// leaves it no pointer to a dock that is being destroyed.
VEXODockView::~VEXODockView()
{
    if (m_userView)
        m_userView->setDelegate(nullptr);
}

void VEXODockView::createUserBasicView()
{
    m_userView = new VEXOUserView(QRect(20, 48, 170, 70), this);
    m_userView->setDelegate(this);
}

void VEXODockView::setEntryImage(int tag, const QString& name)
{
    platform::ImageButton* b = m_buttons.value(tag);
    if (!b)
        return;
    m_imageNames.insert(tag, name);
    b->setBackgroundImageNamed(name);
}

// Tags -1 and -2 are the logo and the user panel; only those small pieces depend on orientation.
// With purchases off, 103 and 107 get empty frames and 104 to 106 each take the slot above. For
// example, 104 moves from (43,370) to (22,323).
QRect VEXODockView::frameFor(int tag, int orientation, bool purchasesOff)
{
    const bool portrait = platform::isPortrait(orientation);
    const int y = portrait ? 919 : 663;
    const int logoY = portrait ? 836 : 580;
    switch (tag) {
    case 100: return { 28, 182, 165, 42 };
    case 101: return { 40, 229, 153, 42 };
    case 102: return { 34, 276, 159, 42 };
    case 103: return purchasesOff ? QRect() : QRect(22, 323, 171, 42);
    case 104: return purchasesOff ? QRect(22, 323, 171, 42) : QRect(43, 370, 150, 42);
    case 105: return purchasesOff ? QRect(43, 370, 150, 42) : QRect(20, 417, 173, 42);
    case 106: return purchasesOff ? QRect(20, 417, 173, 42) : QRect(28, 464, 165, 42);
    case 107: return purchasesOff ? QRect() : QRect(36, 511, 157, 42);
    case 109: return { 32, y, 34, 34 };
    case 108: return { 81, y, 34, 34 };
    case 110: return { 130, y, 34, 34 };
    case -1: return { 32, logoY, 131, 51 };
    case -2: return { 20, 48, 170, 70 };
    default: return {};
    }
}

void VEXODockView::rotateToOrientation(int orientation)
{
    const bool off = VEXOAppGlobalData::shareAppGlobalData().appStatus().fromAppStore() == 1;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        const QRect frame = frameFor(it.key(), orientation, off);
        // Hidden while purchases are off, and shown again by a later layout
        // once they are on: the entries below them have moved back down.
        it.value()->setHidden(frame.isEmpty());
        if (!frame.isEmpty())
            it.value()->setGeometry(frame);
    }
    m_logoImageView->setGeometry(frameFor(-1, orientation, off));
    m_userView->setGeometry(frameFor(-2, orientation, off));
}

void VEXODockView::dockBtnClick(QAbstractButton* button)
{
    if (!button)
        return;
    const int tag = platform::tag(button);
    // Every main button is reset before the chosen one is marked, so only one is marked at a time.
    // Small buttons keep their pictures and only reach the callback.
    if (isMainEntry(tag)) {
        initImage();
        if (const Entry* e = entryOf(tag))
            setEntryImage(tag, QString::fromLatin1(e->marked));
    }
    if (m_dockViewButton)
        m_dockViewButton(button);
}

void VEXODockView::initImage()
{
    // entryOf is never null here, because every tag from 100 to 107 is in the table. chop(4)
    // strips the ".png" that each main entry's normal name ends with.
    for (int tag = 100; tag <= 107; ++tag) {
        // Named without the extension: the same pictures.
        QString name = QString::fromLatin1(entryOf(tag)->normal);
        name.chop(4);
        setEntryImage(tag, name);
    }
}

// Hands the user button (tag 109) to the callback directly, so no picture changes.
void VEXODockView::userLogonIn()
{
    if (m_dockViewButton)
        m_dockViewButton(m_buttons.value(109));
}

void VEXODockView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show selects the home entry; later shows keep the current selection.
    if (m_drawn)
        return;
    m_drawn = true;
    // The dock's first drawing chooses the home entry, once the current
    // event has been handled.
    QTimer::singleShot(0, this, [this] { dockBtnClick(m_buttons.value(100)); });
}
