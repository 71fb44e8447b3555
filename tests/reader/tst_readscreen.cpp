// The reading screen against the stand-in site over real HTTP: where it opens,
// chapter steps and their ends, the access rule and a purchase in the reader,
// a refused step leaving the chapter intact, the reload after a sign-in,
// offline reading, and what leaving keeps and sends.

#include "ReaderFixture.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "model/ReadHistory.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/BrightnessVeil.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewTag.h"
#include "reader/VEXOAdjustLuminanceView.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPageLoaderWindow.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOUserConfig.h"
#include "store/VEXODatabaseManager.h"
#include "model/VEXOPageScrambler.h"
#include "store/VEXOPersistenceManager.h"
#include "support/TestWaits.h"
#include "support/BusyMainThread.h"
#include "support/Person.h"

#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QSaveFile>
#include <QSlider>
#include <QTest>

#include <memory>
#include <optional>

using testsupport::alertWithTag;
using testsupport::noticeOn;

class TestReadScreen : public QObject {
    Q_OBJECT

    testsupport::ReaderFixture m_fx;
    // The app's window, which the reading screen lies in.
    std::unique_ptr<QWidget> m_window;

    // A comic of the kind with at least three chapters (after `skip` such).
    devsite::ComicRef comicOfKind(int kind, int skip = 0) const
    {
        for (const QString& id : m_fx.site().comicIdsOfKind(kind)) {
            const devsite::ComicRef comic = *m_fx.site().comic(id);
            if (comic.chapters.size() >= 3 && skip-- == 0)
                return comic;
        }
        return {};
    }

    // Stores the first `count` chapters of the comic as a finished download
    // would; the bytes of each page as the site served them.
    QList<QList<QByteArray>> storeDownloaded(const devsite::ComicRef& comic, int count)
    {
        QList<QList<QByteArray>> served;
        [&] {
            VEXOComicInfoDTO record;
            record.setComicId(comic.comicId);
            record.setName(comic.name);
            QList<VEXOChapterInfoDTO> chapters;
            for (int c = 0; c < count; ++c) {
                VEXOChapterInfoDTO chapter;
                chapter.setComicId(comic.comicId);
                chapter.setChapterId(comic.chapters[c].chapterId);
                chapter.setName(comic.chapters[c].name);
                chapter.setIndex(c);
                chapters << chapter;
            }
            record.setChapterList(chapters);
            const VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
            VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
            for (int c = 0; c < count; ++c) {
                const devsite::ChapterRef ref = *m_fx.site().chapter(comic.chapters[c].chapterId);
                QList<VEXOPageInfoDTO> pages;
                served.append(QList<QByteArray>());
                QVERIFY(QDir().mkpath(VEXOPersistenceManager::chapterDirWithComicId(comic.comicId, ref.chapterId)));
                for (const devsite::PageRef& p : ref.pages) {
                    VEXOPageInfoDTO page;
                    page.setPageId(p.pageId);
                    page.setIndex(p.index);
                    pages << page;
                    served.last() << m_fx.site().pageImage(p.pageId);
                    QSaveFile out(VEXOPersistenceManager::pageFileWithComicId(comic.comicId, ref.chapterId, p.pageId));
                    QVERIFY(out.open(QIODevice::WriteOnly));
                    out.write(VEXOPageScrambler::encryptData(served.last().last(), status.encryptHighId(),
                        status.encryptLowId()));
                    QVERIFY(out.commit());
                }
                QVERIFY(VEXOPersistenceManager::saveChapterInfo(pages,
                    VEXOPersistenceManager::chapterInfoFileWithComicId(comic.comicId, ref.chapterId)));
                VEXODownloadChapterInfoDTO row;
                row.setComicId(comic.comicId);
                row.setChapterId(ref.chapterId);
                row.setIsFinishDownload(true);
                QVERIFY(db.addDownlaodChapter(row));
                // A new row starts unfinished; the download marks it finished.
                QVERIFY(db.updateDownloadChapter(row));
            }
            QVERIFY(VEXOPersistenceManager::saveComicInfo(record,
                VEXOPersistenceManager::comicInfoFileWithComicId(comic.comicId)));
        }();
        return served;
    }

    VEXOReadHomePageViewController* open(const QString& comicId, const QString& chapterId, const QString& pageId)
    {
        return m_fx.open(comicId, chapterId, pageId, m_window.get());
    }
    // Waits until the pages lie still, then checks that they lie exactly on
    // a page and that the pager, the screen and the page bar all name the
    // page on screen. That page, or -1 when they do not.
    int settledPage()
    {
        int settled = -1;
        [&] {
            VEXOComicViewManager* pager = m_fx.screen()->comicViewManager();
            platform::ScrollView* scroll = pager->scrollView();
            QTRY_VERIFY_WITH_TIMEOUT(!scroll->isTracking() && !scroll->isAnimating(), 5000);
            const qreal w = scroll->width();
            const QPointF at = scroll->contentOffset();
            const int page = int(std::lround(at.x() / w));
            QCOMPARE(at, QPointF(page * w, 0));
            QCOMPARE(pager->pageIndex(), page);
            QCOMPARE(m_fx.screen()->currentPageIndex(), page);
            const int count = int(m_fx.screen()->readComicManager()->pageList().size());
            QCOMPARE(m_fx.screen()->menuView()->pagePercent()->text(), QStringLiteral("%1/%2").arg(page + 1).arg(count));
            QCOMPARE(m_fx.screen()->pageId(), m_fx.screen()->readComicManager()->pageList().value(page).pageId());
            VEXOPictureImageView* view = pager->pageView(page);
            QVERIFY(view && view->isVisible());
            QCOMPARE(view->mapTo(m_fx.screen(), QPoint(0, 0)), QPoint(0, 0));
            settled = page;
        }();
        return QTest::currentTestFailed() ? -1 : settled;
    }
private slots:
    void initTestCase()
    {
        QVERIFY2(m_fx.start(), qPrintable(m_fx.site().errorString()));
        m_window = std::make_unique<QWidget>();
        m_window->setGeometry(0, 0, 1024, 1024);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_fx.recordUserPanels();
    }

