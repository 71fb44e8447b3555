// inkfox-devsite --port N --data DIR [--seed S] [--test-controls]
// Serves the stand-in site on 127.0.0.1 until it is stopped (SIGTERM or
// SIGINT end it as a quit does: exit status 0).

#include "devsite/DevSite.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int stopFds[2] = { -1, -1 };

void onStopSignal(int)
{
    // Only async-signal-safe work here: the event loop reads the byte.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopFds[1], &byte, 1);
}

// A stop by signal ends the event loop like a quit, so the site's objects
// are torn down in order and a sanitized build's leak check runs at exit;
// without it the default action kills the process on the spot.
void quitOnStopSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stopFds) != 0) {
        std::perror("inkfox-devsite: socketpair");
        return;
    }
    auto* notifier = new QSocketNotifier(stopFds[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(stopFds[0], &byte, 1);
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    // Page images are drawn with QPainter, which needs a GUI application but
    // no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("inkfox-devsite"));
    quitOnStopSignals(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The stand-in comic site with demo content."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 = any)."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Data folder."), QStringLiteral("DIR"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Seed of the demo content (first start of a folder only)."),
                                        QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption controlsOption(QStringLiteral("test-controls"),
                                            QStringLiteral("Serve the test controls under __control/."));
    parser.addOptions({portOption, dataOption, seedOption, controlsOption});
    parser.process(app);

    if (!parser.isSet(dataOption)) {
        std::fprintf(stderr, "inkfox-devsite: --data DIR is required\n");
        return 2;
    }
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    bool seedOk = false;
    const uint seed = parser.value(seedOption).toUInt(&seedOk);
    if (!portOk || port > 65535 || !seedOk) {
        std::fprintf(stderr, "inkfox-devsite: bad --port or --seed\n");
        return 2;
    }

    devsite::DevSite site;
    if (!site.start(quint16(port), parser.value(dataOption), seed, parser.isSet(controlsOption))) {
        std::fprintf(stderr, "inkfox-devsite: %s\n", qPrintable(site.errorString()));
        return 1;
    }
    std::printf("inkfox-devsite: application server %s\n", qPrintable(site.appBaseUrl().toString()));
    std::printf("inkfox-devsite: payment server     %s\n", qPrintable(site.payBaseUrl().toString()));
    std::printf("inkfox-devsite: demo accounts: reader/reader123, member/member123, poor/poor123, lapsed/lapsed123\n");
    std::fflush(stdout);
    return app.exec();
}
