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
    if (!state().folder.isEmpty())
        return state().folder;
    return folderPath(Folder::ApplicationSupport) + QLatin1Char('/');
}

void setStorageFolder(const QString& folder)
{
    QMutexLocker lock(&state().mutex);
    state().folder = (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) ? folder : folder + QLatin1Char('/');
}

} // namespace platform::OutsideServiceSettings
