#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// What the screens ask of the root screen: the root view on which comic
// pages and the download detail panel are laid, the dock, and full-screen
// screens. The root screen implements it; start-up registers it.
class VEXORootScreen {
public:
    virtual ~VEXORootScreen() = default;

    // The view comic pages (tag 300000), the download detail panel (300001)
    // and its mask (500000) are laid on and found by tag.
    virtual QWidget* view() = 0;
    // 1 portrait, 3 landscape.
    virtual int interfaceOrientation() const = 0;
    // Switches to a dock entry (100 to 107) or opens its panel (108 to 112).
    virtual void btnSwitchView(int tag) = 0;
    // Asks the root screen to reload the open comic page when the user
    // panel closes.
    virtual void setIsRefurbish(bool on) = 0;
    virtual bool isRefurbish() const = 0;
    // A screen shown over everything (the reader, the recovery page); the
    // root keeps it until it is dismissed or removes itself.
    virtual void presentViewController(QWidget* screen, bool animated) = 0;
    // Closes a presented screen; "ChangeApplicationToOrientaionNotification"
    // follows so the root lays itself out again.
    virtual void dismissViewController(QWidget* screen, bool animated) = 0;
    // The root's brightness veil over the whole screen.
    virtual QWidget* adjustLuminanceView() const = 0;
    // Slides the dock and content aside for a panel over the root view, and
    // back when it is gone.
    virtual void fatherToucuInView() = 0;
    virtual void fatherToucuOutView() = 0;

    // The one root screen; null before start-up has built it.
    static VEXORootScreen* rootViewController();
    static void setRootViewController(VEXORootScreen* root);
};

// What the screens ask of the application delegate: its busy overlay and
// the few flags that outlive a screen. Start-up registers the delegate; a
// plain holder of the flags answers before that (tests of single screens).
class VEXOApplicationShell {
public:
    virtual ~VEXOApplicationShell() = default;

    // The window-wide busy indicator until closeOrvoProgressHUD; a second
    // call while one is shown only changes its text.
    virtual void showOrvoProgressHUD(const QString& text) = 0;
    virtual void closeOrvoProgressHUD() = 0;
    // A text notice over the window that hides itself after `seconds`.
    virtual void openOrvoProgressHUDView(const QString& text, int seconds) = 0;

    virtual bool isTucao() const = 0;
    virtual void setIsTucao(bool on) = 0;
    virtual bool isWeiboLogin() const = 0;
    virtual void setIsWeiboLogin(bool on) = 0;
    // Comic id, chapter id and page id of the reading screen that closed
    // itself for a Sina Weibo sign-in.
    virtual QStringList& weiboLoginArr() = 0;
    virtual int comicShareType() const = 0;
    virtual void setComicShareType(int type) = 0;

    // The registered delegate, or the plain holder when none is.
    static VEXOApplicationShell& shared();
    static void setShared(VEXOApplicationShell* shell);

    // Whether a payment sent to the browser waits for its return; the
    // payment screen sets the check. No check: none waits, and a return is
    // ignored.
    static void setPaymentOrderPending(std::function<bool()> check);
    static bool isPaymentOrderPending();
};
