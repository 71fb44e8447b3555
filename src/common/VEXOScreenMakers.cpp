/*
 * Keeps one registered maker per screen kind and builds the openers on top of them, so screens can
 * create one another through a widget pointer and the control interfaces alone. Registration
 * replaces the stored function; each make call checks that it is set and, for the comic page and
 * user panel, that the result implements the matching control interface. openComicHomePage reuses
 * the root view's tagged comic page unless that page is closing, and otherwise makes, tags and
 * shows a new one. openReadHomePage hands the made reader to the root screen to present.
 */
#include "common/VEXOScreenMakers.h"

#include "common/VEXORootScreen.h"
#include "common/VEXOViewTags.h"
#include "platform/ViewTag.h"

#include <QRect>
#include <QWidget>

namespace {

// One slot per screen kind; an empty std::function means no maker is registered yet.
struct Makers {
    VEXOComicHomePageMaker comicHomePage;
    VEXOReadHomePageMaker readHomePage;
    VEXOUserRootViewMaker userRootView;
};

Makers& makers()
{
    // A function-local static, built on first use, so registration from start-up code never meets
    // an unconstructed table.
    static Makers all;
    return all;
}

bool isPortrait(int orientation)
{
    // Only orientations 1 and 2 are portrait; any other value, including unknown ones, takes the
    // landscape frame.
    return orientation == 1 || orientation == 2;
}

} // namespace

namespace VEXOScreenMakers {

void setComicHomePageMaker(VEXOComicHomePageMaker maker)
{
    makers().comicHomePage = std::move(maker);
}

void setReadHomePageMaker(VEXOReadHomePageMaker maker)
{
    makers().readHomePage = std::move(maker);
}

void setUserRootViewMaker(VEXOUserRootViewMaker maker)
{
    makers().userRootView = std::move(maker);
}

QWidget* makeComicHomePage(const QRect& frame)
{
    if (!makers().comicHomePage)
        return nullptr;
    QWidget* made = makers().comicHomePage(frame);
    // A maker that returns a widget without VEXOComicHomePageControl has its widget deleted here,
    // so callers only ever get a usable page or null.
    if (made && !dynamic_cast<VEXOComicHomePageControl*>(made)) {
        delete made;
        return nullptr;
    }
    return made;
}

QWidget* makeReadHomePage(const QString& comicId, const QString& chapterId, const QString& pageId)
{
    // Unlike the other two makers, the reader's result is passed on without any type check.
    return makers().readHomePage ? makers().readHomePage(comicId, chapterId, pageId) : nullptr;
}

QWidget* makeUserRootView(const QRect& frame, QWidget* parent)
{
    if (!makers().userRootView)
        return nullptr;
    QWidget* made = makers().userRootView(frame);
    if (made && !dynamic_cast<VEXOUserRootViewControl*>(made)) {
        delete made;
        return nullptr;
    }
    // The parent is set only after the type check, so a rejected widget is never attached to
    // `parent` before it is deleted.
    if (made && parent)
        made->setParent(parent);
    return made;
}

QRect comicHomePageFrame(int orientation)
{
    // Portrait and landscape each get a fixed rectangle, not one derived from the root view's
    // size.
    return isPortrait(orientation) ? QRect(293, 0, 475, 1024) : QRect(363, 0, 661, 768);
}

QWidget* openComicHomePage(const QString& comicId, VEXOComicHomePageViewDelegate* delegate)
{
    VEXORootScreen* root = VEXORootScreen::rootViewController();
    // An empty comic id returns null as well, before any open page is looked at or changed.
    if (!root || !root->view() || comicId.isEmpty())
        return nullptr;
    QWidget* rootView = root->view();
    QWidget* open = platform::viewWithTag(rootView, VEXOViewTag::kComicPage);
    auto* openPage = dynamic_cast<VEXOComicHomePageControl*>(open);
    if (openPage && openPage->isClosing()) {
        // A tap during the slide-out: reusing the leaving page would show
        // nothing once it has gone. Drop it at once, quietly: its opener's
        // tidy-up would undo what the new page sets up.
        openPage->setDelegate(nullptr);
        // Clearing the tag makes later tag lookups miss this page even before deleteLater removes
        // it, so the next open makes a fresh page.
        platform::setTag(open, 0);
        open->hide();
        open->deleteLater();
        openPage = nullptr;
    }
    // The reused page keeps its frame, orientation and visibility; only its delegate, comic and
    // data are renewed.
    if (auto* page = openPage) {
        page->setDelegate(delegate);
        page->setComicId(comicId);
        page->initBookshelfAndReadHistory();
        page->beginRequestData();
        return open;
    }
    const int orientation = root->interfaceOrientation();
    const QRect frame = comicHomePageFrame(orientation);
    QWidget* made = makeComicHomePage(frame);
    auto* page = dynamic_cast<VEXOComicHomePageControl*>(made);
    if (!page)
        return nullptr;
    page->setDelegate(delegate);
    platform::setTag(made, VEXOViewTag::kComicPage);
    page->setComicId(comicId);
    page->comicHomePageToOrientation(orientation);
    // The delegate, tag, comic and orientation are all set before the page is parented and shown,
    // so it appears already configured.
    made->setParent(rootView);
    made->setGeometry(frame);
    made->show();
    made->raise();
    // Called after the page is raised on the root view.
    root->fatherToucuInView();
    return made;
}

QWidget* openReadHomePage(const QString& comicId, const QString& chapterId, const QString& pageId)
{
    VEXORootScreen* root = VEXORootScreen::rootViewController();
    if (!root)
        return nullptr;
    QWidget* reader = makeReadHomePage(comicId, chapterId, pageId);
    if (!reader)
        return nullptr;
    root->presentViewController(reader, true);
    return reader;
}

} // namespace VEXOScreenMakers
