#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "support/TestWaits.h"

#include <QDir>
#include <QFile>
#include <QResource>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

// Every picture a screen names by its file name (or, for pictures whose
// screens name them without an extension, by that bare name) is in the
// library, decodes and has a size.
static const char* const kNames[] = {
        "addbookshelf.png", "addbookshelfpressed.png", "addskinimageview.png",
        "allstartandsuspend.png", "allstartandsuspendpressed.png", "alreadyaddbookshelf.png",
        "alreadyaddbookshelfpressed.png", "bigfour.jpg", "bigone.jpg", "bigthree.jpg", "bigtwo.jpg",
        "blueArrow.png", "bookshelf_buttonbackground.png", "bookshelfbuttton_background.png",
        "bookshelfreadhelp.png", "bookshelfreadhelppressed.png", "bookshelfreadhorizontal.png",
        "bookshelfreadhorizontaladdmark.png", "bookshelfreadhorizontaladdmarkpressed.png",
        "bookshelfreadhorizontallum.png", "bookshelfreadhorizontallumpressed.png",
        "bookshelfreadhorizontalmymark.png", "bookshelfreadhorizontalmymarkpressed.png",
        "bookshelfreadhorizontalpressed.png", "bookshelfsyn.png", "bookshelfsynpressed.png",
        "bookshelfupright.png", "bookshelfuprightpressed.png", "boolshelfline1.png", "boyline.png",
        "boytableline.png", "boyupbackground.png", "btn_pay_sel.png", "btnbackgroundfour.png",
        "btnbackgroundfourpressed.png", "btnbackgroundthree.png", "btnbackgroundthreepressed.png",
        "btnbackgroundtwopressed.png", "btncancel.png", "btncancelpressed.png", "btnedit.png",
        "btneditpressed.png", "buyread.png", "cearnsearchhistory.png",
        "cearnsearchhistorypressed.png", "chapterupbackground.png", "cloudbackgroundeight.png",
        "cloudbackgroundfour.png", "cloudbackgroundfourteen.png", "cloudbackgroundnine.png",
        "comicbackground_up2.png", "comichomebackground.png", "comichomecontinueread.png",
        "comichomecontinuereadpressed.png", "comichomepagesort.png", "comichomepagesort_up.png",
        "commonbackground.png", "compartimage.png", "dcoverdefault.png", "delayread.png",
        "delete.png", "downcommonline.png", "downloadcoverdown.png", "downloadcoverstart.png",
        "downloadcoversuspend.png", "downloadcoverwait.png", "downloadeditbackground.png",
        "downloadeditbackgroundpressed.png", "downloadgreen.png", "downloadorange.png",
        "downloadtabledown.png", "downloadtableread.png", "downloadtablesuspend.png",
        "downloadtablewait.png", "downloadwhite.png", "dujia.png", "fboytableline.png",
        "gengxin.png", "gengxin1.png", "gradestar.png", "gradestar_pressed.png", "grayvip1.png",
        "grayvip3.png", "grayvip5.png", "grayvip6.png", "greyinkfig.png", "imagebtnbackground1.png",
        "inkfoxsymbol_green.png", "ktablelayout.png", "ktablelayoutpressed.png", "loginin.png",
        "logininpressed.png", "loginon.png", "loginonpressed.png", "logobackground1.png",
        "luminanceimagebackground.png", "menuxialaImage.png", "menuxialaImagesmall.png", "one.jpg",
        "qianyue.png", "readcomicback.png", "readcomicback_pressed.png",
        "readcomicdownbackground2.png", "readcomicupbackground.png", "readcomicupbackground2.png",
        "readhelpBtn.png", "readhelpdowntucao.png", "readhelptucao.png", "readhelpup.png",
        "readhelpzoom.png", "readmenuchapter.png", "readmenuchapter_pressed.png",
        "recommendbtnbackground.png", "replyqipao1.png", "rightcue.png",
        "rootgengxinbackground.png", "searchcutnotlink.png", "seebook.png", "seebookpressed.png",
        "sendbackground.png", "sendbackgroundpressed.png", "setting.png", "settingback.png",
        "settingcomplete.png", "settinglum.png", "settinglumhigh.png", "settinglumleft.png",
        "settinglumright.png", "settingoff.png", "settingon.png", "settingpressed.png",
        "settingupbackground.png", "skinbackground.png", "skindelete.png", "startread.png",
        "startreadpressed.png", "tabbarbookshelf.png", "tabbarboy.png", "tabbardanmei.png",
        "tabbardownload.png", "tabbargirl.png", "tabbarhuiben.png", "tabbarrecomment.png",
        "tabbarsearch.png", "tablelayout.png", "tablelayoutpressed.png", "tablespaceline.png",
        "tianlu.png", "tianlupressed.png", "transparent.png", "tucao.png", "tucaocancel.png",
        "tucaocancelpressed.png", "tucaodelete.png", "tucaodeletepressed.png", "tucaodownpage.png",
        "tucaodownpagepressed.png", "tucaoedit.png", "tucaoeditpressed.png", "tucaohide.png",
        "tucaohidepressed.png", "tucaomessageimage.png", "tucaomove.png", "tucaomovepressed.png",
        "tucaopressed.png", "tucaorefurbish.png", "tucaorefurbishpressed.png", "tucaoshow.png",
        "tucaoshowpressed.png", "tucaostart.png", "tucaostartpressed.png", "tucaosucceed.png",
        "tucaosucceedpressed.png", "tucaosuspend.png", "tucaosuspendpressed.png",
        "tucaotruncation.png", "tucaotruncationpressed.png", "tucaouppage.png",
        "tucaouppagepressed.png", "upcommonline.png", "user.png", "userbackground.png",
        "userbackgroundview1.png", "userface.png", "userheadbackground.png", "userheaddefault.png",
        "userinputbackground.png", "userlogogreen.png", "userlogonin.png", "userpressed.png",
        "userskin.png", "userskinpressed.png", "userupbackground.png", "vip1.png", "vip5.png",
        "vip6.png", "weidu.png", "yuepiaobtn.png", "yuepiaobtn_pressed.png", "btncommenton",
        "buttonback", "buttonback_pressed", "comicFirstUpBackGround", "comicbuyed", "comicgrade",
        "comicinfo", "comicinfo_notdown", "comicshare", "downloadtabledown",
        "downloadtabledownpressed", "downloadtableread", "downloadtablereadpressed",
        "downloadtablesuspend", "downloadtablesuspendpressed", "downloadtablewait",
        "downloadtablewaitpressed", "greenline", "mohubipayment", "mohubipayment_pressed",
        "pagelistdefaultcover", "replybtn", "replybtn_pressed", "replyline", "textfieldbackground",
        "vip_pay", "coin_pay", "alix_pay", "vippayment", "vippayment_pressed", "yuepiao",
        "chapterupbackground", "comichomebackground", "comicbackground_up2", "imagebtnbackground1",
        "dcoverdefault", "startread", "startreadpressed", "addbookshelf", "addbookshelfpressed",
        "comichomepagesort", "delayread", "tablespaceline", "sendbackground",
        "sendbackgroundpressed", "tabbarrecomment", "tabbarrecommentpressed", "tabbarboypressed",
        "tabbargirlpressed", "tabbardanmeipressed", "tabbarhuibenpressed", "tabbarbookshelfpressed",
        "tabbardownloadpressed", "tabbarsearchpressed", "one", "two", "three", "four", "welcome0",
        "welcome1", "welcome2", "welcome3", "welcome4", "uprightwelcome0", "uprightwelcome1",
        "uprightwelcome2", "uprightwelcome3", "uprightwelcome4", "vip2.png", "vip3.png", "vip4.png",
        "grayvip2.png", "grayvip4.png",
};

