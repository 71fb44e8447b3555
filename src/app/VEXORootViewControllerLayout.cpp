// The root screen's backgrounds, badges, update strip and relayout.

#include "app/VEXORootViewController.h"

#include "state/VEXOAppGlobalData.h"
#include "platform/BrightnessVeil.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "app/VEXODockView.h"
#include "app/VEXORootLayout.h"
#include "state/VEXOUserConfig.h"
#include "catalogue/VEXORecommentView.h"
#include "catalogue/VEXOSearchView.h"
#include "catalogue/VEXOSortView.h"
#include "common/VEXOSaveFailure.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOUtility.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXODownloadView.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewTag.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QFileInfo>

using namespace VEXORootLayout;

namespace {

// Only these four names are themes shipped as pictures. Any other name is treated as a user
// wallpaper file name, so a new built-in theme must be added here or it will be looked up in the
// wallpaper folder.
bool isBuiltInTheme(const QString& name)
{
    return name == QLatin1String("one") || name == QLatin1String("two") || name == QLatin1String("three")
        || name == QLatin1String("four");
}

// The file of the wallpaper of that name, or an empty text when there is
// none: only a plain file name inside the wallpaper folder is ever read.
QString wallpaperFile(const QString& name)
{
    const QString folder = VEXOUtility::getUserWallPapersDirectory();
    // An empty folder, or a name that fails isValidPathId, gives no path. The folder text is
    // joined to the name directly, so any separator must already be at the folder's end.
    const QString path = (!folder.isEmpty() && VEXOPersistenceManager::isValidPathId(name)) ? folder + name : QString();
    // A path that names a directory or a missing file also counts as no wallpaper.
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

} // namespace

// Backgrounds ---------------------------------------------------------------

void VEXORootViewController::updateBackground(const QString& name)
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    // Unchanged (as at every start): nothing to write, and the write would
    // wait for the disk before the first frame.
    if (global.appStatus().backgroundString() != name) {
        // The choice is kept in memory before the write is queued, so later comparisons against
        // backgroundString (as in respaceImageView) see it before it reaches the disk.
        global.appStatus().setBackgroundString(name);
        global.saveAppStatusLater();
    }

    // Any name other than a built-in theme goes to the wallpaper path, which itself falls back to
    // theme one when the file is gone.
    if (!isBuiltInTheme(name)) {
        updateZiDiYingBackground(name);
        return;
    }
    // m_shownBackground tracks what is on screen, apart from the stored choice, so that
    // keepBackgroundChoice can restore it after a failed save.
    m_shownBackground = name;
    // The theme name itself fills the placeholder: "two" gives "bigtwo.jpg".
    m_backgroundPicture = QStringLiteral("big%1.jpg").arg(name);
    // By name: at start the picture is still being decoded on a worker, and
    // the view takes it when it is first painted.
    m_backgroundImageView->setImageNamed(m_backgroundPicture);
    // m_backCount is raised only by the paths that change the background on request. At zero, as
    // at start-up, the picture appears without the fade; the fade's end sets it back to zero.
    if (m_backCount == 0)
        return;
    fadeInBackground();
}

// Shows a user wallpaper loaded straight from its file, or theme one when the file is missing or
// the name is refused. Either way the picture fades in, even when m_backCount is zero.
void VEXORootViewController::updateZiDiYingBackground(const QString& name)
{
    const QString path = wallpaperFile(name);
    if (!path.isEmpty()) {
        m_shownBackground = name;
        m_backgroundPicture = path;
        m_backgroundImageView->setImage(QPixmap(path));
    } else {
        // The fallback goes through updateBackground, so "one" also replaces the wallpaper name as
        // the stored choice.
        updateBackground(QStringLiteral("one"));
    }
    fadeInBackground();
}

// Sets the picture to 30% opacity and eases it to full over one second. The end handler clears
// m_backCount whether or not the animation finished.
void VEXORootViewController::fadeInBackground()
{
    QWidget* picture = m_backgroundImageView;
    platform::setAlpha(picture, 0.3);
    platform::animate(
        this, 1.0, platform::Curve::EaseInOut, [picture](platform::Animator& a) { a.alpha(picture, 1.0); },
        [this](bool) { m_backCount = 0; });
}

