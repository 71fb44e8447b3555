// What lies over the reading screen, met as a person meets it in the app's
// window, against the stand-in site over real HTTP: the page keys come back
// to the pages whenever a panel, an input, an alert or the user panel over
// them closes (and stay with an input while it is open, and out of the
// pages while a panel is open); a sign-in made
// after the comment button's sign-in panel was closed is announced to the
// app; the chapter list can be used and closed while its own comic record
// is slow.

#include "ReaderFixture.h"
#include "account/VEXOFoxMenoyTopUpViewController.h"
#include "account/VEXOUserRootView.h"
#include "account/VEXOUserViewController.h"
#include "common/VEXOChapterAccessRule.h"
#include "common/VEXOChapterAlerts.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOUserTopUser.h"
#include "platform/AlertView.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/TableView.h"
#include "platform/ViewTag.h"
#include "reader/TucaoView.h"
#include "reader/VEXOAdjustLuminanceView.h"
#include "reader/VEXOBookmarkManager.h"
#include "reader/VEXOChapterManager.h"
#include "reader/VEXOChapterPanelCell.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOHelpView.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOReadTucaoEditing.h"
#include "reader/VEXOReaderPanels.h"
#include "reader/VEXOTuCaoEditManager.h"
#include "reader/VEXOTuCaoInputView.h"
#include "reader/VEXOTuCaoMenuView.h"
#include "reader/VEXOTucaoEditMenuView.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOUserConfig.h"
#include "support/TestWaits.h"
#include "support/Person.h"
#include "support/PostCounter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTest>

#include <memory>

using testsupport::alertWithTag;
using testsupport::PostCounter;

class TestReaderOverlays : public QObject {
    Q_OBJECT

    testsupport::ReaderFixture m_fx;
    // The app's window: the screens behind the reader have a text field of
    // their own (as the search screen has), which the window's focus chain
    // may reach when whatever had the keys goes away.
    std::unique_ptr<QWidget> m_window;
    QPointer<QLineEdit> m_behind;

    VEXOReadTucaoEditing* editing() const { return m_fx.screen()->findChild<VEXOReadTucaoEditing*>(); }

    // The reader as the app makes it, with its panels, on the page asked for.
    bool open(const QString& comicId, const QString& chapterId, const QString& pageId = QStringLiteral("kFirstPage"))
    {
        VEXOReaderPanels::installPanelOpeners(m_fx.open(comicId, chapterId, pageId, m_window.get()));
        return m_fx.waitForReader(true);
    }

    // The page on screen once the pages lie still on it.
    int settledPage()
    {
        VEXOComicViewManager* pager = m_fx.screen()->comicViewManager();
        platform::ScrollView* scroll = pager->scrollView();
        if (!QTest::qWaitFor([&] { return !scroll->isTracking() && !scroll->isAnimating(); }, testsupport::waitMs(5000)))
            return -1;
        const qreal w = scroll->width();
        const int page = int(std::lround(scroll->contentOffset().x() / w));
        return m_fx.screen()->currentPageIndex() == page ? page : -1;
    }

    int pageCount() const { return int(m_fx.screen()->readComicManager()->pageList().size()); }

    VEXOChapterManager* openChapterList()
    {
        if (!m_fx.showMenu() || !person::tap(m_fx.screen()->menuView()->chapterButton()))
            return nullptr;
        auto* panel = m_fx.screen()->findChild<VEXOChapterManager*>();
        if (!panel || !QTest::qWaitFor([&] { return panel->chaperView()->x() < m_fx.screen()->width() - 300; }, testsupport::waitMs(5000)))
            return nullptr;
        return panel;
    }

    QWidget* chapterRow(VEXOChapterManager* panel, const QString& chapterId)
    {
        for (int row = 0; row < panel->chapterList().size(); ++row) {
            if (panel->chapterList().at(row).chapterId() != chapterId)
                continue;
            platform::TableView* table = panel->chapterListTableView();
            table->scrollToRowAtIndexPath(platform::IndexPath(0, row), platform::TableView::ScrollPosition::Middle,
                false);
            auto* cell = qobject_cast<VEXOChapterPanelCell*>(table->cellForRowAtIndexPath(platform::IndexPath(0, row)));
            return cell ? cell->contentView() : nullptr;
        }
        return nullptr;
    }