    void init()
    {
        m_fx.signOut();
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
        m_fx.clearSite();
    }

    void cleanup() { m_fx.closeReader(); }

    void opensAtTheAskedPage_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<int>("expected"); // -1: the last page
        QTest::newRow("first page") << "kFirstPage" << 0;
        QTest::newRow("last page") << "kLastPage" << -1;
        QTest::newRow("a known page") << "page 3" << 3;
        QTest::newRow("an unknown page id") << "424242424" << 0;
    }
    void opensAtTheAskedPage()
    {
        QFETCH(QString, marker);
        QFETCH(int, expected);
        const devsite::ComicRef comic = comicOfKind(0);
        const devsite::ChapterRef chapter = *m_fx.site().chapter(comic.chapters[1].chapterId);
        const int count = int(chapter.pages.size());
        if (expected < 0)
            expected = count - 1;
        const QString pageId = marker == QLatin1String("page 3") ? chapter.pages[3].pageId : marker;
        open(comic.comicId, chapter.chapterId, pageId);
        QVERIFY(platform::viewWithTag(m_fx.screen(), VEXOReadHomePageViewController::kLoadingTag));
        QTRY_VERIFY(m_fx.pageShown());
        QVERIFY(!platform::viewWithTag(m_fx.screen(), VEXOReadHomePageViewController::kLoadingTag));
        QCOMPARE(m_fx.screen()->currentPageIndex(), expected);
        QCOMPARE(m_fx.screen()->pageId(), chapter.pages[expected].pageId);
        QStringList window;
        for (int i : VEXOPageLoaderWindow::windowIndexes(expected, 0, count))
            window << chapter.pages[i].pageId;
        QCOMPARE(m_fx.screen()->readComicManager()->pageWindow()->windowPageIds(), window);
        QCOMPARE(m_fx.screen()->menuView()->pagePercent()->text(), QStringLiteral("%1/%2").arg(expected + 1).arg(count));
        QCOMPARE(m_fx.screen()->menuView()->comicBasicInf()->text(), comic.name + QStringLiteral("-") + chapter.name);
    }

    // Keys turn pages; past the last page the next chapter opens at its first
    // page, before the first page the previous chapter at its last; at the
    // ends of the comic a notice shows and nothing moves.
    void chapterSteps()
    {
        const devsite::ComicRef comic = comicOfKind(0);
        const int last = int(comic.chapters.size()) - 1;
        open(comic.comicId, comic.chapters[0].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(m_fx.pageShown());
        person::key(m_fx.screen(), Qt::Key_Right);
        QCOMPARE(settledPage(), 1);
        person::key(m_fx.screen(), Qt::Key_Left);
        QCOMPARE(settledPage(), 0);

        person::key(m_fx.screen(), Qt::Key_Left);
        QCOMPARE(noticeOn(m_fx.screen()), QStringLiteral("已经是第一章了"));
        QCOMPARE(m_fx.screen()->chapterId(), comic.chapters[0].chapterId);
        QVERIFY(!m_fx.screen()->pendingComicManager());
        QCOMPARE(settledPage(), 0);

        person::key(m_fx.screen(), Qt::Key_End);
        const int count = int(m_fx.screen()->readComicManager()->pageList().size());
        QCOMPARE(settledPage(), count - 1);
        person::key(m_fx.screen(), Qt::Key_Right);
        QTRY_COMPARE(m_fx.screen()->chapterId(), comic.chapters[1].chapterId);
        QCOMPARE(settledPage(), 0);
        QCOMPARE(m_fx.screen()->currentChapterIndex(), 1);

        person::key(m_fx.screen(), Qt::Key_Left);
        QTRY_COMPARE(m_fx.screen()->chapterId(), comic.chapters[0].chapterId);
        QCOMPARE(settledPage(), count - 1);

        open(comic.comicId, comic.chapters[last].chapterId, QStringLiteral("kLastPage"));
        QTRY_VERIFY(m_fx.pageShown());
        person::key(m_fx.screen(), Qt::Key_Right);
        QCOMPARE(noticeOn(m_fx.screen()), QStringLiteral("已经是最后一章了"));
        QCOMPARE(m_fx.screen()->chapterId(), comic.chapters[last].chapterId);
    }

    // A drag past the first page by more than a twelfth of the width steps
    // back a chapter; a shorter one stays.
    void overscrollStepsChapters()
    {
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[1].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(m_fx.readerReady());
        const int width = m_fx.screen()->width();
        const QPoint from(300, 400);
        PERSON_DRAG(m_fx.shownPage(), from, from + QPoint(width / 30, 0));
        QCOMPARE(settledPage(), 0);
        QCOMPARE(m_fx.screen()->chapterId(), comic.chapters[1].chapterId);
        PERSON_DRAG(m_fx.shownPage(), from, from + QPoint(width / 2, 0));
        QTRY_COMPARE(m_fx.screen()->chapterId(), comic.chapters[0].chapterId);
        QCOMPARE(settledPage(), int(m_fx.screen()->readComicManager()->pageList().size()) - 1);
    }

    // The keys turn the pages whatever a finger did before: after a chapter
    // step by a swipe (the touched page went with the old chapter), after a
    // tap, a double tap or a drag on a page (a page takes no keys of its
    // own). Down scrolls a page taller than the screen.
    void keysAfterATouch_data()
    {
        QTest::addColumn<QString>("touch");
        QTest::newRow("a swipe back a chapter") << "swipe";
        QTest::newRow("a swipe on a chapter") << "swipe on";
        QTest::newRow("a tap on the page") << "tap";
        QTest::newRow("a double tap on the page") << "double tap";
        QTest::newRow("a drag down the page") << "drag down";
    }
    void keysAfterATouch()
    {
        QFETCH(QString, touch);
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[1].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(m_fx.readerReady());
        const QPoint middle(m_fx.screen()->width() / 2, m_fx.screen()->height() / 2);
        if (touch == QLatin1String("swipe")) {
            PERSON_DRAG(m_fx.shownPage(), middle, middle + QPoint(m_fx.screen()->width() / 2, 0));
            QTRY_COMPARE(m_fx.screen()->chapterId(), comic.chapters[0].chapterId);
        } else if (touch == QLatin1String("swipe on")) {
            person::key(m_fx.screen(), Qt::Key_End);
            QCOMPARE(settledPage(), int(m_fx.screen()->readComicManager()->pageList().size()) - 1);
            PERSON_DRAG(m_fx.shownPage(), middle + QPoint(350, 0), middle - QPoint(350, 0));
            QTRY_COMPARE(m_fx.screen()->chapterId(), comic.chapters[2].chapterId);
        } else if (touch == QLatin1String("tap")) {
            PERSON_TAP_AT(m_fx.shownPage(), middle);
        } else if (touch == QLatin1String("double tap")) {
            QVERIFY(person::doubleTapAt(m_fx.shownPage(), middle));
            QTRY_VERIFY(!qFuzzyCompare(m_fx.shownPage()->zoomScale(), 1.0));
        } else {
            PERSON_DRAG(m_fx.shownPage(), middle, middle - QPoint(0, 200));
        }
        const int count = int(m_fx.screen()->readComicManager()->pageList().size());
        const int start = settledPage();
        QVERIFY(start >= 0);
        const int step = start > 0 ? -1 : 1;
        person::key(m_fx.screen(), step < 0 ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(settledPage(), start + step);
        person::key(m_fx.screen(), step < 0 ? Qt::Key_Right : Qt::Key_Left);
        QCOMPARE(settledPage(), start);
        person::key(m_fx.screen(), Qt::Key_End);
        QCOMPARE(settledPage(), count - 1);
        person::key(m_fx.screen(), Qt::Key_Home);
        QCOMPARE(settledPage(), 0);
        person::key(m_fx.screen(), Qt::Key_Right);
        QCOMPARE(settledPage(), 1);
        if (m_fx.shownPage()->contentSize().height() > m_fx.shownPage()->height()) {
            const qreal top = m_fx.shownPage()->contentOffset().y();
            person::key(m_fx.screen(), Qt::Key_Down);
            QVERIFY(m_fx.shownPage()->contentOffset().y() > top);
            QCOMPARE(settledPage(), 1);
        }
    }

    // A double tap on a page zooms it to the most, another takes it back;
    // neither shows the menu. It is judged by when the finger tapped: on a
    // busy machine that handles the second tap long after the first it is
    // still a double tap (the bars may show meanwhile: the single tap's
    // wait runs on real time).
    void doubleTapZoomsThePage_data()
    {
        QTest::addColumn<int>("stallMs"); // each pass of the event loop; 0: an idle machine
        QTest::newRow("idle") << 0;
        QTest::newRow("a busy main thread") << 500;
    }
    void doubleTapZoomsThePage()
    {
        QFETCH(int, stallMs);
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[0].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(m_fx.readerReady());
        const QPoint middle(m_fx.screen()->width() / 2, m_fx.screen()->height() / 2);
        VEXOPictureImageView* page = m_fx.shownPage();
        const auto doubleTap = [&] {
            std::optional<BusyMainThread> busy;
            if (stallMs > 0)
                busy.emplace(stallMs);
            return person::doubleTapAt(page, middle);
        };
        QVERIFY(doubleTap());
        QTRY_COMPARE(page->zoomScale(), VEXOPictureImageView::kMaximumZoom);
        QVERIFY(doubleTap());
        QTRY_COMPARE(page->zoomScale(), 1.0);
        if (stallMs > 0)
            return;
        QTest::qWait(150);
        QVERIFY(!m_fx.screen()->menuView()->isVisible());
    }

    // Zooming out gives the page back: a double tap zooms in around the
    // finger, a second one at the same place zooms out with the page where
    // it was before, however often the reader does it. Off the place, the
    // point of the page under the finger stays under it.
    void zoomingOutGivesThePageBack_data()
    {
        QTest::addColumn<int>("scrolledDown"); // key presses down before zooming
        QTest::addColumn<QPoint>("fromCentre"); // where the finger taps
        QTest::addColumn<int>("draggedUp");     // how far the finger moves the zoomed page
        QTest::newRow("at its top, at the centre") << 0 << QPoint(0, 0) << 0;
        QTest::newRow("at its top, off the centre") << 0 << QPoint(-200, 150) << 0;
        QTest::newRow("further down, at the centre") << 1 << QPoint(0, 0) << 0;
        QTest::newRow("moved while zoomed") << 0 << QPoint(-100, 100) << 120;
    }
    void zoomingOutGivesThePageBack()
    {
        QFETCH(int, scrolledDown);
        QFETCH(QPoint, fromCentre);
        QFETCH(int, draggedUp);
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[0].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(m_fx.readerReady());
        VEXOPictureImageView* page = m_fx.shownPage();
        QVERIFY2(page->contentSize().height() > page->height() + 200, "the page is too short to scroll");
        for (int i = 0; i < scrolledDown; ++i)
            person::key(m_fx.screen(), Qt::Key_Down);
        QTRY_VERIFY(!page->isAnimating());
        const QPointF before = page->contentOffset();
        const QPoint at = QPoint(page->width() / 2, page->height() / 2) + fromCentre;
        if (draggedUp > 0) {
            QVERIFY(person::doubleTapAt(page, at));
            QTRY_COMPARE(page->zoomScale(), VEXOPictureImageView::kMaximumZoom);
            QTRY_VERIFY(!page->isAnimating());
            QVERIFY(person::drag(page, at, at - QPoint(0, draggedUp), 12, 40));
            QTRY_VERIFY(!page->isAnimating());
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            // The point of the page under the finger stays under it.
            const qreal onPage = (page->contentOffset().y() + at.y()) / page->zoomScale();
            QVERIFY(onPage - at.y() > 1);
            QVERIFY(person::doubleTapAt(page, at));
            QTRY_COMPARE(page->zoomScale(), 1.0);
            QVERIFY2(std::abs(page->contentOffset().y() + at.y() - onPage) < 1.5,
                qPrintable(QStringLiteral("the page rests at %1, not at %2").arg(page->contentOffset().y()).arg(onPage - at.y())));
            return;
        }
        for (int cycle = 1; cycle <= 3; ++cycle) {
            QVERIFY(person::doubleTapAt(page, at));
            QTRY_COMPARE(page->zoomScale(), VEXOPictureImageView::kMaximumZoom);
            QTRY_VERIFY(!page->isAnimating());
            QVERIFY(person::doubleTapAt(page, at));
            QTRY_COMPARE(page->zoomScale(), 1.0);
            QTRY_VERIFY(!page->isAnimating());
            QVERIFY2(std::abs(page->contentOffset().y() - before.y()) < 1.5,
                qPrintable(QStringLiteral("cycle %1: the page rests at %2, not at %3")
                               .arg(cycle)
                               .arg(page->contentOffset().y())
                               .arg(before.y())));
            QCOMPARE(page->contentOffset().x(), before.x());
        }
    }

    // The access rule as the reader applies it when a chapter opens.
    void gateInTheReader_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("role"); // empty: signed out
        QTest::addColumn<bool>("purchasesOff");
        QTest::addColumn<int>("alertTag");  // 0: none
        QTest::addColumn<int>("payType");   // -1: no user panel
        QTest::addColumn<bool>("reads");
        QTest::newRow("paid, signed out: sign in") << 1 << "" << false << 0 << 0 << false;
        QTest::newRow("paid, coins enough: offer") << 1 << "reader" << false << 10002 << -1 << false;
        QTest::newRow("paid, few coins: short") << 1 << "poor" << false << 10001 << -1 << false;
        QTest::newRow("paid, purchases off: nothing") << 1 << "reader" << true << 0 << -1 << false;
        QTest::newRow("sealed, signed out: sign in") << 3 << "" << false << 0 << 0 << false;
        QTest::newRow("sealed, not a member: VIP offer") << 3 << "reader" << false << 10000 << -1 << false;
        QTest::newRow("sealed, member: reads") << 3 << "member" << false << 0 << -1 << true;
    }
    void gateInTheReader()
    {
        QFETCH(int, kind);
        QFETCH(QString, role);
        QFETCH(bool, purchasesOff);
        QFETCH(int, alertTag);
        QFETCH(int, payType);
        QFETCH(bool, reads);
        if (!role.isEmpty())
            m_fx.signIn(role);
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(purchasesOff ? 1 : 0);
        const QString userId = role.isEmpty() ? QString() : m_fx.site().account(role).userId;
        QString comicId, chapterId;
        for (const QString& id : m_fx.site().comicIdsOfKind(kind)) {
            const devsite::ComicRef candidate = *m_fx.site().comic(id);
            for (const devsite::ChapterRef& c : candidate.chapters) {
                const bool locked = kind == 3
                    ? (m_fx.site().now() - c.passTime.value_or(c.releaseTime)) / 86400 < 7
                        && m_fx.site().now() - c.passTime.value_or(c.releaseTime) > -86400
                    : c.type == 2 && c.price > 0 && c.isView == 0 && (userId.isEmpty() || !m_fx.site().hasBought(userId, c.chapterId));
                if (locked) {
                    comicId = id;
                    chapterId = c.chapterId;
                    break;
                }
            }
            if (!chapterId.isEmpty())
                break;
        }
        QVERIFY(!chapterId.isEmpty());
        open(comicId, chapterId, QStringLiteral("kFirstPage"));
        if (reads) {
            QTRY_VERIFY(m_fx.pageShown());
            return;
        }
        QTRY_COMPARE(m_fx.requestCount(QStringLiteral("ios/pad/comic_127.php")), 1);
        if (alertTag)
            QTRY_VERIFY(alertWithTag(alertTag));
        if (payType >= 0) {
            QTRY_VERIFY(m_fx.screen()->userRootView());
            QCOMPARE(m_fx.user().userViewJumpType(), 1);
            QCOMPARE(m_fx.user().userViewJumpIsTopupType(), 2);
        }
        QTest::qWait(100);
        QCOMPARE(m_fx.requestCount(QStringLiteral("ios/pad/chapter_127.php")), 0);
        QVERIFY(!m_fx.screen()->readComicManager());
        if (!alertTag)
            QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
        if (payType < 0)
            QVERIFY(!m_fx.screen()->userRootView());
    }

    // A step into a paid chapter whose offer is declined leaves the chapter,
    // its page and its page list as they were; buying it from the reader
    // opens it and lowers the coins.
    void purchaseInTheReader()
    {
        m_fx.signIn(QStringLiteral("reader"));
        const QString userId = m_fx.site().account(QStringLiteral("reader")).userId;
        QString comicId;
        int paidAt = -1;
        for (const QString& id : m_fx.site().comicIdsOfKind(1)) {
            const QList<devsite::ChapterRef> chapters = m_fx.site().comic(id)->chapters;
            for (int i = 1; i < chapters.size(); ++i) {
                const devsite::ChapterRef& c = chapters[i];
                const devsite::ChapterRef& before = chapters[i - 1];
                const bool beforeFree = before.type != 2 || before.price == 0 || before.isView != 0;
                if (beforeFree && c.type == 2 && c.price > 0 && c.isView == 0 && !m_fx.site().hasBought(userId, c.chapterId)) {
                    paidAt = i;
                    break;
                }
            }
            if (paidAt > 0) {
                comicId = id;
                break;
            }
        }
        QVERIFY(paidAt > 0);
        const devsite::ComicRef comic = *m_fx.site().comic(comicId);
        open(comicId, comic.chapters[paidAt - 1].chapterId, QStringLiteral("kLastPage"));
        QTRY_VERIFY(m_fx.pageShown());
        const int page = m_fx.screen()->currentPageIndex();
        const int count = int(m_fx.screen()->readComicManager()->pageList().size());
        VEXOReadComicManager* shown = m_fx.screen()->readComicManager();

        person::key(m_fx.screen(), Qt::Key_Right);
        QTRY_VERIFY(alertWithTag(10002));
        PERSON_TAP(alertWithTag(10002)->button(0));
        QTRY_VERIFY(!alertWithTag(10002));
        QCOMPARE(m_fx.screen()->readComicManager(), shown);
        QCOMPARE(m_fx.screen()->chapterId(), comic.chapters[paidAt - 1].chapterId);
        QCOMPARE(m_fx.screen()->currentPageIndex(), page);
        QCOMPARE(int(m_fx.screen()->readComicManager()->pageList().size()), count);
        QCOMPARE(m_fx.screen()->currentChapterIndex(), paidAt - 1);

        // And bought.
        int bought = 0;
        QObject observer;
        platform::NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("BuySuccessPost"),
            [&bought](const platform::Notification&) { ++bought; });
        const int coins = m_fx.user().userCoin();
        person::key(m_fx.screen(), Qt::Key_Right);
        QTRY_VERIFY(alertWithTag(10002));
        PERSON_TAP(alertWithTag(10002)->button(1));
        QTRY_COMPARE(m_fx.screen()->chapterId(), comic.chapters[paidAt].chapterId);
        QTRY_VERIFY(m_fx.pageShown());
        QCOMPARE(bought, 1);
        QVERIFY(m_fx.site().hasBought(userId, comic.chapters[paidAt].chapterId));
        QCOMPARE(m_fx.user().userCoin(), coins - comic.chapters[paidAt].price);
    }

    // A sign-in reloads an online chapter at the page on screen; a
    // downloaded chapter is not reloaded.
    void signInReloadKeepsThePage()
    {
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[0].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(m_fx.pageShown());
        for (int i = 0; i < 3; ++i)
            person::key(m_fx.screen(), Qt::Key_Right);
        QCOMPARE(settledPage(), 3);
        m_fx.site().clearRequestLog();
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));
        QTRY_COMPARE(m_fx.requestCount(QStringLiteral("ios/pad/chapter_127.php")), 1);
        QTest::qWait(100);
        QCOMPARE(m_fx.screen()->currentPageIndex(), 3);
        QCOMPARE(m_fx.screen()->chapterId(), comic.chapters[0].chapterId);
    }

    // The veil lies over the pages at the stored brightness; the panel's
    // slider changes the veil and the stored value, and opens again where
    // it was left.
    void brightnessVeilFollowsTheStoredValue()
    {
        VEXOUserConfig& config = VEXOUserConfig::shareUserConfigInstance();
        config.setLuminanceValue(0.3f);
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[0].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(m_fx.readerReady());
        QCOMPARE(m_fx.screen()->luminanceView()->color().alpha(), int(0.3f * 255));
        QCOMPARE(m_fx.screen()->luminanceView()->geometry(), m_fx.screen()->rect());
        QVERIFY(m_fx.screen()->luminanceView()->testAttribute(Qt::WA_TransparentForMouseEvents));

        // The menu's light button, the menu shown by a tap on the page (two
        // taps at one place would make a double tap: each goes elsewhere).
        const auto openPanel = [this](QPoint where) -> VEXOAdjustLuminanceView* {
            if (!person::tapAt(m_fx.shownPage(), where))
                return nullptr;
            if (!QTest::qWaitFor([this] { return m_fx.screen()->menuView()->isVisible(); }, testsupport::waitMs(5000)))
                return nullptr;
            if (!person::tap(m_fx.screen()->menuView()->luminanceButton()))
                return nullptr;
            return m_fx.screen()->findChild<VEXOAdjustLuminanceView*>();
        };
        VEXOAdjustLuminanceView* panel = openPanel(QPoint(300, 300));
        QVERIFY(panel);
        QPointer<QWidget> mask = platform::viewWithTag(m_fx.screen(), VEXOAdjustLuminanceView::kMaskButtonTag);
        QVERIFY(mask);
        QVERIFY(qAbs(panel->sliderValue() - 0.7) < 1e-3);
        // The thumb (22 wide) dragged from where it is to 0.4 of the way.
        QSlider* slider = panel->slider();
        const auto thumbAt = [slider](double value) {
            return QPoint(11 + int(std::lround(value * (slider->width() - 22))), slider->height() / 2);
        };
        PERSON_DRAG(slider, thumbAt(0.7), thumbAt(0.4));
        QVERIFY2(qAbs(config.luminanceValue() - 0.5f) < 0.01f, qPrintable(QString::number(config.luminanceValue())));
        QCOMPARE(m_fx.screen()->luminanceView()->color().alpha(), int(config.luminanceValue() * 255));
        const float chosen = config.luminanceValue();
        PERSON_TAP_AT(mask, QPoint(20, 20));
        QTRY_VERIFY(!mask && !m_fx.screen()->findChild<VEXOAdjustLuminanceView*>());
        // The keys still turn the pages once the panel has gone.
        person::key(m_fx.screen(), Qt::Key_Right);
        QCOMPARE(settledPage(), 1);

        panel = openPanel(QPoint(600, 500));
        QVERIFY(panel);
        QVERIFY(qAbs(panel->sliderValue() - (1.0 - chosen)) < 1e-3);
        mask = platform::viewWithTag(m_fx.screen(), VEXOAdjustLuminanceView::kMaskButtonTag);
        PERSON_TAP_AT(mask, QPoint(20, 20));
        QTRY_VERIFY(!m_fx.screen()->findChild<VEXOAdjustLuminanceView*>());
        config.setLuminanceValue(0.f);
    }

    // Leaving saves the read history and sends the rest of the log; a
    // signed-out reader sends nothing.
    void leavingKeepsTheReading_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }
    void leavingKeepsTheReading()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            m_fx.signIn(QStringLiteral("reader"));
        const int batchesBefore = int(m_fx.site().readLogBatches().size());
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[0].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(m_fx.readerReady());
        person::key(m_fx.screen(), Qt::Key_Right);
        person::key(m_fx.screen(), Qt::Key_Right);
        person::key(m_fx.screen(), Qt::Key_Left);
        QCOMPARE(settledPage(), 1);
        const QString pageId = m_fx.screen()->pageId();
        // Leaves by the menu's back button; a tap on the page shows the menu.
        PERSON_TAP(m_fx.shownPage());
        QTRY_VERIFY(m_fx.screen()->menuView()->isVisible());
        PERSON_TAP(m_fx.screen()->menuView()->backButton());
        QTRY_VERIFY(!m_fx.screen());
        ReadHistory* row = VEXOPersistenceManager::getPersistenceManager().databaseManager().getReadHistoryWithComic(
            comic.comicId);
        QVERIFY(row);
        QCOMPARE(row->pageId(), pageId);
        if (signedIn) {
            QTRY_COMPARE(int(m_fx.site().readLogBatches().size()), batchesBefore + 1);
            const QJsonObject batch = m_fx.site().readLogBatches().last();
            QCOMPARE(batch.value(QStringLiteral("count")).toString(), QStringLiteral("3"));
            QCOMPARE(batch.value(QStringLiteral("c") + comic.comicId).toObject().size(), 3);
        } else {
            QTest::qWait(200);
            QCOMPARE(m_fx.requestCount(QStringLiteral("ios/pad/image_log.php")), 0);
        }
    }

    // The Sina Weibo detour keeps the place and the reading before the
    // screen closes.
    void weiboDetourKeepsThePlace()
    {
        m_fx.signIn(QStringLiteral("reader"));
        const int batchesBefore = int(m_fx.site().readLogBatches().size());
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[1].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(m_fx.pageShown());
        person::key(m_fx.screen(), Qt::Key_Right);
        QCOMPARE(settledPage(), 1);
        const QString pageId = m_fx.screen()->pageId();
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("weiboLogin"));
        QTRY_VERIFY(!m_fx.screen());
        QCOMPARE(VEXOApplicationShell::shared().weiboLoginArr(),
            (QStringList { comic.comicId, comic.chapters[1].chapterId, pageId }));
        ReadHistory* row = VEXOPersistenceManager::getPersistenceManager().databaseManager().getReadHistoryWithComic(
            comic.comicId);
        QVERIFY(row);
        QCOMPARE(row->pageId(), pageId);
        QTRY_COMPARE(int(m_fx.site().readLogBatches().size()), batchesBefore + 1);
    }

    // Whatever comes while a turn still slides, the pages come to rest
    // exactly on a page, and the page bar names that page: a second key (on
    // its first or last frames too), Home or End, a relayout, a finger that
    // stops the slide, one that then scrolls the page. The turn is a key
    // (the page perhaps tapped before it, as a person's keys come) or a
    // swipe. The slide runs at a quarter of real speed here, so that its
    // last frames are not missed on a busy machine.
    void turnDuringASlideEndsOnAPage_data()
    {
        QTest::addColumn<QString>("first");  // "key", "tap, key" or "swipe"
        QTest::addColumn<QString>("second"); // "Right", "Home", "End", "relayout", "touch" or "drag down"
        QTest::addColumn<double>("share");   // of the way to the next page when the second comes
        QTest::addColumn<int>("expected");   // -2: the last page; -1: whichever page the finger left it nearest
        QTest::newRow("two keys, first frames") << "key" << "Right" << 0.05 << 2;
        QTest::newRow("two keys, mid-slide") << "key" << "Right" << 0.5 << 2;
        QTest::newRow("two keys, last frames") << "key" << "Right" << 0.97 << 2;
        QTest::newRow("tap, then two keys mid-slide") << "tap, key" << "Right" << 0.5 << 2;
        QTest::newRow("tap, then two keys, last frames") << "tap, key" << "Right" << 0.97 << 2;
        QTest::newRow("key, then End") << "key" << "End" << 0.5 << -2;
        QTest::newRow("swipe, then a key") << "swipe" << "Right" << 0.6 << 2;
        QTest::newRow("swipe, then a key on its last frames") << "swipe" << "Right" << 0.97 << 2;
        QTest::newRow("swipe, then End") << "swipe" << "End" << 0.6 << -2;
        QTest::newRow("swipe, then Home") << "swipe" << "Home" << 0.6 << 0;
        QTest::newRow("relayout during a slide") << "key" << "relayout" << 0.5 << 1;
        QTest::newRow("tap, then relayout during a slide") << "tap, key" << "relayout" << 0.5 << 1;
        QTest::newRow("relayout during a swipe's slide") << "swipe" << "relayout" << 0.6 << 1;
        QTest::newRow("a finger stops the slide") << "key" << "touch" << 0.3 << 0;
        QTest::newRow("a finger stops the slide late") << "key" << "touch" << 0.8 << 1;
        QTest::newRow("a finger stops the slide, scrolls the page") << "key" << "drag down" << 0.5 << -1;
    }
    void turnDuringASlideEndsOnAPage()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(double, share);
        QFETCH(int, expected);
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[0].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(m_fx.pageShown());
        const int count = int(m_fx.screen()->readComicManager()->pageList().size());
        QVERIFY(count >= 4);
        // The screen has turned to its reading orientation (a relayout).
        QTRY_VERIFY(!m_fx.screen()->isOrientationPending());
        QCOMPARE(settledPage(), 0);
        const QPoint middle(m_fx.screen()->width() / 2, m_fx.screen()->height() / 2);
        if (second == QLatin1String("drag down")) {
            // The finger's drag must be one the page takes.
            QVERIFY(m_fx.shownPage()->contentSize().height() > m_fx.shownPage()->height() + 200);
        }
        if (first == QLatin1String("tap, key"))
            PERSON_TAP_AT(m_fx.shownPage(), middle);
        platform::setAnimationTimeScale(4);
        const auto instant = qScopeGuard([] { platform::setAnimationTimeScale(0); });
        VEXOComicViewManager* pager = m_fx.screen()->comicViewManager();
        platform::ScrollView* scroll = pager->scrollView();
        const qreal w = scroll->width();

        // The slide's clock is held and stepped, frame by frame, until the
        // slide has come as far as the row asks: the second comes there
        // however slowly the machine runs.
        platform::holdMotionClock();
        auto running = qScopeGuard([] { platform::releaseMotionClock(); });
        if (first == QLatin1String("swipe"))
            PERSON_DRAG(m_fx.screen(), middle + QPoint(200, 0), middle - QPoint(200, 0));
        else
            person::key(m_fx.screen(), Qt::Key_Right);
        for (int frame = 0; frame < 400 && scroll->isAnimating() && scroll->contentOffset().x() < w * share; ++frame) {
            const qreal before = scroll->contentOffset().x();
            platform::advanceMotionClock(30); // 7.5 ms of the slide at this time scale
            (void)QTest::qWaitFor([&] { return scroll->contentOffset().x() != before; }, 100);
        }
        QVERIFY2(scroll->isAnimating() && scroll->contentOffset().x() > 0 && scroll->contentOffset().x() < w,
            "the first slide was not under way when the second came");
        if (second == QLatin1String("relayout"))
            pager->animateLayoutWithCurrentScreenState(m_fx.screen()->getCurrentScreenState());
        else if (second == QLatin1String("Right"))
            person::key(m_fx.screen(), Qt::Key_Right);
        else if (second == QLatin1String("Home"))
            person::key(m_fx.screen(), Qt::Key_Home);
        else if (second == QLatin1String("End"))
            person::key(m_fx.screen(), Qt::Key_End);
        else if (second == QLatin1String("touch"))
            PERSON_TAP_AT(m_fx.screen(), middle);
        else
            PERSON_DRAG(m_fx.screen(), middle, middle - QPoint(0, 200));
        running.dismiss();
        platform::releaseMotionClock();

        const int page = settledPage();
        QVERIFY(page >= 0);
        QCOMPARE(m_fx.screen()->chapterId(), comic.chapters[0].chapterId);
        if (expected == -2)
            QCOMPARE(page, count - 1);
        else if (expected >= 0)
            QCOMPARE(page, expected);
        QTRY_VERIFY(pager->pageView(page)->hasImage());
    }

    // A swipe past either end into a downloaded chapter, which opens at
    // once, while the pages are still let go: the new chapter shows at its
    // first or last page, at rest, with the page bar naming it, and the keys
    // go on from there. (The slide that the swipe started was aimed at the
    // old chapter's end page.)
    void swipeIntoADownloadedChapter_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("past the last page") << true;
        QTest::newRow("before the first page") << false;
    }
    void swipeIntoADownloadedChapter()
    {
        QFETCH(bool, forward);
        // Another comic than the other cases read online.
        const devsite::ComicRef comic = comicOfKind(0, 1);
        QVERIFY(!comic.comicId.isEmpty());
        const QList<QList<QByteArray>> served = storeDownloaded(comic, 2);
        QVERIFY(!QTest::currentTestFailed());
        const int from = forward ? 0 : 1;
        open(comic.comicId, comic.chapters[from].chapterId, QLatin1String(forward ? "kLastPage" : "kFirstPage"));
        QVERIFY(m_fx.screen()->readComicManager() && !m_fx.screen()->readComicManager()->isOnlineComic());
        QTRY_VERIFY(m_fx.pageShown());
        QTRY_VERIFY(!m_fx.screen()->isOrientationPending());
        platform::setAnimationTimeScale(1);
        const auto instant = qScopeGuard([] { platform::setAnimationTimeScale(0); });
        const QPoint middle(m_fx.screen()->width() / 2, m_fx.screen()->height() / 2);
        const QPoint swing(350, 0);
        PERSON_DRAG(m_fx.shownPage(), forward ? middle + swing : middle - swing, forward ? middle - swing : middle + swing);
        const int to = forward ? 1 : 0;
        QCOMPARE(m_fx.screen()->chapterId(), comic.chapters[to].chapterId);
        const int count = int(served.value(to).size());
        QCOMPARE(settledPage(), forward ? 0 : count - 1);
        QTRY_VERIFY(m_fx.shownPage()->hasImage());
        person::key(m_fx.screen(), forward ? Qt::Key_Right : Qt::Key_Left);
        QCOMPARE(settledPage(), forward ? 1 : count - 2);
    }

    // A downloaded chapter reads with the site stopped: its pages as stored
    // and its comments from the files. Runs last.
    void readsADownloadedChapterOffline()
    {
        const devsite::ComicRef comic = comicOfKind(0);
        const devsite::ChapterRef ref = *m_fx.site().chapter(comic.chapters[0].chapterId);
        const QList<QList<QByteArray>> stored = storeDownloaded(comic, 1);
        QVERIFY(!QTest::currentTestFailed());
        const QList<QByteArray> served = stored.value(0);

        m_fx.site().stop();
        open(comic.comicId, ref.chapterId, QStringLiteral("kFirstPage"));
        QVERIFY(m_fx.screen()->readComicManager());
        QVERIFY(!m_fx.screen()->readComicManager()->isOnlineComic());
        QTRY_VERIFY(m_fx.screen()->comicViewManager()->pageView(0)->hasImage());
        QCOMPARE(m_fx.screen()->comicViewManager()->pageView(0)->image(), QImage::fromData(served[0]));
        QTRY_VERIFY(m_fx.screen()->comicViewManager()->pageView(1)->hasImage());
        QCOMPARE(m_fx.screen()->comicViewManager()->pageView(1)->image(), QImage::fromData(served[1]));
    }
};

QTEST_MAIN(TestReadScreen)
#include "tst_readscreen.moc"
