/*
 * Holds the registered root screen and application shell in file-level pointers that start null.
 * VEXOApplicationShell::shared falls back to PlainShell, which keeps the flags in members and
 * shows overlays over the root view's window, else the active window; with neither, it shows
 * nothing. The payment check is a static std::function, and when it is empty no payment reads as
 * pending. Each accessor returns whatever was last registered. None of them takes ownership.
 */
#include "common/VEXORootScreen.h"

#include "common/VEXOViewTags.h"
#include "platform/Fonts.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewTag.h"

#include <QApplication>
#include <QWidget>

namespace {

VEXORootScreen* g_root = nullptr;
VEXOApplicationShell* g_shell = nullptr;

// Answers for the application delegate before one is registered: keeps the
// flags, and shows the overlays over the active window when there is one.
class PlainShell final : public VEXOApplicationShell {
public:
    void showOrvoProgressHUD(const QString& text) override
    {
        QWidget* window = hostWindow();
        if (!window)
            return;
        // A second show finds the indicator by its tag on the window, so only its text changes and
        // it comes to the front.
        if (auto* shown = qobject_cast<platform::ProgressHUD*>(platform::viewWithTag(window, VEXOViewTag::kBusyIndicator))) {
            shown->setLabelText(text);
            shown->raise();
            return;
        }
        auto* hud = new platform::ProgressHUD(window);
        platform::setTag(hud, VEXOViewTag::kBusyIndicator);
        hud->setLabelText(text);
        hud->setLabelFont(platform::Fonts::helveticaBold(15));
        hud->show(true);
    }
    void closeOrvoProgressHUD() override
    {
        QWidget* window = hostWindow();
        QWidget* shown = window ? platform::viewWithTag(window, VEXOViewTag::kBusyIndicator) : nullptr;
        if (!shown)
            return;
        shown->hide();
        // Taking it off the window at once means a lookup by tag no longer reaches it before the
        // deferred delete runs, so a show that follows builds a new indicator.
        shown->setParent(nullptr);
        shown->deleteLater();
    }
    void openOrvoProgressHUDView(const QString& text, int seconds) override
    {
        QWidget* window = hostWindow();
        if (!window)
            return;
        auto* hud = new platform::ProgressHUD(window);
        hud->setMode(platform::ProgressHUD::Mode::Text);
        hud->setLabelText(text);
        hud->setLabelFont(platform::Fonts::helveticaBold(13));
        hud->show(true);
        // Shows the notice, then hides it by itself after the given seconds.
        hud->hide(true, seconds);
    }
    bool isTucao() const override { return m_isTucao; }
    void setIsTucao(bool on) override { m_isTucao = on; }
    bool isWeiboLogin() const override { return m_isWeiboLogin; }
    void setIsWeiboLogin(bool on) override { m_isWeiboLogin = on; }
    QStringList& weiboLoginArr() override { return m_weiboLoginArr; }
    int comicShareType() const override { return m_comicShareType; }
    void setComicShareType(int type) override { m_comicShareType = type; }

private:
    // The root screen's window, else the active one.
    static QWidget* hostWindow()
    {
        // The root's window comes first, so the overlays land on it even when another window is
        // active.
        if (VEXORootScreen* root = VEXORootScreen::rootViewController(); root && root->view())
            return root->view()->window();
        return QApplication::activeWindow();
    }

    bool m_isTucao = false;
    bool m_isWeiboLogin = false;
    QStringList m_weiboLoginArr;
    int m_comicShareType = 0;
};

} // namespace

VEXORootScreen* VEXORootScreen::rootViewController()
{
    return g_root;
}

void VEXORootScreen::setRootViewController(VEXORootScreen* root)
{
    g_root = root;
}

VEXOApplicationShell& VEXOApplicationShell::shared()
{
    if (g_shell)
        return *g_shell;
    // Built on the first call made while no shell is registered. Its flags persist across calls,
    // and a shell registered later takes over.
    static PlainShell plain;
    return plain;
}

void VEXOApplicationShell::setShared(VEXOApplicationShell* shell)
{
    g_shell = shell;
}

namespace {
std::function<bool()>& paymentPendingCheck()
{
    static std::function<bool()> check;
    return check;
}
} // namespace

void VEXOApplicationShell::setPaymentOrderPending(std::function<bool()> check)
{
    paymentPendingCheck() = std::move(check);
}

bool VEXOApplicationShell::isPaymentOrderPending()
{
    // An empty check reads as false, so no payment waits.
    return paymentPendingCheck() && paymentPendingCheck()();
}
