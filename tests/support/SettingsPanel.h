#pragma once

#include "account/VEXOSettingView.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "platform/TabletWindow.h"
#include "support/Person.h"

#include <QTest>

#include <memory>

namespace testsupport {

// The real root screen in a shown window (made anew in `window`, its root
// in `root`), with the settings panel opened from the dock by a tap; the
// panel, or null when the window did not show or the tap did not reach.
inline VEXOSettingView* openSettingsPanel(std::unique_ptr<platform::TabletWindow>& window, VEXORootViewController*& root)
{
    window = std::make_unique<platform::TabletWindow>();
    root = new VEXORootViewController;
    window->setRootView(root);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    if (!person::tap(root->dockView()->button(108)))
        return nullptr;
    return root->settingView();
}

} // namespace testsupport
