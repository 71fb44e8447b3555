#pragma once

// The user panel's login screen as a person meets it: found on top of the
// panel's navigation, and filled in and sent with taps and typing through
// the window.

#include "account/VEXOUserRootView.h"
#include "account/VEXOUserViewController.h"
#include "platform/NavigationController.h"
#include "support/Person.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testsupport {

// The login screen on top of `panel`, or null (no panel, or another screen
// on top).
inline VEXOUserViewController* loginScreenOf(VEXOUserRootView* panel)
{
    return panel ? qobject_cast<VEXOUserViewController*>(panel->nav()->topViewController()) : nullptr;
}

// Types `name` and `password` into `login` as a person types, once the
// screen is there (it empties its fields when it has appeared), and taps
// its login button.
inline void signInWith(VEXOUserViewController* login, const QString& name, const QString& password)
{
    QVERIFY(login);
    QVERIFY(person::tap(login->nameField()));
    person::type(login, name);
    QVERIFY(person::tap(login->passwordField()));
    person::type(login, password);
    QVERIFY(person::tap(login->loginButton()));
}

} // namespace testsupport
