// Downloaded chapters the reader cannot read as they are, with the download
// engine and the stand-in site over real HTTP:
//
// case                                   | download                 | reader
// page image a JPEG or PNG bomb, or a PNG | the chapter is not done  | (reads online)
//   whose data lacks rows                |                          |
// an honest 8000x12000 page              | stored, the chapter done | shows it offline, scaled
// page list cut or overwritten           | finished before          | fail view: damaged, "重新下载"
// page image cut, zeroed or overwritten  | finished before          | fail view: damaged, "重新下载"
//
// A damaged chapter is no longer counted as finished (its good pages stay
// done) and the fail view's "重新下载" downloads it again; once whole, the
// reader reads it.

#include "ReaderFixture.h"
#include "library/DownloadScreenFixture.h"

#include "app/VEXOScreenWiring.h"
#include "library/VEXODownloadManager.h"
#include "platform/Label.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOLoadingFailView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadComicManager.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOPageImageCheck.h"
#include "support/CraftedImages.h"
#include "support/Person.h"

#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

class TestDamagedChapters : public QObject {
    Q_OBJECT

    testsupport::ReaderFixture m_fx;
    QList<devsite::ChapterRef> m_chapters; // one fresh chapter per case
    VEXODownloadManager* m_engine = nullptr;

    VEXODatabaseManager& db() const { return VEXOPersistenceManager::getPersistenceManager().databaseManager(); }

    devsite::ChapterRef freshChapter()
    {
        if (m_chapters.isEmpty())
            return {};
        return m_chapters.takeFirst();
    }

    std::optional<VEXODownloadChapterInfoDTO> row(const QString& chapterId) const
    {
        return db().getDownloadChapterWithChapterId(chapterId);
    }

    // Adds the chapter's rows as the comic page does and lets the engine
    // download it to its end (finished or failed).
    void download(const devsite::ChapterRef& c)
    {
        downloadtest::addRows(db(),
            { { c.comicId, c.chapterId, c.index, c.pageCount, c.sizeKb, 0, 0, false, c.name } });
        m_engine->beginDownloadChapter(downloadtest::recordOf(c));
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->downloadChaperList().isEmpty(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 30000);
    }

    QByteArray storedPage(const devsite::ChapterRef& c, const QString& pageId) const
    {
        QFile file(VEXOPersistenceManager::pageFileWithComicId(c.comicId, c.chapterId, pageId));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
        return VEXOUtility::decryptWithData(file.readAll(), status.encryptHighId(), status.encryptLowId());
    }