// A name equal to the stored choice is ignored. Otherwise the choice is saved first, and the
// picture changes only once that save succeeds.
void VEXORootViewController::respaceImageView(const QString& name)
{
    // The background chosen last (shown, or on its way to the disk).
    if (name == VEXOAppGlobalData::shareAppGlobalData().appStatus().backgroundString())
        return;
    keepBackgroundChoice(name, [this, name] {
        // Raised here so that updateBackground runs the fade instead of the silent start-up path.
        ++m_backCount;
        updateBackground(name);
    });
}

void VEXORootViewController::respaceZiDingYiImageView(const QString& fileName)
{
    if (fileName == VEXOAppGlobalData::shareAppGlobalData().appStatus().backgroundString())
        return;
    // No m_backCount bump is needed here, because updateZiDiYingBackground always fades.
    keepBackgroundChoice(fileName, [this, fileName] { updateZiDiYingBackground(fileName); });
}

// Stores the choice in memory, queues a save of the whole status, and runs show only when that
// save succeeds. m_backgroundChoice numbers each request so that only the newest answer acts. For
// example, picking two and then three gives choices 1 and 2; when choice 1's answer arrives,
// m_backgroundChoice is already 2, so that answer is dropped.
void VEXORootViewController::keepBackgroundChoice(const QString& name, std::function<void()> show)
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    global.appStatus().setBackgroundString(name);
    const quint64 choice = ++m_backgroundChoice;
    global.saveAppStatusLater(this, [this, choice, show = std::move(show)](bool saved) {
        // A later choice's own save carries the whole status: its answer
        // decides.
        if (choice != m_backgroundChoice)
            return;
        if (saved) {
            show();
            return;
        }
        // The background shown is the one the next start shows: the choice
        // kept before, or theme one when that was a wallpaper deleted
        // meanwhile (its picture is still on show, its file gone).
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setBackgroundString(m_shownBackground);
        // On failure, the stored choice reverts to what is on screen and the user is told. The
        // picture itself never changed.
        VEXOSaveFailure::show(this, QStringLiteral("背景未能保存"), QStringLiteral("背景保存失败，请稍后重试"));
        // If a wallpaper is on screen but its file has since gone, the next start could not show
        // it. Theme one is therefore shown and stored instead.
        if (!isBuiltInTheme(m_shownBackground) && wallpaperFile(m_shownBackground).isEmpty())
            updateBackground();
    });
}

// Switches to theme one with the fade, as a change made on request. updateBackground(name) also
// stores "one" and queues its save.
void VEXORootViewController::updateBackground()
{
    ++m_backCount;
    updateBackground(QStringLiteral("one"));
}

// Badges --------------------------------------------------------------------

void VEXORootViewController::downloadUpdate(const QVariantMap& userInfo)
{
    // A notice without a count, or with one that is not a number, counts as
    // none: the badge never shows an empty disc.
    bool isNumber = false;
    // The count may arrive as a number or as text. Trimming lets " 12 " parse as 12, while "abc"
    // or a missing key fails the parse and hides the badge.
    const int value = userInfo.value(QStringLiteral("DownloadCount")).toString().trimmed().toInt(&isNumber);
    const QString count = isNumber ? QString::number(value) : QStringLiteral("0");
    if (value <= 0 || !isNumber) {
        m_downloadLabel->hide();
        return;
    }
    // Counts above 99 show as N so the text fits the badge: 150 gives N, and 7 gives 7.
    m_downloadLabel->setText(value > 99 ? QStringLiteral("N") : count);
    m_downloadLabel->show();
}

// Copies every shelf row flagged as updated into a plain VEXOBookShelf value, in the order
// getAllBookshelf returns them. That order decides which three entries reach the update strip.
QList<VEXOBookShelf> VEXORootViewController::updatedShelfEntries()
{
    QList<VEXOBookShelf> updated;
    VEXODatabaseManager& store = VEXOPersistenceManager::getPersistenceManager().databaseManager();
    const QList<Bookshelf*> rows = store.getAllBookshelf();
    for (const Bookshelf* row : rows) {
        if (!row->isHasUpdate())
            continue;
        VEXOBookShelf entry;
        entry.setComicId(row->comicId());
        entry.setComicName(row->comicName());
        entry.setCoverUrl(row->coverUrl());
        entry.setNameFirstletter(row->nameFirstLetter());
        entry.setLatestUpdateChapterId(row->latestUpdateChapterId());
        entry.setLatestUpdateChapterName(row->latestUpdateChapterName());
        entry.setLatestReadChapterId(row->latestReadChapterId());
        entry.setLatestReadChapterName(row->latestReadChapterName());
        entry.setUpdateTime(row->updateTime());
        entry.setAdddateTime(row->adddateTime());
        entry.setIsNotRead(row->isNotRead());
        entry.setIsHasUpdate(true);
        updated.append(entry);
    }
    return updated;
}

