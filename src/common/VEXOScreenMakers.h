#pragma once

#include <QString>

#include <functional>

class QRect;
class QWidget;

// How screens make and open each other without knowing each other's class:
// each screen's folder offers a maker, app/ registers it at start-up
// (VEXOScreenWiring), and the screens call the openers below.

// ---- Comic page ----

// Told by a comic page that it has slid out; the opener removes it.
class VEXOComicHomePageViewDelegate {
public:
    virtual ~VEXOComicHomePageViewDelegate() = default;
    virtual void removeComicHomePage(QWidget* comicHomePage) = 0;
};

// What openers ask of a comic page (view tag 300000). The comic page widget
// implements it.
class VEXOComicHomePageControl {
public:
    virtual ~VEXOComicHomePageControl() = default;
    virtual void setComicId(const QString& comicId) = 0;
    virtual void initBookshelfAndReadHistory() = 0;
    virtual void beginRequestData() = 0;
    virtual void comicHomePageToOrientation(int orientation) = 0;
    // Not owned by the page.
    virtual void setDelegate(VEXOComicHomePageViewDelegate* delegate) = 0;
    // True once the page has begun to slide out; it is then no longer the
    // open comic page, and a new comic gets a page of its own.
    virtual bool isClosing() const { return false; }
};

// Makes a comic page for the frame, with no comic yet. The widget must
// implement VEXOComicHomePageControl.
using VEXOComicHomePageMaker = std::function<QWidget*(const QRect& frame)>;

// ---- Reading screen ----

// Makes the full-screen reading screen for a comic and chapter, opening at a
// page id or at "kFirstPage" / "kLastPage".
using VEXOReadHomePageMaker
    = std::function<QWidget*(const QString& comicId, const QString& chapterId, const QString& pageId)>;

// ---- User panel ----

// Told by a user panel that it asks to be closed.
class vexouserRootViewDelegate {
public:
    virtual ~vexouserRootViewDelegate() = default;
    virtual void cancleButton() = 0;
};

// What other screens ask of a user panel they made.
class VEXOUserRootViewControl {
public:
    virtual ~VEXOUserRootViewControl() = default;
    // Not owned by the panel.
    virtual void setDelegate(vexouserRootViewDelegate* delegate) = 0;
    // Opens the purchase page: 1 VIP, 2 coins.
    virtual void pushPayVC(int type) = 0;
};

// Makes a user panel (539 by 622) for the frame; the widget implements
// VEXOUserRootViewControl.
using VEXOUserRootViewMaker = std::function<QWidget*(const QRect& frame)>;

namespace VEXOScreenMakers {

void setComicHomePageMaker(VEXOComicHomePageMaker maker);
void setReadHomePageMaker(VEXOReadHomePageMaker maker);
void setUserRootViewMaker(VEXOUserRootViewMaker maker);

// Each null when no maker is registered (or the maker made none).
QWidget* makeComicHomePage(const QRect& frame);
QWidget* makeReadHomePage(const QString& comicId, const QString& chapterId, const QString& pageId);
QWidget* makeUserRootView(const QRect& frame, QWidget* parent);

// The frame of a comic page over the root view in an orientation (1 and 2
// portrait, others landscape).
QRect comicHomePageFrame(int orientation);

// Opens a comic on the root screen: an open comic page (tag 300000) is
// reused (setComicId, initBookshelfAndReadHistory, beginRequestData);
// otherwise a new one is made for the current orientation, told its
// delegate, tagged, given the comic and laid on the root view, where it
// slides in and loads by itself. Null without a root screen or a maker.
QWidget* openComicHomePage(const QString& comicId, VEXOComicHomePageViewDelegate* delegate);

// Makes the reading screen and has the root screen present it full screen,
// animated. Null without a root screen or a maker.
QWidget* openReadHomePage(const QString& comicId, const QString& chapterId, const QString& pageId);

} // namespace VEXOScreenMakers