    VEXOLoadingFailView* failView() const
    {
        return m_fx.screen() ? m_fx.screen()->comicViewManager()->failView() : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fx.start(), qPrintable(m_fx.site().errorString()));
        // The app's link from the reader to the download engine.
        VEXOScreenWiring::wireScreens();
        m_engine = VEXODownloadManager::shareDownloadManagerObj();
        for (const QString& id : m_fx.site().comicIdsOfKind(0)) {
            const devsite::ComicRef comic = *m_fx.site().comic(id);
            for (const devsite::ChapterRef& c : comic.chapters) {
                if (c.isView == 0 && c.type != 2 && c.pageCount >= 3 && c.pageCount <= 12)
                    m_chapters << *m_fx.site().chapter(c.chapterId);
            }
        }
        QVERIFY(m_chapters.size() >= 9);
    }

    void init() { m_fx.clearSite(); }

    void cleanup()
    {
        m_fx.closeReader();
        m_engine->cancelAllDownload();
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 30000);
    }

    // The download check is the reader's rule: what the reader could never
    // show is not stored as a finished page, and an honest large page that
    // is stored is shown offline, scaled to the screen's need.
    void downloadCheckIsTheReadersRule_data()
    {
        using namespace testsupport::crafted;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("stored");
        QTest::newRow("JPEG bomb 20000x20000") << greyJpeg(20000, 20000) << false;
        QTest::newRow("PNG claiming 20000x20000, chunks intact") << greyPng(20000, 20000, 16) << false;
        QTest::newRow("PNG 4000x6000 with data for 1000 rows, chunks intact") << greyPng(4000, 6000, 1000) << false;
        QTest::newRow("honest JPEG 8000x12000") << greyJpeg(8000, 12000) << true;
    }
    void downloadCheckIsTheReadersRule()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, stored);
        const devsite::ChapterRef c = freshChapter();
        const QString pageId = c.pages.first().pageId;
        m_fx.site().setPageImageBytes(pageId, bytes);
        download(c);
        m_fx.site().setPageImageBytes(pageId, {});
        QVERIFY(row(c.chapterId));
        QCOMPARE(row(c.chapterId)->isFinishDownload(), stored);
        QCOMPARE(row(c.chapterId)->pageCompleteIds().split(QLatin1Char(',')).contains(pageId), stored);
        QCOMPARE(QFile::exists(VEXOPersistenceManager::pageFileWithComicId(c.comicId, c.chapterId, pageId)), stored);
        if (!stored)
            return;

        m_fx.open(c.comicId, c.chapterId);
        QVERIFY(m_fx.screen()->readComicManager());
        QVERIFY(!m_fx.screen()->readComicManager()->isOnlineComic());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx.screen()->comicViewManager()->pageView(0)
                && m_fx.screen()->comicViewManager()->pageView(0)->hasImage(),
            10000);
        QVERIFY(!failView());
        const QImage shown = m_fx.screen()->comicViewManager()->pageView(0)->image();
        QCOMPARE(VEXOPageImageCheck::sourceSize(shown), QSize(8000, 12000));
        QVERIFY(qint64(shown.width()) * shown.height() <= VEXOPageImageCheck::kMaxShownPixels);
    }

    // A damaged downloaded chapter is told as damaged, leaves the finished
    // downloads keeping what still reads, and downloads again from the
    // fail view.
    void damagedChapterIsToldAndDownloadsAgain_data()
    {
        QTest::addColumn<bool>("pageList"); // else the first page image
        QTest::addColumn<int>("damage");    // 0 cut, 1 zeroed, 2 random
        QTest::newRow("page list cut") << true << 0;
        QTest::newRow("page list overwritten") << true << 2;
        QTest::newRow("page image cut") << false << 0;
        QTest::newRow("page image zeroed") << false << 1;
        QTest::newRow("page image overwritten") << false << 2;
    }
    void damagedChapterIsToldAndDownloadsAgain()
    {
        QFETCH(bool, pageList);
        QFETCH(int, damage);
        const devsite::ChapterRef c = freshChapter();
        download(c);
        QVERIFY(row(c.chapterId) && row(c.chapterId)->isFinishDownload());
        const QString firstPage = c.pages.first().pageId;
        const QString path = pageList ? VEXOPersistenceManager::chapterInfoFileWithComicId(c.comicId, c.chapterId)
                                      : VEXOPersistenceManager::pageFileWithComicId(c.comicId, c.chapterId, firstPage);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            QByteArray bytes = damage == 0 ? file.read(size / 2) : QByteArray(size, 0);
            if (damage == 2) {
                QRandomGenerator random(7);
                for (char& b : bytes)
                    b = char(random.generate());
            }
            QVERIFY(file.resize(0));
            QVERIFY(file.seek(0));
            QCOMPARE(file.write(bytes), bytes.size());
        }

        m_fx.open(c.comicId, c.chapterId);
        QTRY_VERIFY_WITH_TIMEOUT(failView() && failView()->isVisible(), 10000);
        VEXOLoadingFailView* fail = failView();
        QCOMPARE(fail->networkNotice()->text(), VEXOLoadingFailView::kDamagedChapterText);
        QCOMPARE(fail->reloadButton()->text(), VEXOLoadingFailView::kDownloadAgainTitle);
        QVERIFY2(person::whyNotReachable(fail->reloadButton()).isEmpty(),
            qPrintable(person::whyNotReachable(fail->reloadButton())));

        // No longer a finished download; every page and comment list that
        // still reads stays done.
        QTRY_VERIFY_WITH_TIMEOUT(!row(c.chapterId)->isFinishDownload(), 10000);
        QStringList kept;
        QStringList allIds;
        for (const devsite::PageRef& p : c.pages) {
            allIds << p.pageId;
            if (pageList || p.pageId != firstPage)
                kept << p.pageId;
        }
        // In the order they were stored, which is not the pages' order.
        const auto sortedIds = [](const QString& joined) {
            QStringList ids = joined.split(QLatin1Char(','), Qt::SkipEmptyParts);
            ids.sort();
            return ids;
        };
        kept.sort();
        allIds.sort();
        QCOMPARE(sortedIds(row(c.chapterId)->pageCompleteIds()), kept);
        QCOMPARE(sortedIds(row(c.chapterId)->tucaoCompleteIds()), allIds);
        QCOMPARE(m_engine->getDownloadStatusWithDownloadChapter(*row(c.chapterId)),
            VEXODownloadChapterStatusPaused);

        m_fx.site().clearRequestLog();
        PERSON_TAP(fail->reloadButton());
        QCOMPARE(fail->networkNotice()->text(), VEXOLoadingFailView::kDownloadingAgainText);
        QTRY_VERIFY_WITH_TIMEOUT(row(c.chapterId)->isFinishDownload(), 60000);
        QVERIFY(VEXOPageImageCheck::isWholeImage(storedPage(c, firstPage)));
        QVERIFY(!VEXOPersistenceManager::loadChapterInfoWithFile(
            VEXOPersistenceManager::chapterInfoFileWithComicId(c.comicId, c.chapterId))
                     .isEmpty());
        // Only what was lost is fetched again.
        int images = 0;
        for (const devsite::RequestRecord& r : m_fx.site().requestLog())
            images += r.path.startsWith(QStringLiteral("img/page/")) ? 1 : 0;
        QCOMPARE(images, pageList ? 0 : 1);

        // Whole again, the chapter is read where the person waits: the fail
        // view goes and the page shows, with no stale "正在重新下载" left.
        QTRY_VERIFY_WITH_TIMEOUT(!failView(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx.pageShown(), 10000);
    }
};

QTEST_MAIN(TestDamagedChapters)
#include "tst_damagedchapters.moc"