void VEXORootViewController::bookshelfUpdate()
{
    if (m_bookshelfView)
        m_bookshelfView->updateView();
    const QList<VEXOBookShelf> updated = updatedShelfEntries();
    // Uses the same 99 cap as the download badge: 120 updated entries give N.
    const QString text = updated.size() > 99 ? QStringLiteral("N") : QString::number(updated.size());
    if (text == QLatin1String("0")) {
        m_bookshelfLabel->hide();
    } else if (!VEXOUserConfig::shareUserConfigInstance().isNotifyUpdate()) {
        m_bookshelfLabel->hide();
        return;
    } else {
        m_bookshelfLabel->setText(text);
        m_bookshelfLabel->show();
    }
    rightGengXinEvaluate(updated);
}

// Update strip --------------------------------------------------------------

void VEXORootViewController::initRighGengXinImage()
{
    // Builds the three strip buttons, tagged from kUpdateStripFirstTag so that
    // rightGengXinEvaluate can find them again by tag. Only the first starts visible.
    const int orientation = interfaceOrientation();
    for (int i = 0; i < 3; ++i) {
        QRectF frame = updateStripButton(i, orientation);
        if (frame.isEmpty()) // portrait: the landscape place, hidden
            frame = updateStripButton(i, 3);
        auto* button = new VEXORightImageGengXinBtn(toRect(frame), this);
        platform::setTag(button, kUpdateStripFirstTag + i);
        button->setDelegate(this);
        button->setVisible(i == 0);
    }
}

// The first n buttons each show an entry, the button right after them shows with its picture and
// update mark hidden, and any others hide. With 1 entry, button 0 shows it, button 1 shows empty
// and button 2 hides. With 3 or more entries, all three buttons show entries and any further
// entries are left out.
void VEXORootViewController::rightGengXinEvaluate(const QList<VEXOBookShelf>& updated)
{
    QList<VEXORightImageGengXinBtn*> buttons;
    for (int i = 0; i < 3; ++i) {
        if (auto* b = qobject_cast<VEXORightImageGengXinBtn*>(platform::viewWithTag(this, kUpdateStripFirstTag + i)))
            buttons.append(b);
    }
    if (buttons.size() < 3)
        return; // the strip was never made
    const int n = int(updated.size());
    for (int i = 0; i < 3; ++i) {
        VEXORightImageGengXinBtn* b = buttons.at(i);
        if (i < n) {
            b->setBookShelf(updated.at(i));
            b->imageBtn()->show();
            b->gengxinImage()->show();
            b->show();
        } else if (i == n) {
            b->imageBtn()->hide();
            b->gengxinImage()->hide();
            b->show();
        } else {
            b->hide();
        }
    }
    // In portrait the whole strip hides whatever the count, but the buttons keep the entries just
    // set.
    if (platform::isPortrait(interfaceOrientation())) {
        for (VEXORightImageGengXinBtn* b : buttons)
            b->hide();
    }
}

