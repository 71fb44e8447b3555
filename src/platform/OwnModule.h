#pragma once

#include <QFunctionPointer>
#include <QString>

namespace platform {

// Libraries of our own that a start does without (the web engine, the
// keychain) are loaded when first needed: `fileName` from the folder of the
// core library, where they are built and installed, else from the library
// search path. Returns `symbol` from the first that loads and has it, or
// null. A library once loaded stays for the rest of the run (its code may
// run until the process ends). Thread-safe.
QFunctionPointer resolveInOwnModule(const QString& fileName, const char* symbol);

// The folder of the core library (where its companions are built and
// installed), or an empty text when it cannot be told.
QString ownModuleFolder();

} // namespace platform
