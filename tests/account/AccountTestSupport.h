#pragma once

// Shared pieces of the account suites: a window that owns the user panel as
// the root screen or the reader would, a root screen that records what it is
// asked to present, and small readers of the alerts on screen.

#include "account/VEXOUserRootView.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "platform/AlertView.h"
#include "platform/NotificationCenter.h"
#include "state/VEXOAppGlobalData.h"
#include "support/PostCounter.h"

#ifdef INKFOX_HAVE_DEVSITE
#include <devsite/DevSite.h>
#endif

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace accounttest {

// The panel's owner: a 1024 by 768 window that closes the panel when asked.
class PanelOwner : public QWidget, public vexouserRootViewDelegate {
public:
    PanelOwner()
    {
        resize(1024, 768);
        setWindowTitle(QStringLiteral("owner"));
    }
    int closes = 0;
    QPointer<VEXOUserRootView> panel;

    void cancleButton() override
    {
        ++closes;
        if (panel)
            panel->deleteLater();
    }

    // A new panel as the root screen opens it from the dock's user button.
    VEXOUserRootView* openPanel(int jumpType = 0, int topupType = 2)
    {
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        user.setUserViewJumpType(jumpType);
        user.setUserViewJumpIsTopupType(topupType);
        VEXOAppGlobalData::shareAppGlobalData().saveUser();
        if (panel)
            delete panel.data();
        panel = new VEXOUserRootView(QRect(242, 73, 539, 622), this);
        panel->setDelegate(this);
        panel->show();
        return panel;
    }
};

// A root screen that keeps what it is asked to present.
class RecordingRoot : public VEXORootScreen {
public:
    explicit RecordingRoot(QWidget* view)
        : m_view(view)
    {
        VEXORootScreen::setRootViewController(this);
    }
    ~RecordingRoot() override { VEXORootScreen::setRootViewController(nullptr); }

    QList<QPointer<QWidget>> presented;

    QWidget* view() override { return m_view; }
    int interfaceOrientation() const override { return m_view->width() > m_view->height() ? 3 : 1; }
    void btnSwitchView(int) override { }
    void setIsRefurbish(bool) override { }
    bool isRefurbish() const override { return false; }
    void presentViewController(QWidget* screen, bool) override
    {
        screen->setParent(m_view);
        screen->setGeometry(m_view->rect());
        screen->show();
        screen->raise();
        presented.append(screen);
    }
    void dismissViewController(QWidget* screen, bool) override
    {
        screen->hide();
        screen->deleteLater();
    }
    QWidget* adjustLuminanceView() const override { return nullptr; }
    void fatherToucuInView() override { }
    void fatherToucuOutView() override { }

private:
    QWidget* m_view;
};

using testsupport::PostCounter;

inline QStringList alertMessages()
{
    QStringList out;
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
        out << alert->message();
    return out;
}

// Answers and so closes every alert on screen.
inline void dismissAlerts()
{
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
        alert->clickButton(0);
    QCoreApplication::processEvents();
}

// Signs the current user out and saves the guest.
inline void becomeGuest()
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    global.user().logonOut();
    global.saveUser();
}

#ifdef INKFOX_HAVE_DEVSITE
// How many requests for `path` the stand-in site has received.
inline int requestsTo(const devsite::DevSite& site, const QString& path)
{
    int n = 0;
    for (const devsite::RequestRecord& r : site.requestLog())
        n += r.path == path ? 1 : 0;
    return n;
}

// The last request for `path` (other requests, such as the face picture of
// the user centre, may have followed it); an empty record when none came.
inline devsite::RequestRecord lastRequestTo(const devsite::DevSite& site, const QString& path)
{
    const QList<devsite::RequestRecord> log = site.requestLog();
    for (auto it = log.crbegin(); it != log.crend(); ++it) {
        if (it->path == path)
            return *it;
    }
    return {};
}
#endif

} // namespace accounttest