// The entry's update flag is cleared in the shelf before the network check, so it is cleared even
// when the page cannot be opened. An entry no longer on the shelf is skipped.
void VEXORootViewController::touchBtnImage(const VEXOBookShelf& bookShelf)
{
    VEXOBookShelfManager& shelf = VEXOAppGlobalData::shareAppGlobalData().bookShelfManager();
    if (std::optional<VEXOBookShelf> entry = shelf.getBookshelfWithComicId(bookShelf.comicId())) {
        entry->setIsHasUpdate(false);
        shelf.updateBookshelf(*entry);
    }
    // The page opens only after the network answers reachable. The comic id is copied into the
    // callback so it does not depend on bookShelf outliving this call.
    VEXOUtility::askNetworkForRequest(this, [this, comicId = bookShelf.comicId()](bool reachable) {
        if (!reachable) {
            // Without a delegate: its "确定" must not reach the sign-out answer.
            VEXOUtility::requestAtlerMessage(
                QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"), QStringLiteral("温馨提醒"), nullptr);
            return;
        }
        VEXOScreenMakers::openComicHomePage(comicId, this);
    });
}

// Relayout ------------------------------------------------------------------

void VEXORootViewController::rootViewControllerToOrientation()
{
    animationRotationToOrientation(interfaceOrientation(), 0.2);
}

void VEXORootViewController::purchasesFlagChanged()
{
    // Only the dock is laid out again here.
    m_dockView->rotateToOrientation(interfaceOrientation());
}

// Moves each root view to its frame for the orientation in one animation, then lays out what lies
// inside them at once. Each view is held through a QPointer, so a view deleted before the
// animation runs is skipped. m_viewFrame is set before layoutMainScreen, which places the screen
// on show into it.
void VEXORootViewController::animationRotationToOrientation(int orientation, double seconds)
{
    const QRect full = toRect(fullScreen(orientation));
    const QRect dockFrame = toRect(dock(orientation, m_isTouchIn));
    const QRect panelFrame = toRect(contentPanel(orientation, m_isTouchIn));
    m_viewFrame = toRect(contentFrame(orientation));

    QPointer<QWidget> background = m_backgroundImageView;
    QPointer<QWidget> mask = m_mengbanView;
    QPointer<QWidget> veil = m_adjustLuminanceView;
    QPointer<QWidget> dockView = m_dockView;
    QPointer<QWidget> panel = m_rootView;
    QPointer<QWidget> user = m_userRootView.data();
    QPointer<QWidget> setting = m_settingView.data();
    QPointer<QWidget> strip = m_themeSkin.data();
    // Read once, so the strip goes to the place that matches its state when the turn began.
    const bool skinOut = m_isSkinOut;
    platform::animate(this, seconds, platform::Curve::EaseInOut, [=](platform::Animator& a) {
        for (const QPointer<QWidget>& view : { background, mask, veil }) {
            if (view)
                a.geometry(view, full);
        }
        if (dockView)
            a.geometry(dockView, dockFrame);
        if (panel)
            a.geometry(panel, panelFrame);
        if (user)
            a.geometry(user, toRect(panelOpen(orientation)));
        if (setting)
            a.geometry(setting, toRect(panelOpen(orientation)));
        if (strip)
            a.geometry(strip, toRect(skinOut ? themeStripOpen(orientation) : themeStripAway(orientation)));
    });
    // What lies inside the moving views takes its place at once.
    m_contentBackground->setGeometry(0, 0, panelFrame.width(), panelFrame.height());
    m_dockView->rotateToOrientation(orientation);
    // m_buttonCount holds the chosen tag plus one, so this lays out the screen on show again.
    layoutMainScreen(m_buttonCount - 1, orientation);
    // An open comic page turns too, whichever screen opened it (not every
    // main screen passes the turn on, and the update strip opens pages of
    // its own).
    if (QWidget* page = platform::viewWithTag(this, kComicPageTag)) {
        if (auto* control = dynamic_cast<VEXOComicHomePageControl*>(page)) {
            // Uses the page frame for the new orientation but keeps the page's current top.
            QRect frame = VEXOScreenMakers::comicHomePageFrame(orientation);
            frame.moveTop(page->y());
            page->setGeometry(frame);
            control->comicHomePageToOrientation(orientation);
        }
    }
    if (WelcomeViewController* welcome = welcomeView()) {
        welcome->setGeometry(full);
        welcome->welcomeToOrientation(orientation);
    }
    // The open strip is resized at once; its position is left to the animation above.
    if (m_themeSkin && m_isSkinOut) {
        m_themeSkin->resize(toRect(themeStripOpen(orientation)).size());
        m_themeSkin->themeSkinToOrientation(orientation);
    }
    m_mengbanButton->setGeometry(0, 0, full.width(), full.height());

    // Posted after every relayout, whether or not the shelf changed.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("BookshelfLatestCountChangeNotification"));
}
