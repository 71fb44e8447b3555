#pragma once

#include <QString>

namespace platform {

// The app's own URL scheme on the desktop: a .desktop entry that runs
// `<executable> --open-url %u` for "x-scheme-handler/<scheme>", and the
// entry named as that scheme's default handler, so a browser that is sent
// to "<scheme>://..." starts the app, which hands the URL to the running
// one (SingleInstance).
namespace UrlSchemeRegistration {

// "<scheme>.desktop".
QString desktopFileName(const QString& scheme);

// The text of the .desktop entry for the executable's absolute path.
QString desktopEntry(const QString& scheme, const QString& executable);

// Writes the entry into `<dataHome>/applications/` and, when the scheme has
// no default handler yet, names it in `<configHome>/mimeapps.list`. Leaves
// files that already say so untouched; false when a file could not be
// written.
bool install(const QString& scheme, const QString& executable, const QString& dataHome, const QString& configHome);

// install() into the user's own data and configuration folders. Skipped
// while INKFOX_HOME moves the app's folders elsewhere (tests, single demo
// runs): the registered command would not reach that instance.
bool installForUser(const QString& scheme, const QString& executable);

} // namespace UrlSchemeRegistration

} // namespace platform
