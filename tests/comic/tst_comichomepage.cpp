// The comic page against the stand-in site: its frames in both
// orientations, the first load and what it fills and stores, the failure
// view and its tap, reuse for another comic, the slide-out, and the
// description opening and closing.

#include "ComicPageFixture.h"
#include "support/Person.h"
#include "support/TextFit.h"
#include "support/TransferDeadline.h"

#include "comic/VEXOChapterCell.h"
#include "common/VEXOWartView.h"
#include "platform/ActivityIndicator.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/TimeOutScale.h"
#include "store/VEXOBookShelfManager.h"

#include <QFile>
#include <QScopeGuard>

#include <optional>

using namespace comictest;

namespace {

class SlideOutCounter : public VEXOComicHomePageViewDelegate {
public:
    int calls = 0;
    void removeComicHomePage(QWidget* page) override
    {
        ++calls;
        page->hide();
        page->setParent(nullptr);
        page->deleteLater();
    }
};

int requestsTo(const devsite::DevSite& site, const QString& path)
{
    int n = 0;
    for (const devsite::RequestRecord& r : site.requestLog())
        n += r.path == path ? 1 : 0;
    return n;
}

} // namespace

class TestComicHomePage : public QObject {
    Q_OBJECT
    Fixture m_f;
    QPointer<VEXOComicHomePageView> m_page;

    QString freeComic(int n = 0) const { return m_f.site->comicIdsOfKind(0).at(n); }

    // A page over the root view, shown with its first load still on its
    // way (openPage waits for it).
    VEXOComicHomePageView* showLoadingPage(const QString& comicId, int orientation = 1)
    {
        auto* page = new VEXOComicHomePageView(VEXOScreenMakers::comicHomePageFrame(orientation));
        m_page = page;
        page->setComicId(comicId);
        page->comicHomePageToOrientation(orientation);
        page->setParent(&m_f.root.window);
        page->show();
        return page;
    }

