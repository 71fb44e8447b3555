/*
 * Finds the folder of the library holding this code by asking dladdr about one of its own
 * functions. It then loads companion libraries on demand, trying that folder first and then the
 * bare file name, which leaves the search to the system loader.
 */
#include "platform/OwnModule.h"

#include <QLibrary>
#include <QStringList>

#include <dlfcn.h>

namespace platform {

QString ownModuleFolder()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&resolveInOwnModule), &info) || !info.dli_fname)
        return {};
    const QString path = QString::fromLocal8Bit(info.dli_fname);
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

QFunctionPointer resolveInOwnModule(const QString& fileName, const char* symbol)
{
    QStringList candidates;
    const QString folder = ownModuleFolder();
    if (!folder.isEmpty())
        candidates << folder + QLatin1Char('/') + fileName;
    candidates << fileName;
    for (const QString& name : std::as_const(candidates)) {
        QLibrary library(name);
        // With this hint the library stays loaded after the QLibrary object goes out of scope, so
        // the returned pointer stays callable.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load())
            continue;
        if (const QFunctionPointer found = library.resolve(symbol))
            return found;
    }
    return nullptr;
}

} // namespace platform
