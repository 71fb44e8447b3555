#include "platform/HttpRequest.h"
#include "platform/RemoteImageLoader.h"
#include "platform/RemoteImageView.h"
#include "support/CraftedImages.h"
#include "support/EndlessBodyServer.h"
#include "support/SmallDisk.h"
#include "support/TestHome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using platform::RemoteImageLoader;
using platform::RemoteImageView;

namespace {

QByteArray pngOf(const QColor& color, QSize size = QSize(10, 10))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture that does not compress: its PNG is about `side` * `side` * 3
// bytes.
QByteArray noisePng(int seed, int side = 80)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random { quint32(seed) };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QPixmap placeholder()
{
    QPixmap pm(4, 4);
    pm.fill(Qt::gray);
    return pm;
}

QColor centreOf(const QPixmap& pm)
{
    return pm.toImage().pixelColor(pm.width() / 2, pm.height() / 2);
}

// A small picture server on a free loopback port.
class Site {
public:
    Site()
    {
        server.route("/red.png", [this] {
            ++redRequests;
            return QHttpServerResponse("image/png", pngOf(Qt::red));
        });
        server.route("/green.png", [] {
            return QHttpServerResponse("image/png", pngOf(Qt::green));
        });
        server.route("/noise/<arg>.png", [this](int n) {
            ++noiseRequests;
            return QHttpServerResponse("image/png", noisePng(n));
        });
        server.route("/banner.png", [] {
            return QHttpServerResponse("image/png", pngOf(Qt::red, QSize(2048, 1024)));
        });
        // A small body claiming a picture of 4000x4000 pixels.
        server.route("/huge.png", [] {
            return QHttpServerResponse("image/png", testsupport::crafted::greyPng(4000, 4000));
        });
        // Each answer sends the next request round again.
        server.route("/loop/<arg>", [this](int n) {
            loopHops.insert(n);
            QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
            response.setHeader("Location", QStringLiteral("/loop/%1").arg(n + 1).toLatin1());
            return response;
        });
        server.route("/text", [] {
            return QHttpServerResponse("text/plain", QByteArray("not a picture"));
        });
        server.route("/gone.png", [] {
            return QHttpServerResponse("image/png", pngOf(Qt::blue), QHttpServerResponse::StatusCode::NotFound);
        });
        // Answers after a while, so a newer request can overtake it.
        server.route("/slow.png", [this](QHttpServerResponder&& responder) {
            auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
            QTimer::singleShot(400, &server, [held] { held->write(pngOf(Qt::blue), "image/png"); });
        });
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }

    QHttpServer server;
    quint16 port = 0;
    int redRequests = 0;
    int noiseRequests = 0;
    // The hops of the redirect loop that were asked for.
    QSet<int> loopHops;
};


} // namespace

class TestRemoteImageView : public QObject {
    Q_OBJECT
private slots:
    void placeholderFirstThenTheImage()
    {
        testsupport::TestHome home;
        Site site;
        QVERIFY(site.port != 0);
        RemoteImageView view;
        view.resize(20, 20);
        QList<bool> results;
        view.setImageUrl(site.url("/red.png"), placeholder(), [&](bool ok) { results << ok; });
        QCOMPARE(centreOf(view.image()), QColor(Qt::gray));
        QVERIFY(view.isLoading());
        QTRY_COMPARE(results, QList<bool> { true });
        QCOMPARE(centreOf(view.image()), QColor(Qt::red));
        QCOMPARE(view.image().size(), QSize(10, 10));

        // Stored on disk under a hashed name in the cache folder.
        const QString path = RemoteImageLoader::shared()->diskPathFor(QUrl(site.url("/red.png")));
        QVERIFY(path.startsWith(home.path()));
        QVERIFY(path.contains("/images/"));
        QVERIFY(!path.contains("red"));
        QVERIFY(QFile::exists(path));

        // Another view gets it at once from the cache.
        RemoteImageView other;
        other.setImageUrl(site.url("/red.png"), placeholder());
        QCOMPARE(centreOf(other.image()), QColor(Qt::red));
        QCOMPARE(site.redRequests, 1);
        // After the memory cache is gone the picture comes from the disk
        // cache, read and decoded off the main thread: the placeholder
        // first, then the picture, without another transfer.
        RemoteImageLoader::shared()->clearMemoryCache();
        QVERIFY(RemoteImageLoader::shared()->cachedImage(QUrl(site.url("/red.png"))).isNull());
        RemoteImageView third;
        QList<bool> thirdResults;
        third.setImageUrl(site.url("/red.png"), placeholder(), [&](bool ok) { thirdResults << ok; });
        QCOMPARE(centreOf(third.image()), QColor(Qt::gray));
        QTRY_COMPARE(thirdResults, QList<bool> { true });
        QCOMPARE(centreOf(third.image()), QColor(Qt::red));
        QCOMPARE(site.redRequests, 1);
    }