    // The failure view's texts as a reader sees them: the title's lines
    // (broken after its comma when it needs two), with the shadow drawn
    // beside them, inside the view; the reason under it, whole, drawn once
    // (no shadow: grey beside grey read as each line twice) and inside the
    // view too.
    static void checkFailureTexts(VEXOWartView* wait, const QString& title)
    {
        platform::Label* name = wait->lblName();
        const QStringList lines = name->visibleLines();
        QCOMPARE(lines.join(QString()), title);
        if (lines.size() > 1)
            QCOMPARE(lines, (QStringList { QStringLiteral("网络死掉了，"), QStringLiteral("请揉捏客户端或刷新重试") }));
        const QRectF drawn = testsupport::drawnLines(name);
        const QRectF withShadow = drawn.united(drawn.translated(name->shadowOffset()));
        QVERIFY2(QRectF(name->geometry()).contains(withShadow) && QRectF(wait->rect()).contains(withShadow),
            qPrintable(QStringLiteral("title drawn over %1,%2 to %3,%4 in a view %5 wide")
                           .arg(withShadow.left())
                           .arg(withShadow.top())
                           .arg(withShadow.right())
                           .arg(withShadow.bottom())
                           .arg(wait->width())));
        platform::Label* reason = wait->lblSite();
        QCOMPARE(reason->shadowColor().alpha(), 0);
        QCOMPARE(reason->visibleLines().join(QLatin1Char('\n')), reason->text());
        QVERIFY(QRectF(wait->rect()).contains(testsupport::drawnLines(reason)));
        QVERIFY(reason->y() >= name->geometry().bottom());
        const QStringList problems = testsupport::textsThatDoNotFit(wait);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

private slots:
    void initTestCase() { QVERIFY(m_f.start()); }
    void cleanupTestCase() { m_f.stop(); }
    void cleanup()
    {
        dismissAlerts();
        delete m_page;
        m_f.site->clearFaults();
        m_f.site->clearRequestLog();
        m_f.shell.shown.clear();
    }

    // The page's frames on the openers' two page sizes; the closed
    // description and the table are those that follow a load.
    void frames_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QRectF>("frame");
        auto row = [](int o, const char* name, QRectF r) {
            QTest::addRow("%s %s", o == 1 ? "portrait" : "landscape", name) << o << QString::fromLatin1(name) << r;
        };
        row(1, "strip", QRectF(24, 0, 451, 28));
        row(1, "cover", QRectF(50.5, 43, 115.4, 150.65));
        row(1, "name", QRectF(190.9, 38, 211.1, 35));
        row(1, "author", QRectF(250.9, 78, 151.1, 20));
        row(1, "state", QRectF(190.9, 108, 90, 20));
        row(1, "popularity", QRectF(250.9, 138, 90, 20));
        row(1, "tucao", QRectF(400.9, 138, 74.1, 20));
        row(1, "ticket", QRectF(250.9, 168, 90, 20));
        row(1, "grade", QRectF(400.9, 168, 74.1, 20));
        row(1, "read", QRectF(190.9, 207.15, 94, 32));
        row(1, "shelf", QRectF(328.9, 207.15, 94, 32));
        row(1, "ticketButton", QRectF(46, 207.15, 29, 30));
        row(1, "share", QRectF(93, 207.15, 29, 30));
        row(1, "gradeButton", QRectF(140, 207.15, 29, 30));
        row(1, "comment", QRectF(410, 38, 65, 44));
        row(1, "description", QRectF(50.5, 247.15, 387.5, 34));
        row(1, "descriptionButton", QRectF(378, 283.15, 60, 20));
        row(1, "table", QRectF(37, 303.15, 425, 718.85));
        row(3, "strip", QRectF(33, 0, 637, 28));
        row(3, "name", QRectF(199.9, 38, 388.1, 35));
        row(3, "author", QRectF(259.9, 78, 92, 20));
        row(3, "state", QRectF(359.9, 78, 90, 20));
        row(3, "popularity", QRectF(259.9, 108, 90, 20));
        row(3, "tucao", QRectF(409.9, 108, 90, 20));
        row(3, "ticket", QRectF(259.9, 138, 90, 20));
        row(3, "read", QRectF(199.9, 168, 94, 32));
        row(3, "shelf", QRectF(337.9, 168, 94, 32));
        row(3, "ticketButton", QRectF(451.9, 168, 29, 30));
        row(3, "share", QRectF(498.9, 168, 29, 30));
        row(3, "gradeButton", QRectF(545.9, 168, 29, 30));
        row(3, "comment", QRectF(596, 38, 65, 44));
        row(3, "description", QRectF(59.5, 208, 555.5, 34));
        row(3, "table", QRectF(46, 264, 602, 502));
    }
    void frames()
    {
        QFETCH(int, orientation);
        QFETCH(QString, element);
        QFETCH(QRectF, frame);
        const QSizeF page = orientation == 1 ? QSizeF(475, 1024) : QSizeF(661, 768);
        const VEXOComicHomePageFrames f = VEXOComicHomePageFrames::forPage(page, orientation);
        const QHash<QString, QRectF> all { { "strip", f.strip }, { "cover", f.cover }, { "name", f.name },
            { "author", f.author }, { "state", f.state }, { "popularity", f.popularity }, { "tucao", f.tucao },
            { "ticket", f.ticket }, { "grade", f.grade }, { "read", f.readButton }, { "shelf", f.shelfButton },
            { "ticketButton", f.ticketButton }, { "share", f.shareButton }, { "gradeButton", f.gradeButton },
            { "comment", f.commentButton }, { "description", f.description },
            { "descriptionButton", f.descriptionButton }, { "table", f.chapterTable } };
        const QRectF got = all.value(element);
        QVERIFY2(qAbs(got.x() - frame.x()) < 0.01 && qAbs(got.y() - frame.y()) < 0.01
                && qAbs(got.width() - frame.width()) < 0.01 && qAbs(got.height() - frame.height()) < 0.01,
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    }

    // A first opening: the header and rows come from the reply, the record
    // is cached, the wait view has gone, the page stands in its frame.
    void firstLoad()
    {
        const QString comicId = freeComic();
        const devsite::ComicRef comic = *m_f.site->comic(comicId);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        QCOMPARE(m_page->geometry(), QRect(293, 0, 475, 1024));
        QCOMPARE(m_page->comicName()->text(), comic.name);
        QCOMPARE(m_page->authorName()->text(), comic.author);
        QCOMPARE(m_page->qingkuangLabel()->text(),
            (comic.serial == 0 ? QStringLiteral("连载中/") : QStringLiteral("已完结/")) + comic.themes.join(','));
        QCOMPARE(m_page->renqiLabel()->text(), QString::number(m_page->comicInfoDTO()->clickTotal()));
        QVERIFY(m_page->descriptionLabel()->text().startsWith(QStringLiteral("作品简介 : ")));
        QCOMPARE(m_page->chapterListDTOArray().size(), comic.chapters.size());
        for (int i = 0; i < comic.chapters.size(); ++i)
            QCOMPARE(m_page->chapterListDTOArray().at(i).chapterId(), comic.chapters.at(i).chapterId);
        QVERIFY(!m_page->wartView()->isVisible());
        // The cache is written off the main thread.
        QTRY_VERIFY(VEXOComicCache::shareComicCacheObj().getComicWithComicId(comicId).has_value());
        QCOMPARE(m_page->readButtonImage(), QStringLiteral("startread"));
        QCOMPARE(m_page->chapterView()->chapterArray().size(), comic.chapters.size());
        // No download rows: no "comicInfo.txt".
        QVERIFY(!QFile::exists(VEXOPersistenceManager::comicInfoFileWithComicId(comicId)));
        QCOMPARE(m_page->chapterView()->allButtonImageName(), QStringLiteral("comicinfo"));
    }

    // A failed load shows the failure text and asks for the coins; a tap on
    // it loads again.
    void failedLoadThenTap()
    {
        m_f.site->setFault(QStringLiteral("ios/pad/comic_127.php"), { devsite::Fault::Reset, 0, 3 });
        VEXOComicHomePageView* page = showLoadingPage(freeComic(1));
        // Shown while loading too: the failure is its text.
        QTRY_COMPARE_WITH_TIMEOUT(
            page->wartView()->lblName()->text(), QStringLiteral("数据加载失败了\n轻击视图重新加载"), 10000);
        QVERIFY(page->wartView()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(*m_f.site, QStringLiteral("v3/app/ios/pad/member/autologin")), 1, 10000);
        QVERIFY(page->chapterListDTOArray().isEmpty());
        m_f.site->clearFaults();
        QSignalSpy shown(page, &VEXOComicHomePageView::chapterRowsShown);
        QVERIFY(person::tap(page->wartView()));
        QVERIFY(shown.wait(10000));
        QVERIFY(!page->wartView()->isVisible());
        QVERIFY(!page->chapterListDTOArray().isEmpty());
    }

    // Offline, the page says why it is empty: the network cannot be
    // reached, a tap loads again, and, for a comic with downloaded
    // chapters, where those are read. Every line is drawn once and whole
    // inside the page, in both orientations and after a turn. The site comes
    // back: a tap loads.
    void offlineSaysWhy_data()
    {
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<int>("orientation");
        QTest::newRow("nothing downloaded, portrait") << false << 1;
        QTest::newRow("a chapter downloaded, portrait") << true << 1;
        QTest::newRow("a chapter downloaded, landscape") << true << 3;
    }
    void offlineSaysWhy()
    {
        QFETCH(bool, downloaded);
        QFETCH(int, orientation);
        const QString comicId = freeComic(downloaded ? 7 : 8);
        const devsite::ComicRef comic = *m_f.site->comic(comicId);
        VEXODownloadChapterInfoDTO stored;
        stored.setComicId(comicId);
        stored.setChapterId(comic.chapters.first().chapterId);
        stored.setChapterIndex(0);
        stored.setIsFinishDownload(true);
        if (downloaded) {
            // Stored as a new record, then finished.
            QVERIFY(m_f.db().addDownlaodChapter(stored));
            QVERIFY(m_f.db().updateDownloadChapter(stored));
        }
        const auto forget = qScopeGuard(
            [&] { m_f.db().deleteDownloadChapterList(m_f.db().getDownloadChapterWithComicId(comicId)); });
        m_f.site->stop();
        auto back = qScopeGuard([this] { m_f.site->startAgain(); });
        VEXOComicHomePageView* page = showLoadingPage(comicId, orientation);
        VEXOWartView* wait = page->wartView();
        const QString title = QStringLiteral("网络死掉了，请揉捏客户端或刷新重试");
        QTRY_COMPARE_WITH_TIMEOUT(wait->lblName()->visibleLines().join(QString()), title, 15000);
        QCOMPARE(wait->lblSite()->text(),
            downloaded ? QStringLiteral("轻击视图重新加载\n已下载的章节可以在“下载”里离线阅读")
                       : QStringLiteral("轻击视图重新加载"));
        QVERIFY(wait->isVisible());
        QVERIFY(!wait->actView()->isAnimating());
        checkFailureTexts(wait, title);
        if (QTest::currentTestFailed())
            return;

        // Turned while it shows: laid out again, as whole.
        const int turned = orientation == 1 ? 3 : 1;
        page->setGeometry(VEXOScreenMakers::comicHomePageFrame(turned));
        page->comicHomePageToOrientation(turned);
        checkFailureTexts(wait, title);
        if (QTest::currentTestFailed())
            return;

        back.dismiss();
        QVERIFY(m_f.site->startAgain());
        QSignalSpy shown(page, &VEXOComicHomePageView::chapterRowsShown);
        QVERIFY(person::tap(wait));
        QCOMPARE(wait->lblSite()->text(), QString());
        QVERIFY(shown.wait(15000));
        QVERIFY(!wait->isVisible());
        QCOMPARE(page->chapterListDTOArray().size(), comic.chapters.size());
    }

    // A record that drips a byte a second: the page says it is loading from
    // the first moment (never an empty frame) until the whole-request
    // deadline ends it with the failure text and its tap.
    void slowLoadSaysItIsLoading()
    {
        std::optional<testsupport::DeadlineOverride> deadline(std::in_place, platform::scaledTimeOut(2500));
        devsite::FaultRule drip;
        drip.mode = devsite::Fault::Drip;
        drip.amount = 1000;
        m_f.site->setFault(QStringLiteral("ios/pad/comic_127.php"), drip);
        VEXOComicHomePageView* page = showLoadingPage(freeComic(2));
        QVERIFY(page->wartView());
        for (int look = 0; look < 2; ++look) {
            QCOMPARE(person::whyNotReachable(page->wartView()), QString());
            QCOMPARE(page->wartView()->lblName()->text(), QStringLiteral("Inkfox漫画"));
            QVERIFY(page->wartView()->actView()->isAnimating());
            QVERIFY(page->chapterListDTOArray().isEmpty());
            QTest::qWait(1000); // still loading a moment later
        }

        QTRY_COMPARE_WITH_TIMEOUT(
            page->wartView()->lblName()->text(), QStringLiteral("数据加载失败了\n轻击视图重新加载"), 10000);
        QCOMPARE(person::whyNotReachable(page->wartView()), QString());
        m_f.site->clearFaults();
        deadline.reset();
        QSignalSpy shown(page, &VEXOComicHomePageView::chapterRowsShown);
        QVERIFY(person::tap(page->wartView()));
        QVERIFY(shown.wait(10000));
        QVERIFY(!page->wartView()->isVisible());
        QVERIFY(!page->chapterListDTOArray().isEmpty());
    }

    // A reply that is no comic record, or a record whose chapters come as no
    // list: the failure view, never a comic without chapters; no coin request.
    void unreadableReply_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("not json") << int(devsite::Fault::NotJson);
        QTest::newRow("chapters of the wrong shape") << int(devsite::Fault::WrongShape);
        QTest::newRow("error status") << int(devsite::Fault::Http500);
    }
    void unreadableReply()
    {
        QFETCH(int, fault);
        m_page = m_f.openPage(freeComic());
        QVERIFY(m_page);
        m_f.site->clearRequestLog();
        m_f.site->setFault(QStringLiteral("ios/pad/comic_127.php"), { devsite::Fault(fault), 0, 1 });
        m_page->beginRequestData();
        QTRY_VERIFY_WITH_TIMEOUT(m_page->wartView()->isVisible(), 10000);
        QCOMPARE(requestsTo(*m_f.site, QStringLiteral("v3/app/ios/pad/member/autologin")), 0);
    }