class TestImageLibrary : public QObject {
    Q_OBJECT
private slots:
    // Runs first, before anything in this process has read a picture: the
    // app's own pictures are read without loading Qt's image plugins (Qt,
    // left to find a reader, loads every one of them and the libraries
    // they need), and a JPEG comes in the format the screen paints, with
    // the pixels Qt's own reader gives.
    void picturesAreReadWithoutLoadingEveryImagePlugin()
    {
        using platform::ImageLibrary::image;
        const QImage background = image(QStringLiteral("bigtwo.jpg"));
        QVERIFY(!image(QStringLiteral("tabbarrecomment.png")).isNull());
        QVERIFY(!image(QStringLiteral("four.png")).isNull());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QStringList plugins;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            if (line.contains("/imageformats/"))
                plugins << QString::fromLatin1(line.mid(line.lastIndexOf('/') + 1));
        }
        plugins.removeDuplicates();
        QVERIFY2(plugins.isEmpty(), qPrintable(plugins.join(QLatin1Char(' '))));

        QCOMPARE(background.format(), QImage::Format_RGB32);
        const QImage byQt(platform::ImageLibrary::resourcePath(QStringLiteral("bigtwo.jpg")));
        QCOMPARE(background, byQt.convertToFormat(QImage::Format_RGB32));
    }

    // Pictures are kept in the 32-bit format the screen paints, so that a
    // pixmap made of one shares its pixels: a palette picture, opaque or
    // with transparency, is converted once, when it is decoded, not again
    // for its pixmap.
    void picturesComeInTheFormatTheScreenPaints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("opaque palette picture") << "commonbackground.png" << QImage::Format_RGB32;
        QTest::newRow("palette picture with transparency") << "tabbarsearch.png" << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("picture with transparency") << "logobackground1.png" << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("opaque picture with an alpha channel") << "dcoverdefault.png" << QImage::Format_RGB32;
        QTest::newRow("JPEG picture") << "bigfour.jpg" << QImage::Format_RGB32;
    }

    void picturesComeInTheFormatTheScreenPaints()
    {
        QFETCH(QString, name);
        QFETCH(QImage::Format, format);
        const QImage picture = platform::ImageLibrary::image(name);
        QCOMPARE(picture.format(), format);
        QCOMPARE(picture,
            QImage(platform::ImageLibrary::resourcePath(name))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .convertToFormat(format));
        QCOMPARE(platform::ImageLibrary::pixmap(name).toImage().constBits(), picture.constBits());
    }

    // A picture asked for with and without its extension is one picture,
    // decoded once, and one pixmap.
    void aNameWithOrWithoutItsExtensionIsOnePicture()
    {
        using namespace platform::ImageLibrary;
        QCOMPARE(image(QStringLiteral("tabbarboy")).cacheKey(), image(QStringLiteral("tabbarboy.png")).cacheKey());
        QCOMPARE(pixmap(QStringLiteral("tabbargirl.png")).cacheKey(), pixmap(QStringLiteral("tabbargirl")).cacheKey());
    }

    // A view given a picture that another thread is decoding does not wait
    // for it there (the start builds its screens meanwhile): it takes the
    // picture when it paints.
    void aViewTakesAPictureUnderWayWhenItPaints()
    {
        using namespace platform::ImageLibrary;
        const QString name = QStringLiteral("one.jpg");
        QSemaphore entered;
        QSemaphore release;
        setDecodeHookForTests([&](const QString& decoding) {
            if (decoding != name)
                return;
            entered.release();
            // Held until the test lets it go; should the view wait for it,
            // long enough to tell.
            release.tryAcquire(1, 10000);
        });
        std::unique_ptr<QThread> worker(QThread::create([&] { image(name); }));
        const auto cleanUp = qScopeGuard([&] {
            release.release();
            worker->wait(20000);
            setDecodeHookForTests({});
        });
        worker->start();
        QVERIFY(entered.tryAcquire(1, 10000));
        QVERIFY(isBeingDecoded(name));

        platform::ImageView view;
        view.setGeometry(0, 0, 64, 48);
        view.setImageNamed(name);
        QVERIFY2(isBeingDecoded(name), "the view waited for the decode");

        release.release();
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(worker->wait(10000));
        QCOMPARE(view.image().cacheKey(), pixmap(name).cacheKey());
        QCOMPARE(shown,
            pixmap(name)
                .scaled(QSize(64, 48), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .toImage()
                .convertToFormat(QImage::Format_RGB32));
    }

    // Threads that ask for a picture while another decodes it wait for that
    // decode and share its pixels: it is decoded once. (Under
    // ThreadSanitizer this is the wait whose unlock and lock happen inside
    // Qt, where the sanitizer would not see them unless told.)
    void threadsAskingDuringADecodeShareIt()
    {
        using namespace platform::ImageLibrary;
        const QString name = QStringLiteral("bigthree.jpg");
        QSemaphore entered;
        QSemaphore release;
        QAtomicInt decodes;
        setDecodeHookForTests([&](const QString& decoding) {
            if (decoding != name)
                return;
            decodes.fetchAndAddRelaxed(1);
            entered.release();
            release.tryAcquire(1, 20000);
        });
        constexpr int kAskers = 4;
        // Atomic: the threads' ends are seen here through QThread::wait,
        // inside Qt, where ThreadSanitizer does not see them.
        std::array<std::atomic<qint64>, kAskers + 1> keys {};
        std::vector<std::unique_ptr<QThread>> threads;
        threads.emplace_back(QThread::create([&] { keys[0] = image(name).cacheKey(); }));
        const auto cleanUp = qScopeGuard([&] {
            release.release();
            for (auto& t : threads)
                t->wait(20000);
            setDecodeHookForTests({});
        });
        threads.front()->start();
        QVERIFY(entered.tryAcquire(1, 10000));
        for (int i = 1; i <= kAskers; ++i) {
            threads.emplace_back(QThread::create([&keys, i, name] { keys[i] = image(name).cacheKey(); }));
            threads.back()->start();
        }
        // The askers are waiting (or about to): none of them decodes.
        QTest::qWait(testsupport::waitMs(200));
        QVERIFY(isBeingDecoded(name));
        release.release();
        for (auto& t : threads)
            QVERIFY(t->wait(20000));
        QCOMPARE(decodes.loadRelaxed(), 1);
        QVERIFY(keys[0] != 0);
        for (const auto& key : keys)
            QCOMPARE(key.load(), keys[0].load());
    }

    // A picture can be scaled ahead on a worker to the size a view will
    // stretch it over: it is the picture that view paints, and it looks as
    // the view's own scaling would.
    void aPictureScaledAheadIsTheOneAViewPaints()
    {
        using namespace platform::ImageLibrary;
        const QString name = QStringLiteral("commonbackground.png");
        // A size none was made at when the app was built.
        const QSize size(400, 600);
        QVERIFY(preparedScaled(name, size).isNull());
        prefetchScaled(name, size);
        QTRY_VERIFY(!preparedScaled(name, size).isNull());
        QCOMPARE(preparedScaled(name, size), image(name).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QVERIFY(preparedScaled(name, QSize(400, 601)).isNull());

        platform::ImageView named;
        platform::ImageView given;
        for (platform::ImageView* view : { &named, &given })
            view->setGeometry(QRect(QPoint(0, 0), size));
        named.setImageNamed(name);
        given.setImage(pixmap(name));
        QCOMPARE(named.grab().toImage(), given.grab().toImage());
    }

    // The first frame's pictures were made when the app was built, in the
    // format and at the sizes the screen paints them: their pixels are
    // those of the mapped resource file, with no decode, conversion or
    // scaling at the start, and they are what the app's own decode and
    // scaling would have made.
    void firstFramePicturesAreMadeAhead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("background at its own size") << "bigone.jpg" << QSize();
        QTest::newRow("content background at its own size") << "commonbackground.png" << QSize();
        QTest::newRow("content background, landscape") << "commonbackground.png" << QSize(530, 717);
        QTest::newRow("content background, portrait") << "commonbackground.png" << QSize(530, 964);
    }

    void firstFramePicturesAreMadeAhead()
    {
        using namespace platform::ImageLibrary;
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QStringList decoded;
        setDecodeHookForTests([&](const QString& decoding) { decoded << decoding; });
        const auto cleanUp = qScopeGuard([] { setDecodeHookForTests({}); });
        const QImage made = size.isEmpty() ? image(name) : preparedScaled(name, size);
        QVERIFY(!made.isNull());
        const QString file = size.isEmpty()
            ? name + QStringLiteral(".px")
            : QStringLiteral("%1@%2x%3.px").arg(name).arg(size.width()).arg(size.height());
        const QResource resource(QStringLiteral(":/paint/") + file);
        QVERIFY2(resource.isValid(), qPrintable(file));
        const uchar* from = resource.data();
        QVERIFY2(made.constBits() >= from && made.constBits() < from + resource.size(),
            "the picture was not taken where it lies");
        QImage reference = QImage(resourcePath(name)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        reference = reference.convertToFormat(made.format());
        if (!size.isEmpty())
            reference = reference.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(made.size(), size.isEmpty() ? reference.size() : size);
        QCOMPARE(made, reference);
        QVERIFY2(!decoded.contains(name), "the picture was decoded");
    }

    void everyNamedPictureIsThere()
    {
        QStringList missing;
        for (const char* name : kNames) {
            const QString n = QString::fromLatin1(name);
            if (!platform::ImageLibrary::contains(n)) {
                missing << n;
                continue;
            }
            const QImage image(platform::ImageLibrary::resourcePath(n));
            QVERIFY2(!image.isNull() && image.width() > 0 && image.height() > 0, qPrintable(n));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    void bareNamesFindPngThenJpg()
    {
        QCOMPARE(platform::ImageLibrary::resourcePath(QStringLiteral("tabbarrecomment")),
            QStringLiteral(":/images/tabbarrecomment.png"));
        QCOMPARE(platform::ImageLibrary::resourcePath(QStringLiteral("bigone")),
            QStringLiteral(":/images/bigone.jpg"));
        QVERIFY(platform::ImageLibrary::resourcePath(QStringLiteral("tabbarrecomment.jpg")).isEmpty());
        // The backgrounds are as large as the screen's longer side.
        QCOMPARE(platform::ImageLibrary::image(QStringLiteral("bigthree.jpg")).size(), QSize(1024, 1024));
        QCOMPARE(platform::ImageLibrary::pixmap(QStringLiteral("gradestar.png")).size(), QSize(24, 24));
    }

    // A picture is decoded once: later calls share its pixels, on any
    // thread, until more than the cache's limit of other pictures pushed it
    // out.
    void picturesAreDecodedOnceAndTheCacheIsBounded()
    {
        using platform::ImageLibrary::image;
        const QImage first = image(QStringLiteral("bigone.jpg"));
        QVERIFY(!first.isNull());
        QCOMPARE(image(QStringLiteral("bigone.jpg")).cacheKey(), first.cacheKey());
        qint64 fromWorker = 0;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { fromWorker = image(QStringLiteral("bigone.jpg")).cacheKey(); }));
        worker->start();
        QVERIFY(worker->wait(10000));
        QCOMPARE(fromWorker, first.cacheKey());

        // Other pictures, more than the limit of them.
        qsizetype kilobytes = 0;
        QString newest;
        qint64 newestKey = 0;
        for (const QString& name : QDir(QStringLiteral(":/images")).entryList(QDir::Files)) {
            if (name == QLatin1String("bigone.jpg"))
                continue;
            const QImage other = image(name);
            kilobytes += std::max<qsizetype>(1, other.sizeInBytes() / 1024);
            newest = name;
            newestKey = other.cacheKey();
            if (kilobytes > platform::ImageLibrary::kImageCacheLimitKb)
                break;
        }
        QVERIFY2(kilobytes > platform::ImageLibrary::kImageCacheLimitKb, "the library holds too few pictures");
        QCOMPARE(image(newest).cacheKey(), newestKey);
        QVERIFY(image(QStringLiteral("bigone.jpg")).cacheKey() != first.cacheKey());
    }
};

QTEST_MAIN(TestImageLibrary)
#include "tst_imagelibrary.moc"
