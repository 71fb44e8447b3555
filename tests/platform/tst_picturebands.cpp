// Qt converts, scales and draws a large picture in bands on its global
// thread pool and waits for them on a semaphore, all inside Qt. In the
// ThreadSanitizer build those hand-overs are told to the sanitizer
// (tools/tsanhandoff); without that, every band is a report that reaches
// our code through the main thread that asked for the picture. A child of
// this suite does what the screens do with large pictures, on its main
// thread and on a worker of the same pool, with its reports in a folder of
// its own: none may reach this code. (The pool's threads still race each
// other on the pool's own queue, wholly inside Qt, where nothing of ours
// is: the run's reader lists those apart.) Another build has no reports to
// read.

#include "platform/ThreadHandOff.h"
#include "support/SanitizerReports.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

namespace {

// A picture large enough that Qt splits every step on it into many bands,
// more than the pool has threads: most bands wait in the pool's queue.
QImage largePicture()
{
    QImage image(1600, 1200, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgba(x % 256, y % 256, (x + y) % 256, 200);
    }
    return image;
}

// What the screens do with a large picture: put it in the format the screen
// paints, scale it smoothly, draw it half seen over another.
quint64 handlePicture(const QImage& picture)
{
    const QImage painted = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage scaled = painted.scaled(1400, 1000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage canvas(1600, 1200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setOpacity(0.5);
    p.drawImage(QPoint(0, 0), painted);
    p.drawImage(QRect(0, 0, 1200, 900), scaled);
    p.end();
    const QImage back = canvas.convertToFormat(QImage::Format_RGB888);
    return quint64(back.pixel(800, 600)) + quint64(scaled.pixel(10, 10));
}

int bandsChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QImage picture = largePicture();
    quint64 seen = 0;
    for (int i = 0; i < 3; ++i)
        seen += handlePicture(picture);
    // A worker of the same pool: Qt does the bands on the worker itself
    // there, and the worker's picture comes back through a semaphore.
    QSemaphore done;
    QImage made;
    QThreadPool::globalInstance()->start(platform::handedOff([&] {
        made = largePicture().scaled(800, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        done.release();
    }));
    done.acquire();
    seen += handlePicture(made);
    std::printf("handled %llu\n", static_cast<unsigned long long>(seen != 0));
    return 0;
}

// The reports one of whose accesses was made under a frame of this file.
QStringList reportsReachingThisFile(const QString& log)
{
    static const QRegularExpression blankLine(QStringLiteral("\\n\\s*\\n"));
    QStringList found;
    const QStringList reports = log.split(QStringLiteral("WARNING: ThreadSanitizer"));
    for (const QString& report : reports.mid(1)) {
        for (const QString& section : report.split(blankLine)) {
            const QString head = section.trimmed();
            const bool access = head.startsWith(QLatin1String("Write")) || head.startsWith(QLatin1String("Read"))
                || head.startsWith(QLatin1String("Previous")) || head.startsWith(QLatin1String("Atomic"));
            if (access && section.contains(QLatin1String("tst_picturebands.cpp"))) {
                found << report;
                break;
            }
        }
    }
    return found;
}

} // namespace

class TestPictureBands : public QObject {
    Q_OBJECT

private slots:
    void largePicturesHandledInBandsReachNoReport()
    {
        if (!testsupport::threadSanitizerRuns())
            QSKIP("only a ThreadSanitizer build has reports to read");
        const testsupport::ChildRun child = testsupport::runChildWithOwnReports({ QStringLiteral("--bands") }, 600000);
        QVERIFY(child.ended);
        QCOMPARE(child.exitStatus, QProcess::NormalExit);
        QCOMPARE(child.exitCode, 0);
        QCOMPARE(QString::fromLatin1(child.output).trimmed(), QStringLiteral("handled 1"));
        const QStringList reports = reportsReachingThisFile(child.reports);
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(QStringLiteral("\n"))));
    }
};

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--bands") == 0)
        return bandsChild(argc, argv);
    QApplication app(argc, argv);
    TestPictureBands test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picturebands.moc"
