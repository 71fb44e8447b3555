#include "app/VEXOAppDelegate.h"
#include "platform/ProcessEnd.h"
#include "platform/SessionBus.h"
#include "platform/SingleInstance.h"
#include "platform/UrlSchemeRegistration.h"
#include "platform/TabletWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QJsonObject>
#include <QThreadPool>

int main(int argc, char* argv[])
{
    // A desktop without a session bus: the app runs without one rather than
    // launch one (see platform::SessionBus).
    platform::SessionBus::keepFromLaunchingOne();
    // No shared GL context at start (Qt::AA_ShareOpenGLContexts): it would
    // load the GL driver, and with a software driver its compiler, before the
    // first frame, for the web views alone. The web engine, loaded with the
    // first web page, makes its own.
    QApplication app(argc, argv);
    // The pictures of the first frame decode on workers meanwhile. Not
    // before the application object: Qt's image readers look up their
    // plugins through it, and reading its library paths while it is being
    // made crashed the app now and then.
    VEXOAppDelegate::prefetchFirstFramePictures();
    QApplication::setApplicationName(QStringLiteral("Inkfox"));
    QApplication::setOrganizationName(QStringLiteral("Inkfox"));
    QApplication::setApplicationVersion(QStringLiteral(INKFOX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Inkfox comic reader"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption openUrl(QStringLiteral("open-url"),
        QStringLiteral("Hands URL to the app (to the running one when there is one)."), QStringLiteral("URL"));
    const QCommandLineOption source(QStringLiteral("source"),
        QStringLiteral("The application that hands the URL over."), QStringLiteral("APP"));
    parser.addOption(openUrl);
    parser.addOption(source);
    parser.process(app);
    const QString url = parser.value(openUrl);
    const QString sourceApplication = parser.value(source);

    // One app per user and data folder: a later start hands its URL to the
    // running one and ends.
    const QString serverName = platform::SingleInstance::defaultServerName();
    QJsonObject message { { QStringLiteral("activate"), true } };
    if (!url.isEmpty()) {
        message.insert(QStringLiteral("url"), url);
        message.insert(QStringLiteral("source"), sourceApplication);
    }
    if (platform::SingleInstance::sendToRunning(serverName, message))
        return 0;
    int code = 0;
    {
        platform::SingleInstance instance(serverName);
        if (!instance.listen()) {
            // A running app holds the name but was too busy to answer at
            // once: it gets more time, and a second app never runs beside it.
            if (platform::SingleInstance::sendToRunning(serverName, message, 15000))
                return 0;
            qCritical("Inkfox is already running but does not answer.");
            return 1;
        }

        VEXOAppDelegate delegate;
        // The browser's way back from the payment page: the "inkfox" scheme
        // runs this program with --open-url, which hands the URL to this
        // instance. Written off the main thread, once the first frame is out
        // (no payment starts before it); it only touches the user's own
        // folders.
        QObject::connect(&delegate, &VEXOAppDelegate::firstFrameShown, &delegate, [] {
            QThreadPool::globalInstance()->start([executable = QCoreApplication::applicationFilePath()] {
                platform::UrlSchemeRegistration::installForUser(QStringLiteral("inkfox"), executable);
            });
        });
        QObject::connect(&instance, &platform::SingleInstance::messageReceived, &delegate, &VEXOAppDelegate::handOver);
        delegate.didFinishLaunching();
        if (!url.isEmpty())
            delegate.openURL(url, sourceApplication);
        code = app.exec();
    }
    // The window is closed and what the reader did is saved: the app is gone
    // in a moment, not once the disk has answered every sync still under
    // way.
    platform::endProcessSoon(code);
    return code;
}
