// The chapter rows and the preview tiles when the server's chapter list
// changes under stored downloads: rows keep their own download state by
// chapter id, follow the engine's notices for this comic only, and a page
// reused for another comic shows that comic's previews, at most four. Counts
// of the stand-in that are huge or negative show within their frames.

#include "ComicPageFixture.h"

#include "comic/VEXOChapterCell.h"
#include "comic/VEXOChapterView.h"
#include "comic/VEXOComicChapterRows.h"
#include "common/VEXODownloadReloadThrottle.h"
#include "comic/VEXOTopImageButton.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "support/LocalHttpServer.h"
#include "support/Person.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QJsonDocument>
#include <QJsonObject>

using namespace comictest;

namespace {

const QString kComic = QStringLiteral("9");

QByteArray comicReply(const QStringList& chapterIds, int previews)
{
    QJsonArray chapters;
    for (const QString& id : chapterIds) {
        chapters.append(QJsonObject { { "chapter_id", id }, { "name", QStringLiteral("第%1话").arg(id) },
            { "image_total", 10 }, { "size", 2048 }, { "buyed", -1 }, { "type", 0 }, { "is_view", 0 },
            { "price", 0 }, { "pass_time", 1500000000 }, { "release_time", 1500000000 } });
    }
    QJsonArray top;
    for (int k = 0; k < previews; ++k)
        top.append(QJsonObject { { "comic_id", kComic }, { "chapter_id", "1" }, { "location", QString("http://127.0.0.1:1/%1.png").arg(k) } });
    const QJsonObject comic { { "name", "改编的漫画" }, { "author_name", "作者" }, { "description", "简介" },
        { "is_vip", 0 }, { "series_status", 0 }, { "theme_ids", "1" } };
    return QJsonDocument(QJsonObject { { "comic", comic }, { "chapter_list", chapters }, { "top4", top } })
        .toJson(QJsonDocument::Compact);
}

VEXODownloadChapterInfoDTO stored(const QString& chapterId, int index, int pagesDone, bool finished)
{
    VEXODownloadChapterInfoDTO r;
    r.setComicId(kComic);
    r.setChapterId(chapterId);
    r.setChapterIndex(index);
    r.setImageCount(10);
    QStringList done;
    for (int i = 0; i < pagesDone; ++i)
        done << QString::number(i + 1);
    r.setPageCompleteIds(done.join(','));
    r.setTucaoCompleteIds(done.join(','));
    r.setIsFinishDownload(finished);
    return r;
}

} // namespace

class TestComicChapterRows : public QObject {
    Q_OBJECT
    Fixture m_f;
    std::unique_ptr<testsupport::LocalHttpServer> m_server;
    QByteArray m_siteUrl;