    // A record that names no comic (every field null, no name, chapters
    // without their ids) is a failed load: the failure view with its tap
    // over the whole page, never a nameless comic with rows to read or
    // download; nothing of it is cached.
    void emptyRecordIsAFailedLoad_data()
    {
        QTest::addColumn<QString>("nulled");
        QTest::addColumn<int>("comic"); // each its own: a row's reload caches its comic
        QTest::newRow("every field null") << QString() << 3;
        QTest::newRow("no comic name") << QStringLiteral("name") << 4;
        QTest::newRow("chapters without ids") << QStringLiteral("chapter_id") << 5;
    }
    void emptyRecordIsAFailedLoad()
    {
        QFETCH(QString, nulled);
        QFETCH(int, comic);
        devsite::FaultRule rule;
        rule.mode = devsite::Fault::NullFields;
        rule.pattern = nulled;
        m_f.site->setFault(QStringLiteral("ios/pad/comic_127.php"), rule);
        QVERIFY(m_f.site->comicIdsOfKind(0).size() > comic);
        const QString comicId = freeComic(comic);
        VEXOComicHomePageView* page = showLoadingPage(comicId);
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo(*m_f.site, QStringLiteral("ios/pad/comic_127.php")) >= 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            page->wartView()->lblName()->text(), QStringLiteral("数据加载失败了\n轻击视图重新加载"), 10000);
        QCOMPARE(person::whyNotReachable(page->wartView()), QString());
        QVERIFY(!page->comicDTO());
        QVERIFY(page->chapterListDTOArray().isEmpty());
        QVERIFY(page->chapterView()->chapterArray().isEmpty());
        // Nothing behind the failure view takes a finger.
        for (QWidget* control : { static_cast<QWidget*>(page->readButton()), static_cast<QWidget*>(page->addBookShelfButton()) })
            QVERIFY(!person::whyNotReachable(control).isEmpty());
        QTest::qWait(200); // a cache write would have been posted by now
        QVERIFY(!VEXOComicCache::shareComicCacheObj().getComicWithComicId(comicId).has_value());