    // With the disk full the cache keeps no file it could not write whole
    // (a picture is taken from the transfer, shown, and not kept), and an
    // empty entry, as a crash or a full disk leaves it, is never read as a
    // picture: the picture is fetched again.
    void fullDiskKeepsNoCutPictures()
    {
        testsupport::TestHome home;
        Site site;
        const QString folder = QFileInfo(RemoteImageLoader::shared()->diskPathFor(QUrl(site.url("/red.png")))).absolutePath();
        testsupport::SmallDisk disk;
        if (!disk.mount(folder, 256))
            QSKIP("cannot mount a small file system here");
        disk.fill(8 * 1024);
        RemoteImageLoader::shared()->clearMemoryCache();

        QList<std::shared_ptr<RemoteImageView>> views;
        int shown = 0;
        for (int n = 0; n < 8; ++n) {
            auto view = std::make_shared<RemoteImageView>();
            view->resize(20, 20);
            view->setImageUrl(site.url(QStringLiteral("/noise/%1.png").arg(n)), placeholder(), [&](bool ok) { shown += ok; });
            views << view;
        }
        QTRY_COMPARE_WITH_TIMEOUT(shown, 8, 10000);
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (file.fileName() == QLatin1String("filler"))
                continue;
            QVERIFY2(file.size() > 0, qPrintable(file.fileName() + " is empty"));
            QVERIFY2(!QImage(file.absoluteFilePath()).isNull(), qPrintable(file.fileName() + " is no whole picture"));
        }