    // What the engine posts after every change of its queue.
    static void queueChanged()
    {
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("DownloadCountChangeNotification"), nullptr, { { "DownloadCount", "0" } });
    }

    QList<int> statuses(const VEXOComicHomePageView* page, const QStringList& ids) const
    {
        QList<int> list;
        for (const QString& id : ids)
            list << Fixture::row(page, id)->downloadStatus();
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_f.start());
        m_server = std::make_unique<testsupport::LocalHttpServer>();
        m_siteUrl = qgetenv("INKFOX_APP_SERVER");
        qputenv("INKFOX_APP_SERVER", m_server->url(QStringLiteral("/")).toEncoded());
    }
    void cleanupTestCase()
    {
        qputenv("INKFOX_APP_SERVER", m_siteUrl);
        m_f.stop();
    }

    // The merge on its own: ids, not positions, carry the state.
    void mergeById()
    {
        VEXOComicInfoDTO record;
        QList<VEXOChapterInfoDTO> chapters;
        for (const QString& id : { "b", "a", "", "c" }) {
            VEXOChapterInfoDTO c;
            c.setChapterId(id);
            c.setIndex(int(chapters.size()));
            chapters << c;
        }
        record.setChapterList(chapters);
        const QList<VEXODownloadChapterInfoDTO> rows { stored("a", 0, 10, true), stored("c", 1, 5, false),
            stored("", 2, 0, false) };
        const auto merged = VEXOComicChapterRows::merge(record, rows,
            [](const VEXODownloadChapterInfoDTO& r) { return r.isFinishDownload() ? 4 : 2; });
        QCOMPARE(merged.size(), 4);
        QCOMPARE(merged.at(0).downloadStatus(), 0);
        QCOMPARE(merged.at(1).downloadStatus(), 4);
        QCOMPARE(merged.at(1).downloadPercent(), 100);
        QCOMPARE(merged.at(2).downloadStatus(), 0);
        QCOMPARE(merged.at(3).downloadStatus(), 2);
        QCOMPARE(merged.at(3).downloadPercent(), 50);
    }

    // Stored downloads of chapters 9002 (finished) and 9003 (downloading);
    // the server then puts a new chapter first and moves the others.
    void rowsFollowTheirChapters()
    {
        m_server->serveCanned(QStringLiteral("/ios/pad/comic_127.php"), comicReply({ "9001", "9002", "9003" }, 0));
        // A new record starts empty; its progress is an update.
        QVERIFY(m_f.db().addDownlaodChapterList({ stored("9002", 1, 0, false), stored("9003", 2, 0, false) }));
        QVERIFY(m_f.db().updateDownloadChapter(stored("9002", 1, 10, true)));
        QVERIFY(m_f.db().updateDownloadChapter(stored("9003", 2, 5, false)));
        m_f.engine.queue = { stored("9003", 2, 5, false) };

        QPointer<VEXOComicHomePageView> page = m_f.openPage(kComic);
        QVERIFY(page);
        QCOMPARE(statuses(page, { "9001", "9002", "9003" }), QList<int>({ 0, 4, 1 }));
        QCOMPARE(Fixture::row(page, "9003")->downloadPercent(), 50);

        m_server->serveCanned(QStringLiteral("/ios/pad/comic_127.php"),
            comicReply({ "9000", "9003", "9001", "9002" }, 0));
        QVERIFY(m_f.reload(page));
        QCOMPARE(statuses(page, { "9000", "9003", "9001", "9002" }), QList<int>({ 0, 1, 0, 4 }));
        QCOMPARE(Fixture::row(page, "9003")->downloadPercent(), 50);
        QCOMPARE(page->chapterView()->allButtonImageName(), QStringLiteral("comicinfo"));

        // The engine's notices: this comic's rows follow the store; another
        // comic's notice changes nothing.
        QVERIFY(m_f.db().updateDownloadChapter(stored("9003", 2, 8, false)));
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("ComicHomePageViewUpdateNotification"), nullptr,
            { { "DownloadUpdateComicId", "10" }, { "DownloadUpdateChapterId", "9003" } });
        QCOMPARE(Fixture::row(page, "9003")->downloadPercent(), 50);
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("ComicHomePageViewUpdateNotification"), nullptr,
            { { "DownloadUpdateComicId", kComic }, { "DownloadUpdateChapterId", "9003" } });
        QCOMPARE(Fixture::row(page, "9003")->downloadPercent(), 80);

        QVERIFY(m_f.db().updateDownloadChapter(stored("9003", 2, 10, true)));
        m_f.engine.queue.clear();
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("ComicHomePageViewFailNotification"), nullptr,
            { { "DownloadUpdateComicId", kComic }, { "DownloadUpdateChapterId", "9003" } });
        QCOMPARE(statuses(page, { "9000", "9003", "9001", "9002" }), QList<int>({ 0, 4, 0, 4 }));
        delete page;
        m_f.db().deleteDownloadChapterList(m_f.db().getDownloadChapterWithComicId(kComic));
    }

    // A download posts progress for every stored item: the rows reload at
    // once for the first notice, then at most once per throttle interval,
    // and the last change always shows; a chapter's end shows at once.
    void progressReloadsAreThrottled()
    {
        m_server->serveCanned(QStringLiteral("/ios/pad/comic_127.php"), comicReply({ "9001", "9002" }, 0));
        QVERIFY(m_f.db().addDownlaodChapterList({ stored("9001", 0, 0, false), stored("9002", 1, 0, false) }));
        m_f.engine.queue = { stored("9001", 0, 0, false), stored("9002", 1, 0, false) };
        QPointer<VEXOComicHomePageView> page = m_f.openPage(kComic);
        QVERIFY(page);
        QSignalSpy reloads(page.data(), &VEXOComicHomePageView::chapterRowsShown);
        const auto progress = [](const QString& chapterId) {
            platform::NotificationCenter::defaultCenter().postNotification(
                QStringLiteral("ComicHomePageViewUpdateNotification"), nullptr,
                { { "DownloadUpdateComicId", kComic }, { "DownloadUpdateChapterId", chapterId } });
        };
        QVERIFY(m_f.db().updateDownloadChapter(stored("9001", 0, 5, false)));
        for (int i = 0; i < 20; ++i)
            progress(QStringLiteral("9001"));
        QCOMPARE(reloads.size(), 1);
        QCOMPARE(Fixture::row(page, "9001")->downloadPercent(), 50);
        QVERIFY(m_f.db().updateDownloadChapter(stored("9001", 0, 9, false)));
        progress(QStringLiteral("9001"));
        QCOMPARE(reloads.size(), 1);
        QTRY_COMPARE(Fixture::row(page, "9001")->downloadPercent(), 90);
        QCOMPARE(reloads.size(), 2);

        QVERIFY(m_f.db().updateDownloadChapter(stored("9001", 0, 10, true)));
        m_f.engine.queue = { stored("9002", 1, 0, false) };
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("ComicHomePageViewFailNotification"), nullptr,
            { { "DownloadUpdateComicId", kComic }, { "DownloadUpdateChapterId", "9001" } });
        QCOMPARE(statuses(page, { "9001", "9002" }), QList<int>({ 4, 1 }));
        QCOMPARE(reloads.size(), 3);
        delete page;
        m_f.db().deleteDownloadChapterList(m_f.db().getDownloadChapterWithComicId(kComic));
    }

    // A download's progress on a long list: the moving chapter's shown row
    // takes its state (its picture, then its end), and a progress run costs
    // one stored row read and one row drawn again, not the comic's whole
    // list read and every shown row set up anew.
    void progressRedrawsOnlyTheMovedRow()
    {
        QStringList ids;
        QList<VEXODownloadChapterInfoDTO> rows;
        for (int i = 0; i < 30; ++i) {
            ids << QString::number(9100 + i);
            rows << stored(ids.last(), i, 0, false);
        }
        m_server->serveCanned(QStringLiteral("/ios/pad/comic_127.php"), comicReply(ids, 0));
        QVERIFY(m_f.db().addDownlaodChapterList(rows));
        auto cleanup = qScopeGuard([&] { m_f.db().deleteDownloadChapterList(m_f.db().getDownloadChapterWithComicId(kComic)); });
        m_f.engine.queue = { rows.at(1), rows.at(2) };
        QPointer<VEXOComicHomePageView> page = m_f.openPage(kComic);
        QVERIFY(page);
        auto guard = qScopeGuard([&] { delete page; });
        const auto progress = [](const QString& chapterId) {
            platform::NotificationCenter::defaultCenter().postNotification(
                QStringLiteral("ComicHomePageViewUpdateNotification"), nullptr,
                { { "DownloadUpdateComicId", kComic }, { "DownloadUpdateChapterId", chapterId } });
        };
        VEXOChapterCell* moving = Fixture::cell(page, "9101");
        QVERIFY(moving);
        QCOMPARE(person::whyNotReachable(moving->downButton()), QString());
        QCOMPARE(moving->downloadImageName(), QStringLiteral("downloadtablesuspend"));
        QVERIFY(page->chapterView()->chapterViewTable()->visibleCells().size() > 5);

        QTest::qWait(VEXODownloadReloadThrottle::kIntervalMs + 50);
        const int reads = page->storedRowsReadCount();
        const int setUp = page->chapterView()->rowsSetUpCount();
        QVERIFY(m_f.db().updateDownloadChapter(stored("9101", 1, 6, false)));
        progress(QStringLiteral("9101"));
        QCOMPARE(Fixture::row(page, "9101")->downloadPercent(), 60);
        QCOMPARE(page->storedRowsReadCount(), reads);
        QCOMPARE(page->chapterView()->rowsSetUpCount() - setUp, 1);
        moving = Fixture::cell(page, "9101");
        QVERIFY(moving);
        QCOMPARE(moving->downloadChapterDTO().downloadPercent(), 60);
        QCOMPARE(moving->downloadImageName(), QStringLiteral("downloadtablesuspend"));
        QCOMPARE(Fixture::cell(page, "9102")->downloadImageName(), QStringLiteral("downloadtablewait"));

        // Gathered within the interval: both chapters in one run.
        QVERIFY(m_f.db().updateDownloadChapter(stored("9101", 1, 10, true)));
        m_f.engine.queue = { rows.at(2) };
        progress(QStringLiteral("9101"));
        QVERIFY(m_f.db().updateDownloadChapter(stored("9102", 2, 1, false)));
        progress(QStringLiteral("9102"));
        QTRY_COMPARE(Fixture::cell(page, "9102")->downloadImageName(), QStringLiteral("downloadtablesuspend"));
        QCOMPARE(Fixture::cell(page, "9101")->downloadImageName(), QString());
        QCOMPARE(Fixture::cell(page, "9101")->downloadChapterDTO().downloadPercent(), 100);
        QCOMPARE(page->storedRowsReadCount(), reads);
        QCOMPARE(page->chapterView()->rowsSetUpCount() - setUp, 3);
        QCOMPARE(statuses(page, { "9100", "9101", "9102", "9103" }), QList<int>({ 3, 4, 1, 3 }));

        // The row drawn again still answers a finger: its stop stops it.
        PERSON_TAP(Fixture::cell(page, "9102")->downButton());
        QCOMPARE(Fixture::cell(page, "9102")->downloadImageName(), QStringLiteral("downloadtabledown"));

        // The queue changes with no notice naming the chapter: a finished
        // chapter that the reader found damaged is put right (fewer pages
        // kept) and queued again behind the one downloading. Its row
        // follows without waiting for its own first page.
        QVERIFY(m_f.db().updateDownloadChapter(stored("9101", 1, 4, false)));
        m_f.engine.queue = { rows.at(3), rows.at(1) };
        queueChanged();
        QTRY_COMPARE(Fixture::cell(page, "9101")->downloadImageName(), QStringLiteral("downloadtablewait"));
        QCOMPARE(Fixture::row(page, "9101")->downloadPercent(), 40);
        QCOMPARE(Fixture::cell(page, "9103")->downloadImageName(), QStringLiteral("downloadtablesuspend"));
        // Every download cancelled (the time in the background ran out):
        // no progress follows, and no row may go on showing a download.
        m_f.engine.queue.clear();
        queueChanged();
        QTRY_COMPARE(statuses(page, { "9100", "9101", "9102", "9103" }), QList<int>({ 3, 3, 3, 3 }));
        QCOMPARE(Fixture::cell(page, "9101")->downloadImageName(), QStringLiteral("downloadtabledown"));
        QCOMPARE(Fixture::cell(page, "9103")->downloadImageName(), QStringLiteral("downloadtabledown"));
    }

    // The site lists one chapter twice: both rows carry its state (the
    // merge matches by id), and a progress run draws each row again with
    // its own place in the list, as a whole reload would, never one row's
    // copy in the other's place.
    void progressOnAChapterListedTwice()
    {
        QStringList ids;
        for (int i = 0; i < 8; ++i)
            ids << QString::number(9200 + i);
        ids.insert(4, QStringLiteral("9203"));
        m_server->serveCanned(QStringLiteral("/ios/pad/comic_127.php"), comicReply(ids, 0));
        const VEXODownloadChapterInfoDTO twice = stored("9203", 3, 0, false);
        QVERIFY(m_f.db().addDownlaodChapterList({ twice }));
        auto cleanup = qScopeGuard([&] { m_f.db().deleteDownloadChapterList(m_f.db().getDownloadChapterWithComicId(kComic)); });
        m_f.engine.queue = { twice };
        QPointer<VEXOComicHomePageView> page = m_f.openPage(kComic);
        QVERIFY(page);
        auto guard = qScopeGuard([&] { delete page; });
        QTest::qWait(VEXODownloadReloadThrottle::kIntervalMs + 50);
        QVERIFY(m_f.db().updateDownloadChapter(stored("9203", 3, 7, false)));
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("ComicHomePageViewUpdateNotification"), nullptr,
            { { "DownloadUpdateComicId", kComic }, { "DownloadUpdateChapterId", "9203" } });
        platform::TableView* table = page->chapterView()->chapterViewTable();
        QCOMPARE(table->visibleCells().size(), ids.size());
        for (platform::TableViewCell* c : table->visibleCells()) {
            auto* chapterCell = qobject_cast<VEXOChapterCell*>(c);
            QVERIFY(chapterCell);
            const int place = table->indexPathForCell(chapterCell).row;
            QCOMPARE(chapterCell->downloadChapterDTO(), page->chapterView()->chapterArray().at(place));
            QCOMPARE(chapterCell->downloadChapterDTO().chapterIndex(), place);
        }
        QCOMPARE(page->chapterView()->chapterArray().at(3).downloadPercent(), 70);
        QCOMPARE(page->chapterView()->chapterArray().at(4).downloadPercent(), 70);
        QCOMPARE(page->chapterView()->chapterArray().at(4).downloadStatus(), 1);
    }

    // At most four tiles; a page reused for a comic with fewer previews
    // keeps none of the earlier comic's.
    void previewTiles()
    {
        m_server->serveCanned(QStringLiteral("/ios/pad/comic_127.php"), comicReply({ "9001" }, 6));
        QPointer<VEXOComicHomePageView> page = m_f.openPage(kComic);
        QVERIFY(page);
        PERSON_TAP(page->detailButton()); // 展开▼
        QWidget* strip = platform::viewWithTag(page, VEXOComicHomePageView::kPreviewStripTag);
        QVERIFY(strip);
        QCOMPARE(strip->findChildren<VEXOTopImageButton*>(Qt::FindDirectChildrenOnly).size(), 4);

        m_server->serveCanned(QStringLiteral("/ios/pad/comic_127.php"), comicReply({ "9101" }, 2));
        page->setComicId(QStringLiteral("8"));
        page->initBookshelfAndReadHistory();
        QVERIFY(m_f.reload(page));
        PERSON_TAP(page->detailButton());
        QTRY_COMPARE(strip->findChildren<VEXOTopImageButton*>(Qt::FindDirectChildrenOnly).size(), 2);
        QVERIFY(platform::viewWithTag(strip, VEXOComicHomePageView::kPreviewTileTag + 1));
        QVERIFY(!platform::viewWithTag(strip, VEXOComicHomePageView::kPreviewTileTag + 2));
        delete page;
    }

    // The stand-in's comic with every count of its record and chapters huge
    // or negative: a negative count reads 0, a huge one the largest that its
    // frame holds; each text shows whole in its frame.
    void serverCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("headerEdge");
        QTest::newRow("huge") << std::numeric_limits<int>::max() << "999P/999.99M" << "999999999" << "9999999";
        QTest::newRow("negative") << -7 << "0P/0.00M" << "0" << "0";
    }
    void serverCounts()
    {
        QFETCH(int, count);
        QFETCH(QString, row);
        QFETCH(QString, header);
        QFETCH(QString, headerEdge);
        const QByteArray canned = qgetenv("INKFOX_APP_SERVER");
        qputenv("INKFOX_APP_SERVER", m_siteUrl);
        const auto restore = qScopeGuard([&] {
            qputenv("INKFOX_APP_SERVER", canned);
            m_f.site->clearFaults();
        });
        m_f.site->setFault(QStringLiteral("ios/pad/comic_127.php"),
            devsite::FaultRule::numbers(
                QStringLiteral("image_total,size,click_total,total_tucao,total_ticket,comment_total"), count));
        const auto [comicId, chapter] = *m_f.find({ 0 }, [](const devsite::ChapterRef&) { return true; });
        std::unique_ptr<VEXOComicHomePageView> page(m_f.openPage(comicId));
        QVERIFY(page);

        VEXOChapterCell* cell = Fixture::chapterCell(page.get(), chapter.chapterId);
        QVERIFY(cell);
        platform::Label* text = cell->chapterPage();
        QCOMPARE(text->text(), row);
        QCOMPARE(text->visibleLines().join(QString()), row);
        QVERIFY(text->geometry().top() >= 0 && text->geometry().bottom() < cell->height());
        for (platform::Label* counter : { page->renqiLabel(), page->yuepiaoLabel() }) {
            QCOMPARE(counter->text(), header);
            QCOMPARE(counter->visibleLines(), QStringList { header });
        }
        // These two end at the page's edge.
        for (platform::Label* counter : { page->tucaoLabel(), page->pingLunLabel() }) {
            QCOMPARE(counter->text(), headerEdge);
            QCOMPARE(counter->visibleLines(), QStringList { headerEdge });
        }
    }
};

QTEST_MAIN(TestComicChapterRows)
#include "tst_comicchapterrows.moc"
