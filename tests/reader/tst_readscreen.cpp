// The reading screen against the stand-in site over real HTTP: where it opens,
// chapter steps and their ends, the access rule and a purchase in the reader,
// a refused step leaving the chapter intact, the reload after a sign-in,
// offline reading, and what leaving keeps and sends.

#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "model/ReadHistory.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/BrightnessVeil.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewTag.h"
#include "reader/VEXOAdjustLuminanceView.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPageLoadPool.h"
#include "reader/VEXOPageLoaderWindow.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOUserConfig.h"
#include "store/VEXODatabaseManager.h"
#include "model/VEXOPageScrambler.h"
#include "store/VEXOPersistenceManager.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSaveFile>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

// The user panel as the reader sees it: records the purchase page asked for.
class FakeUserPanel : public QWidget, public VEXOUserRootViewControl {
public:
    using QWidget::QWidget;
    void setDelegate(vexouserRootViewDelegate* delegate) override { m_delegate = delegate; }
    void pushPayVC(int type) override { payType = type; }
    vexouserRootViewDelegate* m_delegate = nullptr;
    int payType = 0;
};

platform::AlertView* alertWithTag(int tag)
{
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts()) {
        if (alert->tag() == tag)
            return alert;
    }
    return nullptr;
}

QString noticeOn(QWidget* view)
{
    platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(view);
    return hud ? hud->labelText() : QString();
}

} // namespace

class TestReadScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    QPointer<VEXOReadHomePageViewController> m_screen;

    VEXOUser& user() { return VEXOAppGlobalData::shareAppGlobalData().user(); }

    void signIn(const QString& role)
    {
        const devsite::DemoAccount account = m_site->account(role);
        user().setKey(m_site->loginKey(role));
        user().setUserId(account.userId);
        user().setUserCoin(m_site->coins(account.userId));
        user().setVipUser(m_site->memberMark(account.userId));
    }
    void signOut()
    {
        user().setKey(std::nullopt);
        user().setUserCoin(0);
        user().setVipUser(QStringLiteral("0"));
    }

    // A comic of the kind with at least three chapters that pass `keep`.
    devsite::ComicRef comicOfKind(int kind) const
    {
        for (const QString& id : m_site->comicIdsOfKind(kind)) {
            const devsite::ComicRef comic = *m_site->comic(id);
            if (comic.chapters.size() >= 3)
                return comic;
        }
        return {};
    }

    VEXOReadHomePageViewController* open(const QString& comicId, const QString& chapterId, const QString& pageId)
    {
        delete m_screen.data();
        m_screen = new VEXOReadHomePageViewController(comicId, chapterId, pageId);
        m_screen->show();
        return m_screen;
    }
    // The screen has shown a chapter's page image.
    bool pageShown() const
    {
        if (!m_screen || !m_screen->readComicManager())
            return false;
        VEXOPictureImageView* view = m_screen->comicViewManager()->pageView(m_screen->currentPageIndex());
        return view && view->hasImage();
    }
    int requestsFor(const QString& path) const
    {
        int n = 0;
        for (const devsite::RequestRecord& r : m_site->requestLog())
            n += r.path == path ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(5, true), qPrintable(m_site->errorString()));
        VEXOPersistenceManager::getPersistenceManager();
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
        VEXOScreenMakers::setUserRootViewMaker([](const QRect& frame) -> QWidget* {
            auto* panel = new FakeUserPanel;
            panel->setGeometry(frame);
            return panel;
        });
    }

    void init()
    {
        signOut();
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
        m_site->clearFaults();
        m_site->clearRequestLog();
    }

    void cleanup()
    {
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            alert->clickButton(0);
        delete m_screen.data();
        QTRY_COMPARE_WITH_TIMEOUT(VEXOPageLoadPool::shared().jobCount(), 0, 10000);
    }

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
        const devsite::ChapterRef chapter = *m_site->chapter(comic.chapters[1].chapterId);
        const int count = int(chapter.pages.size());
        if (expected < 0)
            expected = count - 1;
        const QString pageId = marker == QLatin1String("page 3") ? chapter.pages[3].pageId : marker;
        open(comic.comicId, chapter.chapterId, pageId);
        QVERIFY(platform::viewWithTag(m_screen, VEXOReadHomePageViewController::kLoadingTag));
        QTRY_VERIFY(pageShown());
        QVERIFY(!platform::viewWithTag(m_screen, VEXOReadHomePageViewController::kLoadingTag));
        QCOMPARE(m_screen->currentPageIndex(), expected);
        QCOMPARE(m_screen->pageId(), chapter.pages[expected].pageId);
        QStringList window;
        for (int i : VEXOPageLoaderWindow::windowIndexes(expected, 0, count))
            window << chapter.pages[i].pageId;
        QCOMPARE(m_screen->readComicManager()->pageWindow()->windowPageIds(), window);
        QCOMPARE(m_screen->menuView()->pagePercent()->text(), QStringLiteral("%1/%2").arg(expected + 1).arg(count));
        QCOMPARE(m_screen->menuView()->comicBasicInf()->text(), comic.name + QStringLiteral("-") + chapter.name);
    }

    // Keys turn pages; past the last page the next chapter opens at its first
    // page, before the first page the previous chapter at its last; at the
    // ends of the comic a notice shows and nothing moves.
    void chapterSteps()
    {
        const devsite::ComicRef comic = comicOfKind(0);
        const int last = int(comic.chapters.size()) - 1;
        open(comic.comicId, comic.chapters[0].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(pageShown());
        QTest::keyClick(m_screen, Qt::Key_Right);
        QCOMPARE(m_screen->currentPageIndex(), 1);
        QTest::keyClick(m_screen, Qt::Key_Left);
        QCOMPARE(m_screen->currentPageIndex(), 0);

        m_screen->requestPageWithIndex(-1);
        QCOMPARE(noticeOn(m_screen), QStringLiteral("已经是第一章了"));
        QCOMPARE(m_screen->chapterId(), comic.chapters[0].chapterId);
        QVERIFY(!m_screen->pendingComicManager());

        QTest::keyClick(m_screen, Qt::Key_End);
        const int count = int(m_screen->readComicManager()->pageList().size());
        QCOMPARE(m_screen->currentPageIndex(), count - 1);
        QTest::keyClick(m_screen, Qt::Key_Right);
        QTRY_COMPARE(m_screen->chapterId(), comic.chapters[1].chapterId);
        QCOMPARE(m_screen->currentPageIndex(), 0);
        QCOMPARE(m_screen->currentChapterIndex(), 1);

        QTest::keyClick(m_screen, Qt::Key_Left);
        QTRY_COMPARE(m_screen->chapterId(), comic.chapters[0].chapterId);
        QCOMPARE(m_screen->currentPageIndex(), count - 1);

        open(comic.comicId, comic.chapters[last].chapterId, QStringLiteral("kLastPage"));
        QTRY_VERIFY(pageShown());
        m_screen->requestPageWithIndex(int(m_screen->readComicManager()->pageList().size()));
        QCOMPARE(noticeOn(m_screen), QStringLiteral("已经是最后一章了"));
        QCOMPARE(m_screen->chapterId(), comic.chapters[last].chapterId);
    }

    // A drag past the first page by more than a twelfth of the width steps
    // back a chapter; a shorter one stays.
    void overscrollStepsChapters()
    {
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[1].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(pageShown());
        QWidget* pager = m_screen->comicViewManager()->scrollView();
        const int width = m_screen->width();
        const auto drag = [pager](int dx) {
            const QPoint from(300, 400);
            QTest::mousePress(pager, Qt::LeftButton, {}, from);
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(pager, from + QPoint(dx * step / 10, 0), 5);
            QTest::mouseRelease(pager, Qt::LeftButton, {}, from + QPoint(dx, 0), 5);
        };
        drag(width / 30);
        QTest::qWait(50);
        QCOMPARE(m_screen->chapterId(), comic.chapters[1].chapterId);
        drag(width / 2);
        QTRY_COMPARE(m_screen->chapterId(), comic.chapters[0].chapterId);
        QCOMPARE(m_screen->currentPageIndex(), int(m_screen->readComicManager()->pageList().size()) - 1);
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
            signIn(role);
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(purchasesOff ? 1 : 0);
        const QString userId = role.isEmpty() ? QString() : m_site->account(role).userId;
        QString comicId, chapterId;
        for (const QString& id : m_site->comicIdsOfKind(kind)) {
            const devsite::ComicRef candidate = *m_site->comic(id);
            for (const devsite::ChapterRef& c : candidate.chapters) {
                const bool locked = kind == 3
                    ? (m_site->now() - c.passTime.value_or(c.releaseTime)) / 86400 < 7
                        && m_site->now() - c.passTime.value_or(c.releaseTime) > -86400
                    : c.type == 2 && c.price > 0 && c.isView == 0 && (userId.isEmpty() || !m_site->hasBought(userId, c.chapterId));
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
            QTRY_VERIFY(pageShown());
            return;
        }
        QTRY_COMPARE(requestsFor(QStringLiteral("ios/pad/comic_127.php")), 1);
        if (alertTag)
            QTRY_VERIFY(alertWithTag(alertTag));
        if (payType >= 0) {
            QTRY_VERIFY(m_screen->userRootView());
            QCOMPARE(user().userViewJumpType(), 1);
            QCOMPARE(user().userViewJumpIsTopupType(), 2);
        }
        QTest::qWait(100);
        QCOMPARE(requestsFor(QStringLiteral("ios/pad/chapter_127.php")), 0);
        QVERIFY(!m_screen->readComicManager());
        if (!alertTag)
            QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
        if (payType < 0)
            QVERIFY(!m_screen->userRootView());
    }

    // A step into a paid chapter whose offer is declined leaves the chapter,
    // its page and its page list as they were; buying it from the reader
    // opens it and lowers the coins.
    void purchaseInTheReader()
    {
        signIn(QStringLiteral("reader"));
        const QString userId = m_site->account(QStringLiteral("reader")).userId;
        QString comicId;
        int paidAt = -1;
        for (const QString& id : m_site->comicIdsOfKind(1)) {
            const QList<devsite::ChapterRef> chapters = m_site->comic(id)->chapters;
            for (int i = 1; i < chapters.size(); ++i) {
                const devsite::ChapterRef& c = chapters[i];
                const devsite::ChapterRef& before = chapters[i - 1];
                const bool beforeFree = before.type != 2 || before.price == 0 || before.isView != 0;
                if (beforeFree && c.type == 2 && c.price > 0 && c.isView == 0 && !m_site->hasBought(userId, c.chapterId)) {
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
        const devsite::ComicRef comic = *m_site->comic(comicId);
        open(comicId, comic.chapters[paidAt - 1].chapterId, QStringLiteral("kLastPage"));
        QTRY_VERIFY(pageShown());
        const int page = m_screen->currentPageIndex();
        const int count = int(m_screen->readComicManager()->pageList().size());
        VEXOReadComicManager* shown = m_screen->readComicManager();

        QTest::keyClick(m_screen, Qt::Key_Right);
        QTRY_VERIFY(alertWithTag(10002));
        alertWithTag(10002)->clickButton(0);
        QCOMPARE(m_screen->readComicManager(), shown);
        QCOMPARE(m_screen->chapterId(), comic.chapters[paidAt - 1].chapterId);
        QCOMPARE(m_screen->currentPageIndex(), page);
        QCOMPARE(int(m_screen->readComicManager()->pageList().size()), count);
        QCOMPARE(m_screen->currentChapterIndex(), paidAt - 1);

        // And bought.
        int bought = 0;
        QObject observer;
        platform::NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("BuySuccessPost"),
            [&bought](const platform::Notification&) { ++bought; });
        const int coins = user().userCoin();
        QTest::keyClick(m_screen, Qt::Key_Right);
        QTRY_VERIFY(alertWithTag(10002));
        alertWithTag(10002)->clickButton(1);
        QTRY_COMPARE(m_screen->chapterId(), comic.chapters[paidAt].chapterId);
        QTRY_VERIFY(pageShown());
        QCOMPARE(bought, 1);
        QVERIFY(m_site->hasBought(userId, comic.chapters[paidAt].chapterId));
        QCOMPARE(user().userCoin(), coins - comic.chapters[paidAt].price);
    }

    // A sign-in reloads an online chapter at the page on screen; a
    // downloaded chapter is not reloaded.
    void signInReloadKeepsThePage()
    {
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[0].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(pageShown());
        m_screen->quickTurnPage(3);
        m_site->clearRequestLog();
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));
        QTRY_COMPARE(requestsFor(QStringLiteral("ios/pad/chapter_127.php")), 1);
        QTest::qWait(100);
        QCOMPARE(m_screen->currentPageIndex(), 3);
        QCOMPARE(m_screen->chapterId(), comic.chapters[0].chapterId);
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
        QTRY_VERIFY(pageShown());
        QCOMPARE(m_screen->luminanceView()->color().alpha(), int(0.3f * 255));
        QCOMPARE(m_screen->luminanceView()->geometry(), m_screen->rect());
        QVERIFY(m_screen->luminanceView()->testAttribute(Qt::WA_TransparentForMouseEvents));

        m_screen->showMenuView(false);
        QTest::mouseClick(m_screen->menuView()->luminanceButton(), Qt::LeftButton);
        QPointer<QWidget> mask = platform::viewWithTag(m_screen, VEXOAdjustLuminanceView::kMaskButtonTag);
        QVERIFY(mask);
        auto* panel = m_screen->findChild<VEXOAdjustLuminanceView*>();
        QVERIFY(panel);
        QVERIFY(qAbs(panel->sliderValue() - 0.7) < 1e-3);
        panel->slider()->setValue(qRound(panel->slider()->maximum() * 0.4));
        QCOMPARE(m_screen->luminanceView()->color().alpha(), int(0.5f * 255));
        QVERIFY(qFuzzyCompare(config.luminanceValue(), 0.5f));
        QTest::mouseClick(mask, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(!mask && !m_screen->findChild<VEXOAdjustLuminanceView*>());

        m_screen->showMenuView(false);
        QTest::mouseClick(m_screen->menuView()->luminanceButton(), Qt::LeftButton);
        panel = m_screen->findChild<VEXOAdjustLuminanceView*>();
        QVERIFY(panel);
        QVERIFY(qAbs(panel->sliderValue() - 0.5) < 1e-3);
        panel->mengbanBtnClick();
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
            signIn(QStringLiteral("reader"));
        const int batchesBefore = int(m_site->readLogBatches().size());
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[0].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(pageShown());
        QTest::keyClick(m_screen, Qt::Key_Right);
        QTest::keyClick(m_screen, Qt::Key_Right);
        QTest::keyClick(m_screen, Qt::Key_Left);
        const QString pageId = m_screen->pageId();
        m_screen->backPreviousPage();
        QTRY_VERIFY(!m_screen);
        ReadHistory* row = VEXOPersistenceManager::getPersistenceManager().databaseManager().getReadHistoryWithComic(
            comic.comicId);
        QVERIFY(row);
        QCOMPARE(row->pageId(), pageId);
        if (signedIn) {
            QTRY_COMPARE(int(m_site->readLogBatches().size()), batchesBefore + 1);
            const QJsonObject batch = m_site->readLogBatches().last();
            QCOMPARE(batch.value(QStringLiteral("count")).toString(), QStringLiteral("3"));
            QCOMPARE(batch.value(QStringLiteral("c") + comic.comicId).toObject().size(), 3);
        } else {
            QTest::qWait(200);
            QCOMPARE(requestsFor(QStringLiteral("ios/pad/image_log.php")), 0);
        }
    }

    // The Sina Weibo detour keeps the place and the reading before the
    // screen closes.
    void weiboDetourKeepsThePlace()
    {
        signIn(QStringLiteral("reader"));
        const int batchesBefore = int(m_site->readLogBatches().size());
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[1].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(pageShown());
        QTest::keyClick(m_screen, Qt::Key_Right);
        const QString pageId = m_screen->pageId();
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("weiboLogin"));
        QTRY_VERIFY(!m_screen);
        QCOMPARE(VEXOApplicationShell::shared().weiboLoginArr(),
            (QStringList { comic.comicId, comic.chapters[1].chapterId, pageId }));
        ReadHistory* row = VEXOPersistenceManager::getPersistenceManager().databaseManager().getReadHistoryWithComic(
            comic.comicId);
        QVERIFY(row);
        QCOMPARE(row->pageId(), pageId);
        QTRY_COMPARE(int(m_site->readLogBatches().size()), batchesBefore + 1);
    }

    // A turn or a relayout that comes while the last turn still slides ends
    // exactly on the page asked for, whenever in the slide it comes. Keys
    // reach the reader itself, or the pager when the focus sits on the pages;
    // the slide runs at real speed here.
    void turnDuringASlideEndsOnAPage_data()
    {
        QTest::addColumn<QString>("first");  // "screen" or "pager": where the first key goes
        QTest::addColumn<QString>("second"); // the same, or "relayout"
        QTest::addColumn<double>("share");   // of the slide done when the second comes
        QTest::addColumn<int>("expected");
        QTest::newRow("two keys, first frames") << "screen" << "screen" << 0.05 << 2;
        QTest::newRow("two keys, mid-slide") << "screen" << "screen" << 0.5 << 2;
        QTest::newRow("two keys, last frames") << "screen" << "screen" << 0.97 << 2;
        QTest::newRow("pager key, then key") << "pager" << "screen" << 0.5 << 2;
        QTest::newRow("key, then pager key") << "screen" << "pager" << 0.97 << 2;
        QTest::newRow("two pager keys") << "pager" << "pager" << 0.5 << 2;
        QTest::newRow("relayout during a key's slide") << "screen" << "relayout" << 0.5 << 1;
        QTest::newRow("relayout during a pager slide") << "pager" << "relayout" << 0.5 << 1;
    }
    void turnDuringASlideEndsOnAPage()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(double, share);
        QFETCH(int, expected);
        const devsite::ComicRef comic = comicOfKind(0);
        open(comic.comicId, comic.chapters[0].chapterId, QStringLiteral("kFirstPage"));
        QTRY_VERIFY(pageShown());
        QVERIFY(m_screen->readComicManager()->pageList().size() >= 3);
        platform::setAnimationTimeScale(1);
        const auto instant = qScopeGuard([] { platform::setAnimationTimeScale(0); });
        VEXOComicViewManager* pager = m_screen->comicViewManager();
        platform::ScrollView* scroll = pager->scrollView();
        const qreal w = scroll->width();
        const auto keyTo = [&](const QString& where) {
            QTest::keyClick(where == QLatin1String("pager") ? static_cast<QWidget*>(scroll) : m_screen, Qt::Key_Right);
        };

        keyTo(first);
        // Frame by frame until the slide has come as far as the row asks.
        QElapsedTimer clock;
        clock.start();
        while (scroll->contentOffset().x() < w * share && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QVERIFY2(scroll->contentOffset().x() > 0 && scroll->contentOffset().x() < w,
            "the first slide was not under way when the second came");
        if (second == QLatin1String("relayout"))
            pager->animateLayoutWithCurrentScreenState(m_screen->getCurrentScreenState());
        else
            keyTo(second);

        QTRY_COMPARE(scroll->contentOffset(), QPointF(expected * w, 0));
        QTRY_COMPARE(pager->pageIndex(), expected);
        QCOMPARE(m_screen->currentPageIndex(), expected);
        VEXOPictureImageView* page = pager->pageView(expected);
        QVERIFY(page && page->isVisible());
        QCOMPARE(page->geometry().topLeft(), QPoint(int(expected * w), 0));
        QTRY_VERIFY(page->hasImage());
    }

    // A downloaded chapter reads with the site stopped: its pages as stored
    // and its comments from the files. Runs last.
    void readsADownloadedChapterOffline()
    {
        const devsite::ComicRef comic = comicOfKind(0);
        const devsite::ChapterRef ref = *m_site->chapter(comic.chapters[0].chapterId);
        VEXOComicInfoDTO record;
        record.setComicId(comic.comicId);
        record.setName(comic.name);
        VEXOChapterInfoDTO chapter;
        chapter.setComicId(comic.comicId);
        chapter.setChapterId(ref.chapterId);
        chapter.setName(ref.name);
        record.setChapterList({ chapter });
        QList<VEXOPageInfoDTO> pages;
        const VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
        QList<QByteArray> served;
        QVERIFY(QDir().mkpath(VEXOPersistenceManager::chapterDirWithComicId(comic.comicId, ref.chapterId)));
        for (const devsite::PageRef& p : ref.pages) {
            VEXOPageInfoDTO page;
            page.setPageId(p.pageId);
            page.setIndex(p.index);
            pages << page;
            served << m_site->pageImage(p.pageId);
            QSaveFile out(VEXOPersistenceManager::pageFileWithComicId(comic.comicId, ref.chapterId, p.pageId));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(VEXOPageScrambler::encryptData(served.last(), status.encryptHighId(), status.encryptLowId()));
            QVERIFY(out.commit());
        }
        QVERIFY(VEXOPersistenceManager::saveComicInfo(record,
            VEXOPersistenceManager::comicInfoFileWithComicId(comic.comicId)));
        QVERIFY(VEXOPersistenceManager::saveChapterInfo(pages,
            VEXOPersistenceManager::chapterInfoFileWithComicId(comic.comicId, ref.chapterId)));
        VEXODownloadChapterInfoDTO row;
        row.setComicId(comic.comicId);
        row.setChapterId(ref.chapterId);
        row.setIsFinishDownload(true);
        VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
        QVERIFY(db.addDownlaodChapter(row));
        // A new row starts unfinished; the download marks it finished.
        QVERIFY(db.updateDownloadChapter(row));

        m_site->stop();
        open(comic.comicId, ref.chapterId, QStringLiteral("kFirstPage"));
        QVERIFY(m_screen->readComicManager());
        QVERIFY(!m_screen->readComicManager()->isOnlineComic());
        QTRY_VERIFY(m_screen->comicViewManager()->pageView(0)->hasImage());
        QCOMPARE(m_screen->comicViewManager()->pageView(0)->image(), QImage::fromData(served[0]));
        QTRY_VERIFY(m_screen->comicViewManager()->pageView(1)->hasImage());
        QCOMPARE(m_screen->comicViewManager()->pageView(1)->image(), QImage::fromData(served[1]));
    }
};

QTEST_MAIN(TestReadScreen)
#include "tst_readscreen.moc"
