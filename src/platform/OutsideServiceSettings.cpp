#include "platform/OutsideServiceSettings.h"

#include "platform/StandardFolders.h"
#include "platform/UserDefaults.h"

#include <QMutex>

namespace platform::OutsideServiceSettings {

namespace {

struct State {
    QMutex mutex;
    QUrl baseUrl;
    QString folder;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

QString value(const QString& name)
{
    return UserDefaults::standard().value(QStringLiteral("OutsideServices/") + name).toString();
}

void setValue(const QString& name, const QString& value)
{
    UserDefaults::standard().setValue(QStringLiteral("OutsideServices/") + name, value);
}

QUrl serviceBaseUrl()
{
    QMutexLocker lock(&state().mutex);
    return state().baseUrl;
}

void setServiceBaseUrl(const QUrl& url)
{
    QMutexLocker lock(&state().mutex);
    state().baseUrl = url;
}

QString storageFolder()
{
    QMutexLocker lock(&state().mutex);
    if (!state().folder.isEmpty()) {
        // A text of the caller's own, not one that shares the stored one:
        // the disk writer drops its copy whenever its work is done, and a
        // later setStorageFolder on the main thread drops the stored text
        // inside Qt. Qt orders the two through its atomic count, which
        // ThreadSanitizer sees only where it is inlined into our code: the
        // writer's drop, not Qt's drop and free.
        const QString& folder = state().folder;
        return QString(folder.constData(), folder.size());
    }
    return folderPath(Folder::ApplicationSupport) + QLatin1Char('/');
}

void setStorageFolder(const QString& folder)
{
    QMutexLocker lock(&state().mutex);
    state().folder = (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) ? folder : folder + QLatin1Char('/');
}

} // namespace platform::OutsideServiceSettings
