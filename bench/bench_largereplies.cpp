// Memory of large list answers: the stand-in site answers the home list with
// a valid JSON list of [MB] megabytes (50 by default), [rounds] times in a
// row, through the request base as the home screen sends it. Prints the
// process's resident memory above idle after each answer and its peak, and
// what the request made of the answer (cut at the reply cap: a failed
// transfer, nothing parsed). The goal: the peak stays within a few times the
// cap, and nothing grows from round to round.
//
//   build/bench/bench_largereplies [MB] [rounds]

#include "SiteProcess.h"

#include "service/VEXOGetRcommentService.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"
#include "state/VEXOAppGlobalData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Waiter : VEXOHttpBaseWebServiceDelegate {
    QEventLoop loop;
    QString error;
    void requestDidFinishWithService(VEXOHttpBaseWebService*, const QString& e) override
    {
        error = e;
        loop.quit();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? QByteArray(argv[1]).toInt() : 50;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 10;

    QTemporaryDir home;
    qputenv("INKFOX_HOME", home.path().toUtf8());
    // The site runs as a process of its own: the large bodies it makes are
    // not the app's memory.
    QTemporaryDir data;
    bench::Site site;
    if (!site.start(data.path())) {
        std::printf("the stand-in site did not start\n");
        return 1;
    }
    qputenv("INKFOX_APP_SERVER", site.base.toEncoded());
    VEXOAppGlobalData::shareAppGlobalData();
    const QString large = QStringLiteral("path=ios/pad/list.php&mode=large&amount=%1").arg(megabytes);

    VEXOGetRcommentService request;
    // One small answer first, so that idle holds what any run holds.
    {
        Waiter waiter;
        request.asynchronousRequestWithDelegate(&waiter);
        waiter.loop.exec();
        site.control(QStringLiteral("fault"), large);
    }
    malloc_trim(0);
    const qint64 idle = statusKb("VmRSS");
    std::printf("%d answers of %d MB (reply cap %lld MB); idle %lld MB\n", rounds, megabytes,
        VEXOHttpBaseWebService::kMaxReplyBytes / (1024 * 1024), idle / 1024);
    qint64 peakAbove = 0;
    for (int i = 1; i <= rounds; ++i) {
        resetPeak();
        Waiter waiter;
        QElapsedTimer clock;
        clock.start();
        request.asynchronousRequestWithDelegate(&waiter);
        waiter.loop.exec();
        const qint64 peak = statusKb("VmHWM") - idle;
        peakAbove = qMax(peakAbove, peak);
        const QString outcome = waiter.error.isEmpty()
            ? QStringLiteral("a reply (HTTP %1, %2 bytes)").arg(request.statusCode()).arg(request.responseData().size())
            : QStringLiteral("failed (%1)").arg(waiter.error);
        std::printf("  answer %2d: %lld ms, %s, %d comics; above idle now %+lld MB, peak %+lld MB\n", i,
            clock.elapsed(), qPrintable(outcome), int(request.recommentArray().size()),
            (statusKb("VmRSS") - idle) / 1024, peak / 1024);
    }
    std::printf("peak above idle over all answers: %lld MB\n", peakAbove / 1024);
    return 0;
}