    // Signed in as the demo reader, the comic's first chapter open and the
    // comment input opened by the write button, with `text` typed in its
    // field; null (and the test failed) where a step does not happen.
    QPointer<VEXOTuCaoInputView> typeNewComment(const devsite::ComicRef& comic, const QString& text)
    {
        m_fx.signIn(QStringLiteral("reader"));
        if (!open(comic.comicId, comic.chapters[0].chapterId) || !m_fx.tapWriteButton())
            return nullptr;
        QPointer<VEXOTuCaoInputView> input = editing()->inputView();
        if (!input || !person::tap(input->textField()))
            return nullptr;
        person::type(input, text);
        return input;
    }

    // A comic of new chapters in which a chapter a reader without
    // membership may read is followed by a sealed one; that readable
    // chapter's position.
    std::pair<devsite::ComicRef, int> sealedNext() const
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const QString& id : m_fx.site().comicIdsOfKind(3)) {
            const devsite::ComicRef comic = *m_fx.site().comic(id);
            for (int i = 0; i + 1 < comic.chapters.size(); ++i) {
                const auto sealed = [&](const devsite::ChapterRef& c) {
                    return c.isView == 0
                        && VEXOChapterAccessRule::isSealed(std::max(c.releaseTime, c.passTime.value_or(0)), now);
                };
                if (!sealed(comic.chapters[i]) && sealed(comic.chapters[i + 1]))
                    return { comic, i };
            }
        }
        return { {}, -1 };
    }

    // A comic whose first chapter is free and one of whose paid chapters
    // the demo reader has bought (a guest must sign in for it); that
    // chapter's id.
    std::pair<devsite::ComicRef, QString> boughtByTheReader() const
    {
        const QString reader = m_fx.site().account(QStringLiteral("reader")).userId;
        for (int kind : { 1, 2 }) {
            for (const QString& id : m_fx.site().comicIdsOfKind(kind)) {
                const devsite::ComicRef comic = *m_fx.site().comic(id);
                if (comic.chapters.size() < 2 || comic.chapters.first().type == 2)
                    continue;
                for (const devsite::ChapterRef& c : comic.chapters) {
                    if (c.type == 2 && c.price > 0 && c.isView == 0 && m_fx.site().hasBought(reader, c.chapterId))
                        return { comic, c.chapterId };
                }
            }
        }
        return { {}, QString() };
    }

    VEXOUserViewController* loginScreen(VEXOUserRootView* panel) const
    {
        return panel ? qobject_cast<VEXOUserViewController*>(panel->nav()->topViewController()) : nullptr;
    }

    void signInOn(VEXOUserRootView* panel)
    {
        QTRY_VERIFY(loginScreen(panel) && loginScreen(panel)->isVisible());
        VEXOUserViewController* login = loginScreen(panel);
        QTRY_VERIFY(person::whyNotReachable(login->nameField()).isEmpty());
        PERSON_TAP(login->nameField());
        person::type(login, QStringLiteral("reader"));
        PERSON_TAP(login->passwordField());
        person::type(login, QStringLiteral("reader123"));
        PERSON_TAP(login->loginButton());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fx.start(), qPrintable(m_fx.site().errorString()));
        // The user panel as the app makes it.
        VEXOScreenMakers::setUserRootViewMaker([](const QRect& frame) -> QWidget* { return new VEXOUserRootView(frame); });
        m_window = std::make_unique<QWidget>();
        m_window->setGeometry(0, 0, 1024, 1024);
        m_behind = new QLineEdit(m_window.get());
        m_behind->setGeometry(20, 20, 200, 30);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void init()
    {
        m_fx.signOut();
        m_fx.user().setUserViewJumpIsTopupType(0);
        VEXOApplicationShell::shared().setIsTucao(false);
        VEXOUserConfig::shareUserConfigInstance().setIsDisplayTuCao(true);
        m_fx.clearSite();
    }

    void cleanup()
    {
        m_fx.clearSite();
        m_fx.closeReader();
    }

    // Whatever closed over the pages, the page keys turn the pages at once,
    // without a tap on the page first.
    void keysComeBackWhenAnOverlayCloses_data()
    {
        QTest::addColumn<QString>("closer");
        QTest::newRow("a chapter chosen in the chapter list") << "chapter list";
        QTest::newRow("the comment input cancelled") << "input cancelled";
        QTest::newRow("a new comment published") << "published";
        QTest::newRow("an own comment deleted") << "deleted";
        QTest::newRow("the sealed-chapter alert cancelled") << "sealed alert";
        QTest::newRow("the user panel closed") << "user panel";
    }
    void keysComeBackWhenAnOverlayCloses()
    {
        QFETCH(QString, closer);
        const devsite::ComicRef free = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
        if (closer == QLatin1String("chapter list")) {
            QVERIFY(open(free.comicId, free.chapters[0].chapterId));
            VEXOChapterManager* panel = openChapterList();
            QVERIFY(panel);
            QWidget* row = chapterRow(panel, free.chapters[1].chapterId);
            QVERIFY(row);
            PERSON_TAP(row);
            QTRY_COMPARE(m_fx.screen()->chapterId(), free.chapters[1].chapterId);
            QTRY_VERIFY(!m_fx.screen()->findChild<VEXOChapterManager*>());
            QVERIFY(m_fx.waitForReader());
        } else if (closer == QLatin1String("input cancelled")) {
            QPointer<VEXOTuCaoInputView> input = typeNewComment(free, QStringLiteral("前方"));
            QVERIFY(input);
            PERSON_TAP(input->cancelButton());
            QTRY_VERIFY(!input);
        } else if (closer == QLatin1String("published")) {
            QPointer<VEXOTuCaoInputView> input = typeNewComment(free, QStringLiteral("前方高能"));
            QVERIFY(input);
            PERSON_TAP(input->confirmButton());
            PERSON_TAP_AT(input.data(), QPoint(120, 300));
            VEXOTucaoEditMenuView* fan = m_fx.openEditFan();
            QVERIFY(fan);
            PERSON_TAP(fan->item(0));
            QTRY_VERIFY(!editing()->tucaoEditManager());
        } else if (closer == QLatin1String("deleted")) {
            m_fx.signIn(QStringLiteral("reader"));
            const QString id = m_fx.addCommentOnSite(
                m_fx.site().chapter(free.chapters[0].chapterId)->pages.first().pageId, { 40, 80, 90, 30 });
            QVERIFY(!id.isEmpty());
            QVERIFY(open(free.comicId, free.chapters[0].chapterId));
            TucaoView* bubble = m_fx.bubbleOf(id);
            QVERIFY(bubble);
            VEXOTucaoEditMenuView* fan = m_fx.editBubble(bubble);
            QVERIFY(fan);
            PERSON_TAP(fan->item(1));
            QTRY_VERIFY(!editing()->tucaoEditManager());
        } else if (closer == QLatin1String("sealed alert")) {
            m_fx.signIn(QStringLiteral("reader"));
            const auto [comic, readable] = sealedNext();
            QVERIFY(readable >= 0);
            QVERIFY(open(comic.comicId, comic.chapters[readable].chapterId, QStringLiteral("kLastPage")));
            person::key(m_fx.screen(), Qt::Key_Right);
            QTRY_VERIFY(alertWithTag(VEXOChapterAlertTagVipOffer));
            PERSON_TAP(alertWithTag(VEXOChapterAlertTagVipOffer)->button(0));
            QTRY_VERIFY(!alertWithTag(VEXOChapterAlertTagVipOffer));
            QCOMPARE(m_fx.screen()->chapterId(), comic.chapters[readable].chapterId);
            const int last = pageCount() - 1;
            QCOMPARE(settledPage(), last);
            person::key(m_fx.screen(), Qt::Key_Left);
            QCOMPARE(settledPage(), last - 1);
            return;
        } else {
            QVERIFY(open(free.comicId, free.chapters[0].chapterId));
            QVERIFY(m_fx.tapWriteButton());
            auto* panel = qobject_cast<VEXOUserRootView*>(m_fx.screen()->userRootView());
            QVERIFY(panel);
            auto* topUp = qobject_cast<VEXOFoxMenoyTopUpViewController*>(panel->nav()->topViewController());
            QVERIFY(topUp);
            QTRY_VERIFY(person::whyNotReachable(topUp->jineTextField()).isEmpty());
            PERSON_TAP(topUp->jineTextField());
            person::type(topUp, QStringLiteral("5"));
            PERSON_TAP(topUp->topUser()->backButton());
            QTRY_VERIFY(!m_fx.screen()->userRootView());
        }
        QCOMPARE(settledPage(), 0);
        person::key(m_fx.screen(), Qt::Key_Right);
        QCOMPARE(settledPage(), 1);
        person::key(m_fx.screen(), Qt::Key_End);
        QCOMPARE(settledPage(), pageCount() - 1);
        person::key(m_fx.screen(), Qt::Key_Home);
        QCOMPARE(settledPage(), 0);
        QVERIFY(m_behind->text().isEmpty());
    }

    // A guest's comment button opens the sign-in panel. Closed without a
    // sign-in it leaves nothing behind: a later sign-in, asked for by a paid
    // chapter of the chapter list, is announced and opens the chapter. A
    // sign-in on the comment button's own panel is announced as well.
    void signInsAfterTheCommentButton_data()
    {
        QTest::addColumn<bool>("signInThere");
        QTest::newRow("closed, then a chapter's sign-in") << false;
        QTest::newRow("signed in on the comment button's panel") << true;
    }
    void signInsAfterTheCommentButton()
    {
        QFETCH(bool, signInThere);
        const auto [comic, bought] = boughtByTheReader();
        QVERIFY(!bought.isEmpty());
        QVERIFY(open(comic.comicId, comic.chapters[0].chapterId));
        PostCounter posts(QStringLiteral("UserViewPostInfo"));
        QVERIFY(m_fx.tapWriteButton());
        auto* panel = qobject_cast<VEXOUserRootView*>(m_fx.screen()->userRootView());
        QVERIFY(panel);
        auto* topUp = qobject_cast<VEXOFoxMenoyTopUpViewController*>(panel->nav()->topViewController());
        QVERIFY(topUp);
        QTRY_VERIFY(person::whyNotReachable(topUp->topUser()->backButton()).isEmpty());
        if (signInThere) {
            PERSON_TAP(topUp->alixBtn());
            signInOn(panel);
            if (QTest::currentTestFailed())
                return;
            QTRY_VERIFY(m_fx.user().isLogin());
            QTRY_VERIFY(!m_fx.screen()->userRootView());
            QTRY_COMPARE(posts.count, 1);
            QCOMPARE(m_fx.screen()->chapterId(), comic.chapters[0].chapterId);
            return;
        }
        QVERIFY(VEXOApplicationShell::shared().isTucao());
        PERSON_TAP(topUp->topUser()->backButton());
        QTRY_VERIFY(!m_fx.screen()->userRootView());
        // The comment button's mark went with its panel.
        QVERIFY(!VEXOApplicationShell::shared().isTucao());

        QPointer<VEXOChapterManager> list = openChapterList();
        QVERIFY(list);
        QTRY_VERIFY(!list->isLoading());
        QWidget* row = chapterRow(list, bought);
        QVERIFY(row);
        PERSON_TAP(row);
        QTRY_VERIFY(m_fx.screen()->userRootView());
        auto* signIn = qobject_cast<VEXOUserRootView*>(m_fx.screen()->userRootView());
        signInOn(signIn);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(m_fx.user().isLogin());
        QTRY_COMPARE(posts.count, 1);
        QTRY_VERIFY(!list);
        QTRY_COMPARE(m_fx.screen()->chapterId(), bought);
        QVERIFY(m_fx.waitForReader());
        QVERIFY(!m_fx.screen()->userRootView());
    }

    // With the panel's comic answer slow, the list is usable at once: its
    // loading sign takes no touches, a chapter already listed opens, the dim
    // layer closes the panel, and the rest of the reader takes taps.
    void chapterListWhileItsRecordIsSlow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("portrait");
        QTest::newRow("a listed chapter chosen, landscape") << "choose" << false;
        QTest::newRow("a listed chapter chosen, portrait") << "choose" << true;
        QTest::newRow("the dim layer tapped") << "close" << false;
    }
    void chapterListWhileItsRecordIsSlow()
    {
        QFETCH(QString, action);
        QFETCH(bool, portrait);
        m_fx.turn(portrait);
        const auto turnBack = qScopeGuard([this] { m_fx.turn(false); });
        const devsite::ComicRef free = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
        QVERIFY(open(free.comicId, free.chapters[0].chapterId));
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 60000;
        slow.count = 1;
        m_fx.site().clearRequestLog();
        m_fx.site().setFault(QStringLiteral("ios/pad/comic_127.php"), slow);
        QPointer<VEXOChapterManager> panel = openChapterList();
        QVERIFY(panel);
        QVERIFY(panel->isLoading());
        QVERIFY(panel->loadingLabel()->isVisible());
        QCOMPARE(panel->loadingLabel()->text(), QStringLiteral("加载中..."));
        QCOMPARE(panel->chapterList().size(), free.chapters.size());
        if (action == QLatin1String("choose")) {
            QWidget* row = chapterRow(panel, free.chapters[1].chapterId);
            QVERIFY(row);
            PERSON_TAP(row);
            QTRY_VERIFY(!panel);
            QTRY_COMPARE(m_fx.screen()->chapterId(), free.chapters[1].chapterId);
            QVERIFY(m_fx.waitForReader());
        } else {
            PERSON_TAP_AT(panel->mengbanBtn(), QPoint(20, 20));
            QTRY_VERIFY(!panel);
            QVERIFY(m_fx.readerReady());
            QVERIFY(m_fx.showMenu());
        }
        QCOMPARE(m_fx.requestCount(QStringLiteral("ios/pad/comic_127.php")), action == QLatin1String("choose") ? 2 : 1);
    }

    // While the help, the brightness panel, the bookmark list or the chapter
    // list lies over the pages, the page keys neither turn nor scroll the
    // page under it, in either orientation; once a person closes the panel
    // they turn and scroll the pages again.
    void keysStayOutOfThePagesUnderAPanel_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("portrait");
        for (const char* panel : { "help", "brightness", "bookmarks", "chapters" }) {
            QTest::addRow("%s, landscape", panel) << QString::fromLatin1(panel) << false;
            QTest::addRow("%s, portrait", panel) << QString::fromLatin1(panel) << true;
        }
    }
    void keysStayOutOfThePagesUnderAPanel()
    {
        QFETCH(QString, panel);
        QFETCH(bool, portrait);
        m_fx.turn(portrait);
        const auto turnBack = qScopeGuard([] { testsupport::ReaderFixture::turn(false); });
        const devsite::ComicRef free = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
        QVERIFY(open(free.comicId, free.chapters[0].chapterId));
        QCOMPARE(m_fx.screen()->size(), portrait ? QSize(768, 1024) : QSize(1024, 768));
        // A page taller than the screen, so that Down has something to
        // scroll: the page at the most zoom.
        const QPoint middle(m_fx.screen()->width() / 2, m_fx.screen()->height() / 2);
        QVERIFY(person::doubleTapAt(m_fx.shownPage(), m_fx.shownPage()->mapFrom(m_fx.screen(), middle)));
        QTRY_VERIFY(m_fx.shownPage()->contentSize().height() > m_fx.shownPage()->height() + 100);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(m_fx.showMenu());
        VEXOMenuView* bars = m_fx.screen()->menuView();

        // What a person taps to close the panel, and where.
        QPointer<QWidget> closer;
        QPoint closeAt;
        if (panel == QLatin1String("help")) {
            PERSON_TAP(bars->helpButton());
            QWidget* help = platform::viewWithTag(m_fx.screen(), VEXOHelpView::kTag);
            QVERIFY(help && help->isVisible());
            closer = platform::viewWithTag(help, 2503);
        } else if (panel == QLatin1String("brightness")) {
            PERSON_TAP(bars->luminanceButton());
            auto* brightness = m_fx.screen()->findChild<VEXOAdjustLuminanceView*>();
            QVERIFY(brightness);
            closer = brightness->maskButton();
            closeAt = QPoint(20, 120);
        } else if (panel == QLatin1String("bookmarks")) {
            PERSON_TAP(bars->myBookmarkButton());
            auto* list = m_fx.screen()->findChild<VEXOBookmarkManager*>();
            QVERIFY(list);
            QTRY_VERIFY(list->mybookmarkView()->x() < m_fx.screen()->width() - 300);
            closer = list->mengbanBtn();
            closeAt = QPoint(20, 120);
        } else {
            VEXOChapterManager* list = openChapterList();
            QVERIFY(list);
            closer = list->mengbanBtn();
            closeAt = QPoint(20, 120);
        }
        QVERIFY(closer);

        VEXOPictureImageView* page = m_fx.shownPage();
        const QPointF offset = page->contentOffset();
        for (Qt::Key key : { Qt::Key_Right, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Down })
            person::key(m_fx.screen(), key);
        QCOMPARE(settledPage(), 0);
        QCOMPARE(m_fx.shownPage(), page);
        QCOMPARE(page->contentOffset(), offset);

        if (closeAt.isNull())
            PERSON_TAP(closer.data());
        else
            PERSON_TAP_AT(closer.data(), closeAt);
        QTRY_VERIFY(!closer || !closer->isVisible());
        person::key(m_fx.screen(), Qt::Key_Down);
        QVERIFY(page->contentOffset().y() > offset.y());
        person::key(m_fx.screen(), Qt::Key_Right);
        QCOMPARE(settledPage(), 1);
    }

    // A turn of the device while the help, the brightness panel or the
    // comment input is open lays it out for the new orientation: it covers
    // the whole turned screen (a person's tap on its lower band or right
    // edge meets it, not the pages or the comment menu under it) and its
    // parts stand where the orientation puts them, reachable.
    void overlaysFollowATurn_data()
    {
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<bool>("portrait");
        for (const char* overlay : { "help", "brightness", "input" }) {
            QTest::addRow("%s, landscape to portrait", overlay) << QString::fromLatin1(overlay) << false;
            QTest::addRow("%s, portrait to landscape", overlay) << QString::fromLatin1(overlay) << true;
        }
    }
    void overlaysFollowATurn()
    {
        QFETCH(QString, overlay);
        QFETCH(bool, portrait);
        m_fx.turn(portrait);
        const auto turnBack = qScopeGuard([] { testsupport::ReaderFixture::turn(false); });
        const devsite::ComicRef free = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
        const QSize turned = portrait ? QSize(1024, 768) : QSize(768, 1024);
        // The farthest corner the turned screen has and the first did not:
        // the comment menu's holder lies there after the turn.
        const QPoint corner(turned.width() - 20, turned.height() - 20);

        if (overlay == QLatin1String("input")) {
            QPointer<VEXOTuCaoInputView> input = typeNewComment(free, QStringLiteral("转过来"));
            QVERIFY(input);
            m_fx.turn(!portrait);
            QTRY_COMPARE(m_fx.screen()->size(), turned);
            QCOMPARE(input->geometry(), m_fx.screen()->rect());
            QCOMPARE(input->panel()->x(), (turned.width() - VEXOTuCaoInputView::kPanelWidth) / 2);
            QVERIFY(person::whyNotReachable(input, corner).isEmpty());
            PERSON_TAP(input->confirmButton());
            QVERIFY(input->isLocation() && input->placingHint()->isVisible());
            QCOMPARE(input->placingHint()->geometry().center(), m_fx.screen()->rect().center());
            PERSON_TAP_AT(input.data(), corner - QPoint(300, 100));
            QTRY_VERIFY(!input);
            QVERIFY(editing()->tucaoEditManager());
            QCOMPARE(editing()->tucaoEditManager()->geometry(), m_fx.screen()->rect());
            return;
        }

        QVERIFY(open(free.comicId, free.chapters[0].chapterId));
        QVERIFY(m_fx.showMenu());
        VEXOMenuView* bars = m_fx.screen()->menuView();
        if (overlay == QLatin1String("help")) {
            PERSON_TAP(bars->helpButton());
            QPointer<QWidget> help = platform::viewWithTag(m_fx.screen(), VEXOHelpView::kTag);
            QVERIFY(help && help->isVisible());
            m_fx.turn(!portrait);
            QTRY_COMPARE(m_fx.screen()->size(), turned);
            QCOMPARE(help->geometry(), m_fx.screen()->rect());
            QCOMPARE(person::whyNotReachable(help, corner), QString());
            // Every picture stands where the turned screen has it: the
            // comment hint's arrow at the lower right corner, where the
            // comment menu's holder lies.
            const QList<QRect> frames = portrait
                ? QList<QRect> { { 316, 50, 391, 131 }, { 50, 231, 230, 155 }, { 793, 231, 230, 155 },
                      { 350, 231, 373, 155 }, { 744, 581, 280, 187 } }
                : QList<QRect> { { 188, 100, 391, 131 }, { 50, 331, 230, 155 }, { 488, 331, 230, 155 },
                      { 197, 536, 373, 155 }, { 488, 837, 280, 187 } };
            for (int tag = 2500; tag <= 2504; ++tag) {
                QWidget* part = platform::viewWithTag(help, tag);
                QVERIFY(part && part->isVisible());
                QCOMPARE(part->geometry(), frames.at(tag - 2500));
            }
            PERSON_TAP(platform::viewWithTag(help, 2503));
            QTRY_VERIFY(!help);
        } else {
            PERSON_TAP(bars->luminanceButton());
            QPointer<VEXOAdjustLuminanceView> brightness = m_fx.screen()->findChild<VEXOAdjustLuminanceView*>();
            QVERIFY(brightness);
            m_fx.turn(!portrait);
            QTRY_COMPARE(m_fx.screen()->size(), turned);
            QCOMPARE(brightness->maskButton()->geometry(), m_fx.screen()->rect());
            QCOMPARE(brightness->panel()->geometry(),
                portrait ? QRect(256, 634, 351, 69) : QRect(128, 895, 351, 69));
            QVERIFY(person::whyNotReachable(brightness->slider()).isEmpty());
            PERSON_TAP_AT(brightness->maskButton(), corner);
            QTRY_VERIFY(!brightness);
        }
        // Nothing of the overlay is left over the pages.
        QVERIFY(m_fx.tapPage());
        QTRY_VERIFY(!m_fx.screen()->isMenuHidden());
    }

    // While the comment input is open its field keeps the keys: the arrows
    // move in the text, the pages stay.
    void keysStayWithAnOpenInput()
    {
        const devsite::ComicRef free = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
        QPointer<VEXOTuCaoInputView> input = typeNewComment(free, QStringLiteral("前方"));
        QVERIFY(input);
        person::key(m_fx.screen(), Qt::Key_Left);
        person::key(m_fx.screen(), Qt::Key_End);
        person::type(input, QStringLiteral("高能"));
        QCOMPARE(input->textField()->text(), QStringLiteral("前方高能"));
        person::key(m_fx.screen(), Qt::Key_Home);
        person::type(input, QStringLiteral("!"));
        QCOMPARE(input->textField()->text(), QStringLiteral("!前方高能"));
        QCOMPARE(m_fx.screen()->currentPageIndex(), 0);
        QCOMPARE(settledPage(), 0);
    }
};

QTEST_MAIN(TestReaderOverlays)
#include "tst_readeroverlays.moc"
