#include "platform/BrowserOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

Q_LOGGING_CATEGORY(lcBrowserOpener, "inkfox.platform.browser")

namespace platform::BrowserOpener {

void open(const QUrl& url, QObject* context, std::function<void()> failed)
{
    QPointer<QObject> guard(context);
    auto fail = [guard, failed = std::move(failed)] {
        if (guard && failed)
            failed();
    };
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) {
        // A desktop without it: the toolkit's own ways (a browser named by
        // the environment, the desktop's) are all there is to try, and their
        // answer is all there is to know.
        if (!QDesktopServices::openUrl(url)) {
            qCWarning(lcBrowserOpener) << "no opener and no browser for an address";
            QTimer::singleShot(0, context, fail);
        }
        return;
    }
    // The opener outlives the screen that asked (the browser it may become
    // must not go with a screen), so it belongs to the application and goes
    // once it has ended.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments({ url.toString(QUrl::FullyEncoded) });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        qCWarning(lcBrowserOpener) << "the opener did not start:" << process->errorString();
        process->deleteLater();
        fail();
    });
    QObject::connect(process, &QProcess::finished, process,
        [process, fail](int exitCode, QProcess::ExitStatus status) {
            process->deleteLater();
            if (status == QProcess::NormalExit && exitCode == 0)
                return;
            qCWarning(lcBrowserOpener) << "the opener found no browser; it ended with" << exitCode;
            fail();
        });
    process->start();
}

} // namespace platform::BrowserOpener