        m_f.site->clearFaults();
        QSignalSpy shown(page, &VEXOComicHomePageView::chapterRowsShown);
        QVERIFY(person::tap(page->wartView()));
        QVERIFY(shown.wait(10000));
        QVERIFY(!page->wartView()->isVisible());
        QCOMPARE(page->comicName()->text(), m_f.site->comic(comicId)->name);
        QVERIFY(!page->chapterListDTOArray().isEmpty());
        for (const VEXODownloadChapterDTO& row : page->chapterListDTOArray())
            QVERIFY(!row.chapterId().isEmpty());
    }

    // Pointed at another comic while the site cannot be reached: nothing of
    // the earlier comic stays to be tapped.
    void reusedWhileOffline()
    {
        m_page = m_f.openPage(freeComic());
        QVERIFY(m_page);
        QVERIFY(!m_page->chapterListDTOArray().isEmpty());
        m_f.site->setFault(QStringLiteral("ios/pad/comic_127.php"), { devsite::Fault::Reset, 0, 3 });
        m_page->setComicId(freeComic(1));
        m_page->initBookshelfAndReadHistory();
        QVERIFY(m_page->chapterListDTOArray().isEmpty());
        QVERIFY(!m_page->comicDTO());
        QVERIFY(m_page->chapterView()->chapterArray().isEmpty());
        m_page->beginRequestData();
        QTRY_VERIFY_WITH_TIMEOUT(m_page->wartView()->isVisible(), 10000);
        QVERIFY(m_page->chapterListDTOArray().isEmpty());
    }

    // The shelf entry takes the newest chapter when it changed, and only then.
    void shelfEntryFollowsUpdates()
    {
        m_f.signIn(QStringLiteral("reader"));
        const QString comicId = freeComic(2);
        const devsite::ComicRef comic = *m_f.site->comic(comicId);
        VEXOBookShelf entry;
        entry.setComicId(comicId);
        entry.setComicName(comic.name);
        entry.setLatestUpdateChapterId(QStringLiteral("1"));
        VEXOBookShelfManager& shelf = VEXOAppGlobalData::shareAppGlobalData().bookShelfManager();
        shelf.addBookshelf(entry);
        QObject observer;
        int posts = 0;
        platform::NotificationCenter::defaultCenter().addObserver(&observer,
            QStringLiteral("BookshelfLatestCountChangeNotification"), [&](const platform::Notification&) { ++posts; });
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("alreadyaddbookshelf"));
        const VEXOBookShelf updated = *shelf.getBookshelfWithComicId(comicId);
        QCOMPARE(updated.latestUpdateChapterId(), comic.chapters.last().chapterId);
        QVERIFY(updated.isHasUpdate());
        QCOMPARE(posts, 1);
        QVERIFY(m_f.reload(m_page));
        QCOMPARE(posts, 1);
        shelf.deleteBookshelf(updated);
        m_f.signOut();
    }

    // With stored download rows, each load writes "comicInfo.txt".
    void comicInfoWithDownloadRows()
    {
        const QString comicId = freeComic(3);
        const devsite::ChapterRef chapter = m_f.site->comic(comicId)->chapters.first();
        VEXODownloadChapterInfoDTO stored;
        stored.setComicId(comicId);
        stored.setChapterId(chapter.chapterId);
        stored.setChapterIndex(0);
        QVERIFY(m_f.db().addDownlaodChapter(stored));
        const QString file = VEXOPersistenceManager::comicInfoFileWithComicId(comicId);
        QVERIFY(!QFile::exists(file));
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        QTRY_VERIFY(QFile::exists(file));
        QCOMPARE(VEXOPersistenceManager::loadComicInfoWithFile(file)->name(), m_f.site->comic(comicId)->name);
        m_f.db().deleteDownloadChapter(stored);
    }

    // A right swipe, and another during the slide-out: the opener hears
    // once and the page goes once.
    void slideOutOnce()
    {
        SlideOutCounter opener;
        m_page = m_f.openPage(freeComic());
        QVERIFY(m_page);
        m_page->setDelegate(&opener);
        m_page->handlePanFrom();
        QVERIFY(m_page->isClosing());
        m_page->handlePanFrom();
        m_page->deleteViewBtnClick();
        QTRY_VERIFY(m_page.isNull());
        QCoreApplication::processEvents();
        QCOMPARE(opener.calls, 1);
    }

    // A comic tapped while the open page slides out gets a page of its own:
    // the leaving page must not be reused, or nothing is left once it goes.
    void tapDuringSlideOutOpensNewPage()
    {
        VEXOScreenMakers::setComicHomePageMaker([](const QRect& frame) { return new VEXOComicHomePageView(frame); });
        const QString first = freeComic();
        const QString second = freeComic(1);
        QPointer<QWidget> leaving = VEXOScreenMakers::openComicHomePage(first, nullptr);
        QVERIFY(leaving);
        platform::setAnimationTimeScale(1);
        qobject_cast<VEXOComicHomePageView*>(leaving.data())->deleteViewBtnClick();
        QPointer<QWidget> opened = VEXOScreenMakers::openComicHomePage(second, nullptr);
        platform::setAnimationTimeScale(0);
        QVERIFY(opened);
        QVERIFY(opened != leaving);
        QTRY_VERIFY(leaving.isNull());
        QCoreApplication::processEvents();
        QVERIFY(opened);
        QVERIFY(opened->isVisible());
        QCOMPARE(platform::viewWithTag(m_f.root.view(), VEXOViewTag::kComicPage), opened.data());
        QCOMPARE(qobject_cast<VEXOComicHomePageView*>(opened.data())->comicId(), second);
        VEXOScreenMakers::setComicHomePageMaker({});
        delete opened.data();
    }

    // The description opens with the previews and closes again; a load
    // closes it first.
    void descriptionOpensAndCloses()
    {
        m_page = m_f.openPage(freeComic());
        QVERIFY(m_page);
        const QRect closedTable = m_page->chapterView()->geometry();
        QCOMPARE(m_page->detailButton()->title(), QStringLiteral("展开▼"));
        m_page->detailBtnClick();
        QCOMPARE(m_page->comicHomeDetailType(), 0);
        QCOMPARE(m_page->detailButton()->title(), QStringLiteral("收起▲"));
        QWidget* strip = platform::viewWithTag(m_page, VEXOComicHomePageView::kPreviewStripTag);
        QVERIFY(strip && strip->isVisible());
        QTRY_COMPARE(strip->height(), 130);
        for (int k = 0; k < 4; ++k)
            QVERIFY(platform::viewWithTag(strip, VEXOComicHomePageView::kPreviewTileTag + k));
        QTRY_VERIFY(m_page->chapterView()->y() > closedTable.y());
        QVERIFY(m_page->chapterView()->geometry().bottom() <= m_page->height());

        QSignalSpy shown(m_page.data(), &VEXOComicHomePageView::chapterRowsShown);
        m_page->beginRequestData();
        QCOMPARE(m_page->comicHomeDetailType(), 1);
        QCOMPARE(m_page->detailButton()->title(), QStringLiteral("展开▼"));
        QVERIFY(shown.wait(10000));
        QTRY_VERIFY(!strip->isVisible());
        QCOMPARE(m_page->chapterView()->geometry(), closedTable);
    }

    // Turning the device re-lays the page in both description states.
    void turns()
    {
        m_page = m_f.openPage(freeComic(), 1);
        QVERIFY(m_page);
        m_page->setGeometry(VEXOScreenMakers::comicHomePageFrame(3));
        m_page->comicHomePageToOrientation(3);
        QCOMPARE(m_page->readButton()->geometry(), QRect(200, 168, 94, 32));
        QCOMPARE(m_page->chapterView()->geometry(),
            VEXOComicHomePageFrames::forPage(QSizeF(661, 768), 3).chapterTable.toRect());
        m_page->detailBtnClick();
        m_page->setGeometry(VEXOScreenMakers::comicHomePageFrame(1));
        m_page->comicHomePageToOrientation(1);
        QCOMPARE(m_page->comicHomeDetailType(), 0);
        QTRY_VERIFY(m_page->chapterView()->geometry().bottom() <= 1024);
        QVERIFY(m_page->chapterView()->y() > 303);
    }

    // The chapter list's cells show the rows' badges and download states.
    void cellsShowRows()
    {
        const QString paid = m_f.site->comicIdsOfKind(1).first();
        m_page = m_f.openPage(paid);
        QVERIFY(m_page);
        platform::TableView* table = m_page->chapterView()->chapterViewTable();
        QTRY_VERIFY(!table->visibleCells().isEmpty());
        const QList<platform::TableViewCell*> cells = table->visibleCells();
        for (platform::TableViewCell* c : cells) {
            auto* cell = static_cast<VEXOChapterCell*>(c);
            const VEXODownloadChapterDTO& row = cell->downloadChapterDTO();
            QCOMPARE(cell->chapterName()->text(), row.name());
            QCOMPARE(cell->pageCount(),
                QStringLiteral("%1P/%2M").arg(row.downloadImageCount()).arg(row.downloadImageSize() / 1024.0, 0, 'f', 2));
            QCOMPARE(cell->badgeImageName(),
                row.type() == 2 ? (row.is_view() == 1 ? QStringLiteral("comicbuyed") : QStringLiteral("buyread"))
                                : QString());
            QCOMPARE(cell->downloadImageName(), QStringLiteral("downloadtabledown"));
        }
    }

    // The sort button reverses the order; the size question's units.
    void sortAndSize()
    {
        m_page = m_f.openPage(freeComic());
        QVERIFY(m_page);
        VEXOChapterView* list = m_page->chapterView();
        QCOMPARE(list->chapterArray().first().chapterIndex(), 0);
        QVERIFY(person::tap(list->sortButton()));
        QVERIFY(!list->ascending());
        QCOMPARE(list->chapterArray().first().chapterIndex(), int(list->chapterArray().size()) - 1);
        QCOMPARE(VEXOChapterView::sizeQuestion(2097152),
            QStringLiteral("您选择的漫画2.00GB,可能需要长时间下载，并占有大量空间。您确定要下载吗？"));
        QCOMPARE(VEXOChapterView::sizeQuestion(1048576),
            QStringLiteral("您选择的漫画1024.00MB,可能需要长时间下载，并占有大量空间。您确定要下载吗？"));
    }
};

QTEST_MAIN(TestComicHomePage)
#include "tst_comichomepage.moc"
