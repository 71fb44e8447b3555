#pragma once

#include <QString>

namespace platform {

// The platform folders the app keeps its files in. With INKFOX_HOME set,
// each one is a sub-folder of that root (tests give every run its own root);
// otherwise they come from QStandardPaths.
enum class Folder {
    Documents,          // user data ("documents" on the tablet)
    ApplicationSupport, // support data, comic books, private secret file
    Caches,             // page, comic-record and wallpaper caches
    Preferences,        // user defaults
};

// The root every folder of the app lies under: INKFOX_HOME when set,
// otherwise the application's data location. Absolute, without a trailing
// slash; not created.
QString appHomePath();

// Absolute path without a trailing slash. Does not create the folder.
QString folderPath(Folder folder);

// The application's bundle identifier, used as a path element.
QString bundleIdentifier();

} // namespace platform
