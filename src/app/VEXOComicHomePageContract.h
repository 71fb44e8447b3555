#pragma once

#include <QString>

#include <functional>

class QRect;
class QWidget;
class VEXORootViewController;

// Told by a comic page that it has slid out; the opener removes it.
class VEXOComicHomePageViewDelegate {
public:
    virtual ~VEXOComicHomePageViewDelegate() = default;
    virtual void removeComicHomePage(QWidget* comicHomePage) = 0;
};

// What the root screen asks of the comic page it finds on its view (view
// tag 300000). The comic page widget implements it.
class VEXOComicHomePageControl {
public:
    virtual ~VEXOComicHomePageControl() = default;
    virtual void setComicId(const QString& comicId) = 0;
    virtual void initBookshelfAndReadHistory() = 0;
    virtual void beginRequestData() = 0;
    virtual void comicHomePageToOrientation(int orientation) = 0;
    virtual void setRootViewController(VEXORootViewController* root) = 0;
    // Not owned by the page.
    virtual void setDelegate(VEXOComicHomePageViewDelegate* delegate) = 0;
};

// How the root screen makes a comic page of its own: the comic page's
// subsystem registers the maker at start-up. The widget it returns must
// implement VEXOComicHomePageControl.
using VEXOComicHomePageMaker = std::function<QWidget*(const QRect& frame)>;