        // An empty entry where a picture was kept.
        QFile::remove(disk.fillerPath());
        const QString url = site.url("/noise/100.png");
        QFile empty(RemoteImageLoader::shared()->diskPathFor(QUrl(url)));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        const int before = site.noiseRequests;
        RemoteImageView view;
        view.resize(20, 20);
        QSignalSpy loaded(&view, &RemoteImageView::imageLoaded);
        view.setImageUrl(url, placeholder());
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(site.noiseRequests, before + 1);
        QCOMPARE(view.image().size(), QSize(80, 80));
        QVERIFY(QFileInfo(empty.fileName()).size() > 0);
    }

    void reusedViewIgnoresTheLateReply()
    {
        testsupport::TestHome home;
        Site site;
        RemoteImageView view;
        QList<QString> calls;
        view.setImageUrl(site.url("/slow.png"), placeholder(), [&](bool ok) { calls << QStringLiteral("slow %1").arg(ok); });
        // The cell is reused for another row before the first picture came.
        view.setImageUrl(site.url("/green.png"), placeholder(), [&](bool ok) { calls << QStringLiteral("green %1").arg(ok); });
        QTRY_COMPARE(calls, QList<QString> { "green 1" });
        QCOMPARE(centreOf(view.image()), QColor(Qt::green));
        // Let the slow reply arrive: it lands in the cache, not in the view.
        QTRY_VERIFY(QFile::exists(RemoteImageLoader::shared()->diskPathFor(QUrl(site.url("/slow.png")))));
        QTest::qWait(50);
        QCOMPARE(centreOf(view.image()), QColor(Qt::green));
        QCOMPARE(calls, QList<QString> { "green 1" });
    }

    void failuresKeepThePlaceholder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("local");
        QTest::newRow("a body that is no picture") << "/text" << true;
        QTest::newRow("a picture sent with 404") << "/gone.png" << true;
        QTest::newRow("not a web address") << "file:///etc/hostname" << false;
        QTest::newRow("nothing listening") << "http://127.0.0.1:1/x.png" << false;
    }
    void failuresKeepThePlaceholder()
    {
        QFETCH(QString, path);
        QFETCH(bool, local);
        testsupport::TestHome home;
        Site site;
        const QString url = local ? site.url(path) : path;
        RemoteImageView view;
        QSignalSpy loaded(&view, &RemoteImageView::imageLoaded);
        view.setImageUrl(url, placeholder());
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(loaded.first().first().toBool(), false);
        QCOMPARE(centreOf(view.image()), QColor(Qt::gray));
        QVERIFY(!QFile::exists(RemoteImageLoader::shared()->diskPathFor(QUrl(url))));
        QVERIFY(RemoteImageLoader::shared()->cachedImage(QUrl(url)).isNull());
    }

    // A picture costs little whatever the site sends: a body past the cap is
    // cut off while it arrives (or refused on its declared length), a small
    // body claiming a huge picture is refused before its pixels are made,
    // and none of them is kept.
    void hostilePictureIsRefusedAndNotKept_data()
    {
        QTest::addColumn<qint64>("bodyBytes");
        QTest::addColumn<qint64>("declaredBytes"); // -1: no length
        QTest::newRow("50 MB without a length") << qint64(50) * 1024 * 1024 << qint64(-1);
        QTest::newRow("50 MB, declared") << qint64(50) * 1024 * 1024 << qint64(50) * 1024 * 1024;
        QTest::newRow("just past the cap, without a length") << RemoteImageLoader::kMaxBytes + 1 << qint64(-1);
    }
    void hostilePictureIsRefusedAndNotKept()
    {
        QFETCH(qint64, bodyBytes);
        QFETCH(qint64, declaredBytes);
        testsupport::TestHome home;
        testsupport::EndlessBodyServer server(bodyBytes);
        server.setDeclaredBytes(declaredBytes);
        QVERIFY(server.listen());
        const QString url = server.url(QStringLiteral("/cover.png")).toString();
        RemoteImageView view;
        QSignalSpy loaded(&view, &RemoteImageView::imageLoaded);
        view.setImageUrl(url, placeholder());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QCOMPARE(loaded.first().first().toBool(), false);
        QCOMPARE(centreOf(view.image()), QColor(Qt::gray));
        QVERIFY(!QFile::exists(RemoteImageLoader::shared()->diskPathFor(QUrl(url))));
        QVERIFY(RemoteImageLoader::shared()->cachedImage(QUrl(url)).isNull());
        // A cover is a few MB at most: the transfer ended soon after the cap
        // (what the sockets between held aside), not after the whole body.
        QTRY_COMPARE(server.endedConnections(), 1);
        QVERIFY2(server.sentBytes() <= qint64(8) * 1024 * 1024, qPrintable(QString::number(server.sentBytes())));
    }
    void pictureOfTooManyPixelsIsRefused()
    {
        testsupport::TestHome home;
        Site site;
        const QString url = site.url("/huge.png");
        RemoteImageView view;
        QSignalSpy loaded(&view, &RemoteImageView::imageLoaded);
        view.setImageUrl(url, placeholder());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QCOMPARE(loaded.first().first().toBool(), false);
        QVERIFY(!QFile::exists(RemoteImageLoader::shared()->diskPathFor(QUrl(url))));
        // A picture the size of a wide banner slide still shows.
        RemoteImageView banner;
        QSignalSpy bannerLoaded(&banner, &RemoteImageView::imageLoaded);
        banner.setImageUrl(site.url("/banner.png"), placeholder());
        QTRY_COMPARE(bannerLoaded.count(), 1);
        QCOMPARE(bannerLoaded.first().first().toBool(), true);
        QCOMPARE(banner.image().size(), QSize(2048, 1024));
    }

    // A server that redirects each request round again is left after ten
    // hops, not fifty: the first request and the ten hops are asked for,
    // none past them. The hops are told apart by path, not counted as they
    // arrive: on a loaded machine Qt's HTTP layer now and then sends a hop
    // it already has the answer to once more on the kept connection, then
    // drops that connection and goes on with the next hop on a new one.
    // That repeat is no further hop.
    void endlessRedirectsEndSoon()
    {
        testsupport::TestHome home;
        Site site;
        RemoteImageView view;
        QSignalSpy loaded(&view, &RemoteImageView::imageLoaded);
        view.setImageUrl(site.url("/loop/0"), placeholder());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QCOMPARE(loaded.first().first().toBool(), false);
        QSet<int> expected;
        for (int hop = 0; hop <= platform::kMaxRedirects; ++hop)
            expected.insert(hop);
        QCOMPARE(site.loopHops, expected);
    }

    void destroyedViewIsNotCalledBack()
    {
        testsupport::TestHome home;
        Site site;
        bool called = false;
        auto* view = new RemoteImageView;
        view->setImageUrl(site.url("/slow.png"), placeholder(), [&](bool) { called = true; });
        delete view;
        QTRY_VERIFY(QFile::exists(RemoteImageLoader::shared()->diskPathFor(QUrl(site.url("/slow.png")))));
        QVERIFY(!called);
    }
};

QTEST_MAIN(TestRemoteImageView)
#include "tst_remoteimageview.moc"
