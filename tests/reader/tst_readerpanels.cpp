// The reader's chapter list and bookmark list against the stand-in site over
// real HTTP: opened from the reader's menu, the chapter order, the access
// rule and a purchase from the list, sign-in and the list's own user panel,
// bookmark order, swipe delete and jump, and the reader closing under an
// open list.

#include "ReaderFixture.h"
#include "common/VEXOChapterAccessRule.h"
#include "common/VEXOChapterAlerts.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "model/Bookmark.h"
#include "platform/AlertView.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewTag.h"
#include "reader/VEXOBookmarkManager.h"
#include "reader/VEXOBookmarkPanelCell.h"
#include "reader/VEXOChapterManager.h"
#include "reader/VEXOChapterPanelCell.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOReaderPanels.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/Person.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

#include <limits>
#include <memory>

namespace {

// The busy indicator as the lists show and close it.
class RecordingShell : public VEXOApplicationShell {
public:
    // Every text passed to showOrvoProgressHUD, in call order; tests read it to learn which busy
    // texts appeared and in what sequence, and init clears it before each test.
    QStringList shown;
    // True from a showOrvoProgressHUD call until the next closeOrvoProgressHUD; tests expect false
    // once a purchase finishes or the reader is deleted, proving the indicator was closed.
    bool busy = false;
    // Holds whatever setIsWeiboLogin last stored; the guest test reads it to see that tapping a
    // locked chapter set it.
    bool weiboLogin = false;
    QStringList weibo;
    void showOrvoProgressHUD(const QString& text) override
    {
        shown.append(text);
        busy = true;
    }
    void closeOrvoProgressHUD() override { busy = false; }
    // Does nothing and leaves busy untouched, so only showOrvoProgressHUD changes what the shell
    // records.
    void openOrvoProgressHUDView(const QString&, int) override { }
    bool isTucao() const override { return false; }
    void setIsTucao(bool) override { }
    bool isWeiboLogin() const override { return weiboLogin; }
    void setIsWeiboLogin(bool on) override { weiboLogin = on; }
    // Returns a reference to the member, so edits made by callers stay in weibo between calls.
    QStringList& weiboLoginArr() override { return weibo; }
    int comicShareType() const override { return 0; }
    void setComicShareType(int) override { }
};

using testsupport::alertWithTag;
using testsupport::RecordingUserPanel;

// Matches by pixmap cache key against the library's picture of that name; a null pixmap fails at
// once, so an unset picture never counts as a match.
bool showsPicture(const QPixmap& shown, const QString& name)
{
    return !shown.isNull() && shown.cacheKey() == platform::ImageLibrary::pixmap(name).cacheKey();
}

} // namespace

// Qt Test object whose private slots run in declaration order, with init before and cleanup after
// each one; m_fx and m_shell are shared by every test, which is why init resets both.
class TestReaderPanels : public QObject {
    Q_OBJECT

    testsupport::ReaderFixture m_fx;
    // Installed as the shared shell in initTestCase and unset in cleanupTestCase; init clears its
    // recordings.
    RecordingShell m_shell;

    // Shortcut to the store where the tests add, read and delete Bookmark rows.
    VEXODatabaseManager& db() { return VEXOPersistenceManager::getPersistenceManager().databaseManager(); }

    // A comic of paid chapters whose first chapter is free and which has
    // paid chapters with a price that the user has not bought.
    devsite::ComicRef paidComic(const QString& userId = QString()) const
    {
        // Scans kinds 1 then 2 and returns the first comic that has at least 4 chapters, whose
        // first chapter's type is not 2, and that has at least 2 chapters passing the lock test
        // (type 2, price above 0, isView 0, not bought by userId). Example: 5 chapters where
        // chapters 3 and 4 pass gives locked = 2, so that comic is returned.
        for (int kind : { 1, 2 }) {
            for (const QString& id : m_fx.site().comicIdsOfKind(kind)) {
                const devsite::ComicRef comic = *m_fx.site().comic(id);
                if (comic.chapters.size() < 4 || comic.chapters.first().type == 2)
                    continue;
                int locked = 0;
                for (const devsite::ChapterRef& c : comic.chapters)
                    locked += c.type == 2 && c.price > 0 && c.isView == 0 && !m_fx.site().hasBought(userId, c.chapterId);
                // Two are needed because purchaseFromTheList buys one and then needs a second
                // still locked.
                if (locked >= 2)
                    return comic;
            }
        }
        // No match yields a default ComicRef whose comicId is empty, which the callers that check
        // for it QVERIFY against.
        return {};
    }
    // First chapter in comic order passing the same lock test as paidComic; because hasBought is
    // asked on each call, the call after a purchase skips the bought chapter and returns the next
    // one.
    devsite::ChapterRef lockedChapter(const devsite::ComicRef& comic, const QString& userId = QString()) const
    {
        for (const devsite::ChapterRef& c : comic.chapters) {
            if (c.type == 2 && c.price > 0 && c.isView == 0 && !m_fx.site().hasBought(userId, c.chapterId))
                return c;
        }
        // Default ChapterRef with an empty chapterId when no chapter passes.
        return {};
    }

    // The reader as the app makes it, on a chapter's first page, with its
    // menu bars shown.
    bool open(const QString& comicId, const QString& chapterId)
    {
        // Panel openers are installed on what m_fx.open returns before any wait; the helper is
        // true only if the reader appears and its menu then shows.
        VEXOReaderPanels::installPanelOpeners(m_fx.open(comicId, chapterId));
        return m_fx.waitForReader() && m_fx.showMenu();
    }

    // Opens the chapter list from the menu; it has its own comic answer.
    VEXOChapterManager* openChapterList()
    {
        // A failed tap returns nullptr at once, so callers' QVERIFY on the result fails.
        if (!person::tap(m_fx.screen()->menuView()->chapterButton()))
            return nullptr;
        // Looked up as a child of the reader screen, so the panel must be created under it by the
        // tap.
        auto* panel = m_fx.screen()->findChild<VEXOChapterManager*>();
        // Waits up to 10 seconds for the list's own request to finish; a timeout also returns
        // nullptr, so no test reads a list still loading.
        if (!panel || !QTest::qWaitFor([panel] { return !panel->isLoading(); }, 10000))
            return nullptr;
        return panel;
    }

    // Scrolls the row to the middle without animation before asking for its cell, so the cell is
    // on screen; qobject_cast gives null if the cell is of another type.
    VEXOChapterPanelCell* chapterCell(VEXOChapterManager* panel, int row)
    {
        platform::TableView* table = panel->chapterListTableView();
        table->scrollToRowAtIndexPath(platform::IndexPath(0, row), platform::TableView::ScrollPosition::Middle,
            false);
        return qobject_cast<VEXOChapterPanelCell*>(table->cellForRowAtIndexPath(platform::IndexPath(0, row)));
    }

    // Linear search by chapterId over the list in its current order, so the row changes after the
    // order button is tapped; -1 when absent.
    int rowOf(VEXOChapterManager* panel, const QString& chapterId)
    {
        for (int i = 0; i < panel->chapterList().size(); ++i) {
            if (panel->chapterList().at(i).chapterId() == chapterId)
                return i;
        }
        return -1;
    }

    void tapChapter(VEXOChapterManager* panel, const QString& chapterId)
    {
        // QVERIFY inside this helper returns only from tapChapter, not from the calling test.
        const int row = rowOf(panel, chapterId);
        QVERIFY(row >= 0);
        PERSON_TAP(chapterCell(panel, row)->contentView());
    }

    // A stored bookmark of a comic's chapter page, added `ago` seconds ago.
    void addBookmark(const devsite::ComicRef& comic, const devsite::ChapterRef& chapter, int page, int ago)
    {
        // New Bookmark row filled from the site's comic and chapter; pages.at(page) asserts that
        // the page exists.
        auto* mark = db().managedObjectContext()->insertNewObject<Bookmark>();
        mark->setComicId(comic.comicId);
        mark->setComicName(comic.name);
        mark->setChapterId(chapter.chapterId);
        mark->setChapterName(chapter.name);
        mark->setChapterIndex(chapter.index);
        mark->setPageId(chapter.pages.at(page).pageId);
        // The zero-based page index; the bookmark list shows it plus one, so index 2 appears as
        // page 3.
        mark->setPageIndex(page);
        // The time is now minus ago, so a smaller ago is newer: 100 seconds ago sorts before 300.
        mark->setAddBookmarkTime(QDateTime::currentDateTime().addSecs(-ago));
        QVERIFY(db().save());
    }

    // Page ids in the order getBookmark returns them, compared with the list's rows after swipe
    // deletes.
    QStringList storedBookmarkPages()
    {
        QStringList pages;
        for (const Bookmark* row : db().getBookmark())
            pages << row->pageId();
        return pages;
    }

    // Page ids of the bookmark panel's rows in display order.
    static QStringList listedPages(const VEXOBookmarkManager* panel)
    {
        QStringList pages;
        for (const VEXOBookMarkDTO& r : panel->mybookmarkList())
            pages << r.pageId();
        return pages;
    }

private slots:
    // Starts the fixture and fails with the site's error text if it cannot; recordUserPanels is
    // what later lets user panels be cast to RecordingUserPanel.
    void initTestCase()
    {
        QVERIFY2(m_fx.start(), qPrintable(m_fx.site().errorString()));
        VEXOApplicationShell::setShared(&m_shell);
        m_fx.recordUserPanels();
    }

    // Unsets the shared shell before m_shell is destroyed with the test object.
    void cleanupTestCase() { VEXOApplicationShell::setShared(nullptr); }

    // Each test starts signed out, with setFromAppStore(0), a cleared site, empty shell records
    // and no stored bookmarks.
    void init()
    {
        m_fx.signOut();
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
        m_fx.clearSite();
        m_shell.shown.clear();
        m_shell.busy = false;
        m_shell.weiboLogin = false;
        // Deletes every stored bookmark one row at a time, so tests that add bookmarks know the
        // exact list.
        for (Bookmark* row : db().getBookmark())
            db().deleteBookmark(row);
    }

    // Closes the reader after every test, including one that failed partway.
    void cleanup() { m_fx.closeReader(); }

    // The menu's chapter button slides the list in at the right edge with
    // the comic's chapters from its own comic answer, the chapter being read
    // marked, the paid chapters badged; the dim layer closes it.
    void chapterListOpensFromTheMenu_data()
    {
        // Each row runs the test once, once in portrait and once in landscape.
        QTest::addColumn<bool>("portrait");
        QTest::newRow("portrait") << true;
        QTest::newRow("landscape") << false;
    }
    void chapterListOpensFromTheMenu()
    {
        QFETCH(bool, portrait);
        // Turned before the reader opens, so it starts in that orientation; getCurrentScreenState
        // is then 0 for portrait and 1 for landscape.
        m_fx.turn(portrait);
        const devsite::ComicRef comic = paidComic();
        QVERIFY(!comic.comicId.isEmpty());
        QVERIFY(open(comic.comicId, comic.chapters[0].chapterId));
        QCOMPARE(m_fx.screen()->getCurrentScreenState(), portrait ? 0 : 1);
        // Clearing the log and the busy texts here makes the checks below cover only the list's
        // opening: exactly one comic_127 request and no busy text.
        m_fx.site().clearRequestLog();
        m_shell.shown.clear();
        QPointer<VEXOChapterManager> panel = openChapterList();
        QVERIFY(panel);
        // The list shows its own loading sign, not the app's busy indicator.
        QVERIFY(m_shell.shown.isEmpty());
        QCOMPARE(m_fx.requestCount(QStringLiteral("ios/pad/comic_127.php")), 1);
        // The list's view is a direct child of the reader screen and is found by kPanelTag.
        QCOMPARE(panel->chaperView()->parentWidget(), m_fx.screen());
        QCOMPARE(platform::viewWithTag(m_fx.screen(), VEXOChapterManager::kPanelTag), panel->chaperView());
        // QTRY because the view slides in. Portrait on 768 by 1024 puts it on the right half at x
        // 384; in landscape it starts at 562 with width 462, and 562 + 462 = 1024 reaches the
        // screen's right edge.
        QTRY_COMPARE(panel->chaperView()->geometry(),
            portrait ? QRect(384, 0, 384, 1024) : QRect(562, 0, 462, 768));
        // The dim layer covers the whole screen behind the list.
        QCOMPARE(panel->mengbanView()->geometry(), m_fx.screen()->rect());
        // The table starts 50 below the top, filling the rest of the height: 1024 - 50 = 974 and
        // 768 - 50 = 718.
        QCOMPARE(panel->chapterListTableView()->geometry(),
            portrait ? QRect(0, 50, 384, 974) : QRect(0, 50, 512, 718));

        QCOMPARE(panel->chapterList().size(), comic.chapters.size());
        QCOMPARE(panel->displayChapterCount()->text(), QStringLiteral("当前共有%1章").arg(comic.chapters.size()));
        for (int i = 0; i < comic.chapters.size(); ++i) {
            QCOMPARE(panel->chapterList().at(i).chapterId(), comic.chapters[i].chapterId);
            // Each row's index equals its position, so the list arrives in chapter order.
            QCOMPARE(panel->chapterList().at(i).index(), i);
        }
        // Row 0 is the chapter being read, marked current and without a badge, because paidComic
        // picks a first chapter whose type is not 2.
        VEXOChapterPanelCell* current = chapterCell(panel, 0);
        QVERIFY(current->isCurrent());
        QCOMPARE(current->titleLabel()->text(), comic.chapters[0].name);
        QCOMPARE(current->pageCountLabel()->text(), QStringLiteral("(%1P)").arg(comic.chapters[0].pageCount));
        QVERIFY(!current->badge()->isVisible());
        const devsite::ChapterRef locked = lockedChapter(comic);
        // The first chapter passing the lock test for a guest is badged with buyread.png and is
        // not current.
        VEXOChapterPanelCell* paid = chapterCell(panel, rowOf(panel, locked.chapterId));
        QVERIFY(!paid->isCurrent());
        QVERIFY(paid->badge()->isVisible());
        QVERIFY(showsPicture(paid->badge()->image(), QStringLiteral("buyread.png")));

        // A point 20 from the top-left falls on the dim layer left of the list in both
        // orientations (the list starts at 384 or 562); the panel is then deleted, the tag lookup
        // fails and the page shows again.
        PERSON_TAP_AT(panel->mengbanBtn(), QPoint(20, 20));
        QTRY_VERIFY(!panel);
        QVERIFY(!platform::viewWithTag(m_fx.screen(), VEXOChapterManager::kPanelTag));
        QVERIFY(m_fx.pageShown());
    }

    // Page counts of the panel's comic answer that are huge or negative: 0
    // for a negative count, a huge one as it is (the row has room for every
    // count the record holds), whole on one line inside the panel.
    void serverPageCounts_data()
    {
        // The page count shown in a row: int max is shown digit for digit, while -7 is shown as 0
        // in both orientations.
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("portrait, huge") << true << std::numeric_limits<int>::max() << "(2147483647P)";
        QTest::newRow("portrait, negative") << true << -7 << "(0P)";
        QTest::newRow("landscape, negative") << false << -7 << "(0P)";
    }
    void serverPageCounts()
    {
        QFETCH(bool, portrait);
        QFETCH(int, count);
        QFETCH(QString, text);
        m_fx.turn(portrait);
        const devsite::ComicRef comic = paidComic();
        QVERIFY(open(comic.comicId, comic.chapters[0].chapterId));
        // Set after the reader has opened, so only the list's own comic_127 request carries
        // image_total replaced by count.
        m_fx.site().setFault(
            QStringLiteral("ios/pad/comic_127.php"), devsite::FaultRule::numbers(QStringLiteral("image_total"), count));
        VEXOChapterManager* panel = openChapterList();
        QVERIFY(panel);
        // Waits until the slide-in ends, so widths and positions are measured at rest.
        QTRY_COMPARE(panel->chaperView()->x(), portrait ? 384 : 562);
        // The longest title pushes the page label furthest right.
        int longest = 0;
        for (int row = 0; row < panel->chapterList().size(); ++row) {
            if (chapterCell(panel, row)->titleLabel()->width() > chapterCell(panel, longest)->titleLabel()->width())
                longest = row;
        }
        platform::Label* label = chapterCell(panel, longest)->pageCountLabel();
        QCOMPARE(label->text(), text);
        // One visible line equal to the full text means the count is neither wrapped nor cut.
        QCOMPARE(label->visibleLines(), QStringList { text });
        // The label's right end, mapped into the panel, must not pass the panel's width.
        QVERIFY(label->mapTo(panel->chaperView(), QPoint(label->width(), 0)).x() <= panel->chaperView()->width());
    }

    // The order button turns the rows round by chapter position and back,
    // with its picture; a fresh answer keeps the order it finds.
    void chapterOrderToggles()
    {
        const devsite::ComicRef comic = paidComic();
        QVERIFY(open(comic.comicId, comic.chapters[0].chapterId));
        QPointer<VEXOChapterManager> panel = openChapterList();
        QVERIFY(panel);
        // Reads chapterList on each call through the captured panel, so it reflects the order
        // after each tap.
        const auto indexes = [&] {
            QList<int> list;
            for (const VEXOChapterInfoDTO& c : panel->chapterList())
                list << c.index();
            return list;
        };
        // With 5 chapters forward is 0,1,2,3,4 and backward is 4,3,2,1,0.
        QList<int> forward;
        for (int i = 0; i < comic.chapters.size(); ++i)
            forward << i;
        QList<int> backward(forward.rbegin(), forward.rend());
        // Before any tap the rows run forward and the button shows comichomepagesort_up.png.
        QVERIFY(showsPicture(panel->sortBtn()->backgroundImage(platform::ImageButton::State::Normal),
            QStringLiteral("comichomepagesort_up.png")));

        // After one tap ascending() reports true while the rows run from the last chapter to the
        // first, so row 0 holds the last chapter's name.
        PERSON_TAP(panel->sortBtn());
        QVERIFY(panel->ascending());
        QCOMPARE(indexes(), backward);
        QVERIFY(showsPicture(panel->sortBtn()->backgroundImage(platform::ImageButton::State::Normal),
            QStringLiteral("comichomepagesort.png")));
        QCOMPARE(chapterCell(panel, 0)->titleLabel()->text(), comic.chapters.last().name);
        // A fresh answer (as after a sign-in) keeps the order the button shows.
        panel->beginRuquestData();
        QVERIFY(panel->isLoading());
        QTRY_VERIFY(!panel->isLoading());
        QCOMPARE(indexes(), backward);

        // A second tap returns to forward order, ascending() false and the first picture.
        PERSON_TAP(panel->sortBtn());
        QVERIFY(!panel->ascending());
        QCOMPARE(indexes(), forward);
        QVERIFY(showsPicture(panel->sortBtn()->backgroundImage(platform::ImageButton::State::Normal),
            QStringLiteral("comichomepagesort_up.png")));
    }

    // A readable chapter opens in the reader at its first page and the list
    // closes; a locked one asks the rule's question through the shared
    // alerts and the list stays.
    void choosingAChapterAppliesTheRule()
    {
        // The comic is chosen for a guest, but the locked chapter is looked up for the signed-in
        // reader, whose purchases can differ.
        const devsite::ComicRef comic = paidComic();
        m_fx.signIn(QStringLiteral("reader"));
        const devsite::ChapterRef locked = lockedChapter(comic, m_fx.user().userId());
        QVERIFY(open(comic.comicId, comic.chapters[0].chapterId));
        QPointer<VEXOChapterManager> panel = openChapterList();
        QVERIFY(panel);

        // Coins one below the price lead to the coins-short alert, whose message is built from
        // both numbers.
        m_fx.user().setUserCoin(locked.price - 1);
        tapChapter(panel, locked.chapterId);
        platform::AlertView* alert = alertWithTag(VEXOChapterAlertTagCoinsShort);
        QVERIFY(alert);
        QCOMPARE(alert->message(), VEXOChapterAlerts::coinsShortMessage(locked.price, locked.price - 1));
        // Button 0 dismisses the alert; the list stays open and is not closing.
        PERSON_TAP(alert->button(0));
        QVERIFY(panel && !panel->isClosing());

        QString readable;
        // The first chapter after chapter 0 whose type is not 2 or whose isView is not 0; the loop
        // stops once one is found.
        for (int i = 1; i < comic.chapters.size() && readable.isEmpty(); ++i) {
            if (comic.chapters[i].type != 2 || comic.chapters[i].isView != 0)
                readable = comic.chapters[i].chapterId;
        }
        QVERIFY(!readable.isEmpty());
        tapChapter(panel, readable);
        // Choosing it closes the list and the reader moves to that chapter's page index 0.
        QTRY_VERIFY(!panel);
        QTRY_COMPARE(m_fx.screen()->chapterId(), readable);
        QTRY_VERIFY(m_fx.pageShown());
        QCOMPARE(m_fx.screen()->currentPageIndex(), 0);
    }

    // A sealed chapter of a comic of new chapters carries the seal badge; a
    // signed-in reader without membership is offered membership, which
    // opens the reader's user panel at the VIP page above the list.
    void sealedChapterOffersMembership()
    {
        // The signed-in reader must not carry member mark "1" for the offer to appear.
        m_fx.signIn(QStringLiteral("reader"));
        QVERIFY(m_fx.site().memberMark(m_fx.user().userId()) != QLatin1String("1"));
        // Seconds since the epoch, the unit passed to isSealed with the chapters' times.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        devsite::ComicRef comic;
        QString sealed;
        for (const QString& id : m_fx.site().comicIdsOfKind(3)) {
            const devsite::ComicRef c = *m_fx.site().comic(id);
            for (const devsite::ChapterRef& chapter : c.chapters) {
                // The later of release time and pass time, with a missing pass time counted as 0:
                // release 100 and pass 250 give 250; no pass time gives 100.
                const qint64 pass = std::max(chapter.releaseTime, chapter.passTime.value_or(0));
                // Wants a chapter with isView 0 that is sealed now, in a comic whose chapter 0 is
                // not sealed, so the reader can open at chapter 0; the first match in kind-3
                // comics ends both loops.
                if (chapter.isView == 0 && VEXOChapterAccessRule::isSealed(pass, now)
                    && !VEXOChapterAccessRule::isSealed(
                        std::max(c.chapters[0].releaseTime, c.chapters[0].passTime.value_or(0)), now)) {
                    comic = c;
                    sealed = chapter.chapterId;
                    break;
                }
            }
            if (!sealed.isEmpty())
                break;
        }
        QVERIFY(!sealed.isEmpty());
        QVERIFY(open(comic.comicId, comic.chapters[0].chapterId));
        QPointer<VEXOChapterManager> panel = openChapterList();
        QVERIFY(panel);
        // The sealed row is badged with delayread.png while row 0 has no badge.
        VEXOChapterPanelCell* cell = chapterCell(panel, rowOf(panel, sealed));
        QVERIFY(cell->badge()->isVisible());
        QVERIFY(showsPicture(cell->badge()->image(), QStringLiteral("delayread.png")));
        QVERIFY(!chapterCell(panel, 0)->badge()->isVisible());

        tapChapter(panel, sealed);
        platform::AlertView* offer = alertWithTag(VEXOChapterAlertTagVipOffer);
        QVERIFY(offer);
        QCOMPARE(offer->message(), VEXOChapterAlerts::vipOfferMessage());
        // Button 1 accepts the offer; the reader's user panel opens with payType 1.
        PERSON_TAP(offer->button(1));
        auto* userPanel = dynamic_cast<RecordingUserPanel*>(m_fx.screen()->userRootView());
        QVERIFY(userPanel);
        QCOMPARE(userPanel->payType, 1);
        // The list lies behind the pages now, the user panel above them.
        const QList<QWidget*> order = m_fx.screen()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // The list's view is lowest, behind the pages; the user panel lies above the list's dim
        // layer.
        QCOMPARE(order.first(), panel->chaperView());
        QVERIFY(order.indexOf(userPanel) > order.indexOf(panel->mengbanView()));
        QVERIFY(panel && !panel->isClosing());
    }

    // One chapter bought from the list: the coins fall by its price, the
    // comic is asked again, "BuySuccessPost" goes out once and "进去阅读"
    // opens it; the whole book with too few coins opens the list's own user
    // panel at the coin page, and its close closes the list.
    void purchaseFromTheList()
    {
        m_fx.signIn(QStringLiteral("reader"));
        const QString userId = m_fx.user().userId();
        const devsite::ComicRef comic = paidComic(userId);
        const devsite::ChapterRef locked = lockedChapter(comic, userId);
        // The reader must afford one chapter for the single-chapter purchase to go through.
        QVERIFY(m_fx.user().userCoin() >= locked.price);
        QVERIFY(open(comic.comicId, comic.chapters[0].chapterId));
        QPointer<VEXOChapterManager> panel = openChapterList();
        QVERIFY(panel);
        // Counts each BuySuccessPost; watcher is the observer object and lives until the test
        // returns.
        int posted = 0;
        QObject watcher;
        platform::NotificationCenter::defaultCenter().addObserver(&watcher, QStringLiteral("BuySuccessPost"),
            [&posted](const platform::Notification&) { ++posted; });
        const int before = m_fx.user().userCoin();
        m_shell.shown.clear();
        // Cleared here so the counts below cover only the purchase and the list's refresh.
        m_fx.site().clearRequestLog();

        tapChapter(panel, locked.chapterId);
        platform::AlertView* offer = alertWithTag(VEXOChapterAlertTagChapterOffer);
        QVERIFY(offer);
        QCOMPARE(offer->message(), VEXOChapterAlerts::chapterOfferMessage(locked.price));
        // Button 1 of the chapter offer buys just this chapter: buyType is BuyChapter and the
        // array holds only its id right after the tap.
        PERSON_TAP(offer->button(1));
        QCOMPARE(panel->buyType(), int(VEXOChapterManager::BuyChapter));
        QCOMPARE(panel->comicChapter_Array(), QStringList { locked.chapterId });
        // QTRY because the purchase goes over HTTP before the bought alert appears.
        QTRY_VERIFY(alertWithTag(VEXOChapterAlertTagBought));
        QCOMPARE(alertWithTag(VEXOChapterAlertTagBought)->message(), QStringLiteral("章节购买成功"));
        // After success one post has gone out and buyType is back to BuyNone.
        QCOMPARE(posted, 1);
        QCOMPARE(panel->buyType(), int(VEXOChapterManager::BuyNone));
        QVERIFY(m_fx.site().hasBought(userId, locked.chapterId));
        // Coins fall by the price: 500 before and price 60 leave 440.
        QCOMPARE(m_fx.user().userCoin(), before - locked.price);
        // The first two busy texts appear in this order, and the indicator ends closed.
        QCOMPARE(m_shell.shown.mid(0, 2), (QStringList { "购买中", "正在更新数据" }));
        QVERIFY(!m_shell.busy);
        // The comic is asked again exactly once after the purchase, and the row's buyed becomes
        // non-zero.
        QCOMPARE(m_fx.requestCount(QStringLiteral("ios/pad/comic_127.php")), 1);
        QVERIFY(panel->chapterList().at(rowOf(panel, locked.chapterId)).buyed() != 0);

        // Button 1 of the bought alert opens the chapter and closes the list; posted stays 1, so
        // opening posts nothing more.
        PERSON_TAP(alertWithTag(VEXOChapterAlertTagBought)->button(1));
        QTRY_VERIFY(!panel);
        QTRY_COMPARE(m_fx.screen()->chapterId(), locked.chapterId);
        QTRY_VERIFY(m_fx.pageShown());
        QCOMPARE(posted, 1);

        // The whole book with the coins of one chapter only.
        const devsite::ChapterRef next = lockedChapter(comic, userId);
        QVERIFY(!next.chapterId.isEmpty());
        // The menu has to show again before its chapter button can be tapped.
        QVERIFY(m_fx.showMenu());
        panel = openChapterList();
        QVERIFY(panel);
        // Coins equal to one chapter's price; in this test button 2 of the offer then leads to the
        // whole-book-short alert.
        m_fx.user().setUserCoin(next.price);
        tapChapter(panel, next.chapterId);
        QVERIFY(alertWithTag(VEXOChapterAlertTagChapterOffer));
        PERSON_TAP(alertWithTag(VEXOChapterAlertTagChapterOffer)->button(2));
        platform::AlertView* shortAlert = alertWithTag(VEXOChapterAlertTagWholeBookShort);
        QVERIFY(shortAlert);
        // Button 1 opens the list's own user panel: parented to the dim layer, payType 2, its
        // delegate the list, inside the screen.
        PERSON_TAP(shortAlert->button(1));
        auto* own = dynamic_cast<RecordingUserPanel*>(panel->userRootView());
        QVERIFY(own);
        QCOMPARE(own->parentWidget(), panel->mengbanView());
        QCOMPARE(own->payType, 2);
        QCOMPARE(own->m_delegate, static_cast<vexouserRootViewDelegate*>(panel.data()));
        QVERIFY(m_fx.screen()->rect().contains(own->geometry()));
        // Its taps stay with it: the dim layer under it does not close the list.
        PERSON_TAP_AT(own, QPoint(30, 30));
        QVERIFY(!panel->isClosing());
        // Calling the delegate's cancleButton closes the list; posted is still 1, so nothing more
        // was bought.
        own->m_delegate->cancleButton();
        QTRY_VERIFY(!panel);
        QCOMPARE(posted, 1);
    }

    // A guest's paid chapter asks for a sign-in through the reader's user
    // panel; the sign-in opens the chosen chapter and closes the list once.
    void guestSignsInFromTheList()
    {
        // The poor account's id picks the comic and chapter, but the test stays a guest until the
        // sign-in below.
        const QString poor = m_fx.site().account(QStringLiteral("poor")).userId;
        const devsite::ComicRef comic = paidComic(poor);
        const devsite::ChapterRef locked = lockedChapter(comic, poor);
        QVERIFY(open(comic.comicId, comic.chapters[0].chapterId));
        QPointer<VEXOChapterManager> panel = openChapterList();
        QVERIFY(panel);
        // A guest's row reports buyed as -1.
        QCOMPARE(panel->chapterList().at(rowOf(panel, locked.chapterId)).buyed(), -1);

        // A guest sees no alert; the reader's user panel opens with jump types 1 and 2, the
        // shell's Weibo flag is set and the list stays open.
        tapChapter(panel, locked.chapterId);
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
        QVERIFY(m_fx.screen()->userRootView());
        QCOMPARE(m_fx.user().userViewJumpType(), 1);
        QCOMPARE(m_fx.user().userViewJumpIsTopupType(), 2);
        QVERIFY(m_shell.weiboLogin);
        QVERIFY(panel && !panel->isClosing());

        // Signs in with 0 coins and posts the two notifications; the list closes in response.
        m_fx.signIn(QStringLiteral("poor"));
        m_fx.user().setUserCoin(0);
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("BuyVIPorCoinSuccess"));
        QTRY_VERIFY(!panel);
        // The reader asks for the chosen chapter: now a coin question.
        QTRY_VERIFY(alertWithTag(VEXOChapterAlertTagCoinsShort));
        QCOMPARE(m_fx.screen()->pendingComicManager()->chapterId(), locked.chapterId);
    }

    // Every comic's bookmarks, newest first; the order button turns them
    // round and back with its picture; the place counts pages from 1.
    void bookmarkListOrder_data()
    {
        // Each row runs the test once in that orientation.
        QTest::addColumn<bool>("portrait");
        QTest::newRow("portrait") << true;
        QTest::newRow("landscape") << false;
    }
    void bookmarkListOrder()
    {
        QFETCH(bool, portrait);
        m_fx.turn(portrait);
        // Two comics of kind 0 are needed, so bookmarks of more than one comic are listed
        // together.
        const QStringList free = m_fx.site().comicIdsOfKind(0);
        const devsite::ComicRef a = *m_fx.site().comic(free[0]);
        const devsite::ComicRef b = *m_fx.site().comic(free[1]);
        const devsite::ChapterRef chapterA = *m_fx.site().chapter(a.chapters[0].chapterId);
        const devsite::ChapterRef chapterB = *m_fx.site().chapter(b.chapters[0].chapterId);
        // Added in an order that differs from their times (300, 100, 200 seconds ago), so the
        // list's order must come from the times: newest first is B page 2, A page 1, A page 0.
        addBookmark(a, chapterA, 0, 300);
        addBookmark(b, chapterB, 2, 100);
        addBookmark(a, chapterA, 1, 200);
        QVERIFY(open(a.comicId, chapterA.chapterId));
        // The bookmark list is read from the local store, so it is looked up right after the tap
        // with no loading wait.
        PERSON_TAP(m_fx.screen()->menuView()->myBookmarkButton());
        QPointer<VEXOBookmarkManager> panel = m_fx.screen()->findChild<VEXOBookmarkManager*>();
        QVERIFY(panel);
        QCOMPARE(panel->mybookmarkView()->parentWidget(), m_fx.screen());
        // Portrait matches the chapter list; landscape puts it at x 512, 512 wide, with a table
        // 716 high.
        QTRY_COMPARE(panel->mybookmarkView()->geometry(),
            portrait ? QRect(384, 0, 384, 1024) : QRect(512, 0, 512, 768));
        QCOMPARE(panel->bookmarkTableView()->geometry(), portrait ? QRect(0, 50, 384, 974) : QRect(0, 50, 512, 716));
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("本地书签"));

        const QStringList newest { chapterB.pages[2].pageId, chapterA.pages[1].pageId, chapterA.pages[0].pageId };
        QStringList oldest = newest;
        std::reverse(oldest.begin(), oldest.end());
        // bookmarkType is 1 while newest are first and 0 after a tap turns the list to oldest
        // first.
        QCOMPARE(panel->bookmarkType(), 1);
        QCOMPARE(listedPages(panel), newest);
        QVERIFY(showsPicture(panel->sortBtn()->backgroundImage(platform::ImageButton::State::Normal),
            QStringLiteral("comichomepagesort_up.png")));
        // Row 0 is the newest bookmark, of comic B.
        auto* first = qobject_cast<VEXOBookmarkPanelCell*>(
            panel->bookmarkTableView()->cellForRowAtIndexPath(platform::IndexPath(0, 0)));
        QVERIFY(first);
        QCOMPARE(first->nameLabel()->text(), b.name);
        // Page index 2 is shown as page 3, after the comic id and chapter name.
        QCOMPARE(first->placeLabel()->text(), QStringLiteral("%1_%2_第3页").arg(b.comicId, chapterB.name));
        QCOMPARE(first->dateLabel()->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

        PERSON_TAP(panel->sortBtn());
        QCOMPARE(panel->bookmarkType(), 0);
        QCOMPARE(listedPages(panel), oldest);
        QVERIFY(showsPicture(panel->sortBtn()->backgroundImage(platform::ImageButton::State::Normal),
            QStringLiteral("comichomepagesort.png")));
        PERSON_TAP(panel->sortBtn());
        QCOMPARE(listedPages(panel), newest);
        QVERIFY(showsPicture(panel->sortBtn()->backgroundImage(platform::ImageButton::State::Normal),
            QStringLiteral("comichomepagesort_up.png")));
    }

    // A swipe deletes exactly its row's bookmark from the store and the
    // list; the last one gone, the placeholder row shows and cannot be
    // swiped or chosen.
    void bookmarkSwipeDeletes()
    {
        m_fx.turn(true);
        const devsite::ComicRef a = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0)[0]);
        const devsite::ChapterRef chapterA = *m_fx.site().chapter(a.chapters[0].chapterId);
        // Pages 0, 1 and 2 aged 300, 200 and 100 seconds, so the rows run page 2, page 1, page 0.
        addBookmark(a, chapterA, 0, 300);
        addBookmark(a, chapterA, 1, 200);
        addBookmark(a, chapterA, 2, 100);
        QVERIFY(open(a.comicId, chapterA.chapterId));
        PERSON_TAP(m_fx.screen()->menuView()->myBookmarkButton());
        QPointer<VEXOBookmarkManager> panel = m_fx.screen()->findChild<VEXOBookmarkManager*>();
        QVERIFY(panel);
        platform::TableView* table = panel->bookmarkTableView();
        // Waits for the slide-in to end, since swipe points are in table coordinates.
        QTRY_COMPARE(panel->mybookmarkView()->geometry(), QRect(384, 0, 384, 1024));

        // A leftward drag from x 300 to 150 with a 4-pixel drop, at a y of row times kRowHeight
        // plus 60; for row 1 that is kRowHeight + 60. A QVERIFY failing here returns only from the
        // lambda.
        const auto swipe = [&](int row) {
            platform::TableViewCell* cell = table->cellForRowAtIndexPath(platform::IndexPath(0, row));
            QVERIFY(cell);
            const int y = row * VEXOBookmarkManager::kRowHeight + 60;
            QVERIFY(person::swipe(table, cell->contentView(), QPoint(300, y), QPoint(150, y + 4)));
        };
        // Deleting row 1 removes page 1 only; the store keeps page 2 then page 0, and the list
        // matches it.
        swipe(1);
        platform::TableViewCell* swiped = table->cellForRowAtIndexPath(platform::IndexPath(0, 1));
        QVERIFY(swiped->isShowingDeleteButton());
        QCOMPARE(swiped->deleteButton()->text(), QStringLiteral("删除"));
        PERSON_TAP(swiped->deleteButton());
        QCOMPARE(storedBookmarkPages(), (QStringList { chapterA.pages[2].pageId, chapterA.pages[0].pageId }));
        QCOMPARE(listedPages(panel), storedBookmarkPages());

        // Two more deletes at row 0 empty the store.
        for (int left = 2; left > 0; --left) {
            swipe(0);
            PERSON_TAP(table->cellForRowAtIndexPath(platform::IndexPath(0, 0))->deleteButton());
        }
        QVERIFY(storedBookmarkPages().isEmpty());
        // An empty list still has one row, the placeholder.
        QCOMPARE(table->numberOfRowsInSection(0), 1);
        platform::TableViewCell* placeholder = table->cellForRowAtIndexPath(platform::IndexPath(0, 0));
        QCOMPARE(placeholder->textLabel()->text(), QStringLiteral("您目前还没有添加任何标签！"));
        // Swiping the placeholder shows no delete button, and tapping it leaves the list open.
        swipe(0);
        QVERIFY(!placeholder->isShowingDeleteButton());
        PERSON_TAP(placeholder->contentView());
        QVERIFY(panel && !panel->isClosing());
        // An empty list only changes the button's picture.
        PERSON_TAP(panel->sortBtn());
        QVERIFY(showsPicture(panel->sortBtn()->backgroundImage(platform::ImageButton::State::Normal),
            QStringLiteral("comichomepagesort.png")));
        QCOMPARE(table->numberOfRowsInSection(0), 1);
    }

    // A bookmark of another comic opens that comic's chapter at the marked
    // page in the same reader; the list closes.
    void bookmarkJumpsToAnotherComic()
    {
        m_fx.turn(true);
        const QStringList free = m_fx.site().comicIdsOfKind(0);
        const devsite::ComicRef a = *m_fx.site().comic(free[0]);
        const devsite::ComicRef b = *m_fx.site().comic(free[1]);
        // Chapter index 1 of comic B, with a bookmark on its page index 3, while the reader opens
        // comic A.
        const devsite::ChapterRef chapterB = *m_fx.site().chapter(b.chapters[1].chapterId);
        addBookmark(b, chapterB, 3, 100);
        QVERIFY(open(a.comicId, a.chapters[0].chapterId));
        PERSON_TAP(m_fx.screen()->menuView()->myBookmarkButton());
        QPointer<VEXOBookmarkManager> panel = m_fx.screen()->findChild<VEXOBookmarkManager*>();
        QVERIFY(panel);
        // Row 0 is the only bookmark; tapping it closes the list.
        PERSON_TAP(panel->bookmarkTableView()->cellForRowAtIndexPath(platform::IndexPath(0, 0))->contentView());
        QTRY_VERIFY(!panel);
        QTRY_COMPARE(m_fx.screen()->comicId(), b.comicId);
        QTRY_COMPARE(m_fx.screen()->chapterId(), chapterB.chapterId);
        // The reader switches comic and chapter and lands on page index 3 with that page's id.
        QCOMPARE(m_fx.screen()->currentPageIndex(), 3);
        QCOMPARE(m_fx.screen()->pageId(), chapterB.pages[3].pageId);
        QTRY_VERIFY(m_fx.pageShown());
    }

    // A turn of the device while a list is open lays the list out for the
    // new orientation: its dim layer covers the screen again and the list
    // keeps its place at the right edge.
    void listsFollowATurn()
    {
        m_fx.turn(true);
        const devsite::ComicRef comic = paidComic();
        QVERIFY(open(comic.comicId, comic.chapters[0].chapterId));
        QPointer<VEXOChapterManager> chapters = openChapterList();
        QVERIFY(chapters);
        QTRY_COMPARE(chapters->chaperView()->geometry(), QRect(384, 0, 384, 1024));
        m_fx.turn(false);
        // Layout is checked only after the screen reaches 1024 by 768.
        QTRY_COMPARE(m_fx.screen()->size(), QSize(1024, 768));
        QCOMPARE(chapters->mengbanView()->geometry(), m_fx.screen()->rect());
        // The same frames as a list opened in landscape, with the order button at 412,8.
        QCOMPARE(chapters->chaperView()->geometry(), QRect(562, 0, 462, 768));
        QCOMPARE(chapters->chapterListTableView()->geometry(), QRect(0, 50, 512, 718));
        QCOMPARE(chapters->sortBtn()->geometry(), QRect(412, 8, 25, 22));
        // Closing through the dim layer leaves the reader ready for the bookmark list.
        PERSON_TAP_AT(chapters->mengbanBtn(), QPoint(20, 20));
        QTRY_VERIFY(!chapters);

        QVERIFY(m_fx.showMenu());
        PERSON_TAP(m_fx.screen()->menuView()->myBookmarkButton());
        QPointer<VEXOBookmarkManager> bookmarks = m_fx.screen()->findChild<VEXOBookmarkManager*>();
        QVERIFY(bookmarks);
        // Opened in landscape, then turned to portrait: the dim button covers the screen again and
        // the frames match a list opened in portrait.
        QTRY_COMPARE(bookmarks->mybookmarkView()->geometry(), QRect(512, 0, 512, 768));
        m_fx.turn(true);
        QTRY_COMPARE(m_fx.screen()->size(), QSize(768, 1024));
        QCOMPARE(bookmarks->mengbanBtn()->geometry(), m_fx.screen()->rect());
        QCOMPARE(bookmarks->mybookmarkView()->geometry(), QRect(384, 0, 384, 1024));
        QCOMPARE(bookmarks->bookmarkTableView()->geometry(), QRect(0, 50, 384, 974));
        QCOMPARE(bookmarks->sortBtn()->geometry(), QRect(334, 10, 25, 22));
    }

    // The reader goes while a list is open (a comic answer still on its way,
    // an alert of the list on screen): the lists and their views go with
    // it, the busy indicator closes and a late answer to the alert does
    // nothing.
    void readerClosesUnderAnOpenList_data()
    {
        // Three cases: a chapter list whose answer is delayed, a chapter list with its purchase
        // offer on screen, and the bookmark list.
        QTest::addColumn<QString>("list");
        QTest::newRow("chapter list waiting for its answer") << "chapters-waiting";
        QTest::newRow("chapter list with an alert") << "chapters-alert";
        QTest::newRow("bookmark list") << "bookmarks";
    }
    void readerClosesUnderAnOpenList()
    {
        QFETCH(QString, list);
        // Signed in, so the chapter-alert case reaches the purchase offer.
        m_fx.signIn(QStringLiteral("reader"));
        const devsite::ComicRef comic = paidComic(m_fx.user().userId());
        const devsite::ChapterRef locked = lockedChapter(comic, m_fx.user().userId());
        QVERIFY(open(comic.comicId, comic.chapters[0].chapterId));
        // QPointers turn null when their objects are deleted, which is how the checks after the
        // delete see what went with the reader.
        QPointer<QObject> panel;
        QList<QPointer<QWidget>> views;
        QPointer<platform::AlertView> alert;
        if (list == QLatin1String("bookmarks")) {
            PERSON_TAP(m_fx.screen()->menuView()->myBookmarkButton());
            auto* bookmarks = m_fx.screen()->findChild<VEXOBookmarkManager*>();
            QVERIFY(bookmarks);
            panel = bookmarks;
            views << bookmarks->mybookmarkView() << bookmarks->mengbanBtn();
        } else {
            if (list == QLatin1String("chapters-waiting")) {
                // Delays the list's comic answer by 3 seconds, so the panel is still loading when
                // the reader is deleted.
                devsite::FaultRule slow;
                slow.mode = devsite::Fault::Delay;
                slow.delayMs = 3000;
                m_fx.site().setFault(QStringLiteral("ios/pad/comic_127.php"), slow);
                PERSON_TAP(m_fx.screen()->menuView()->chapterButton());
                QVERIFY(m_fx.screen()->findChild<VEXOChapterManager*>()->isLoading());
            }
            // The waiting case keeps the panel found mid-load; the others use openChapterList,
            // which waits for the answer.
            auto* chapters = list == QLatin1String("chapters-waiting") ? m_fx.screen()->findChild<VEXOChapterManager*>()
                                                                       : openChapterList();
            QVERIFY(chapters);
            panel = chapters;
            views << chapters->chaperView() << chapters->mengbanView();
            if (list == QLatin1String("chapters-alert")) {
                // Coins 100 above the price, so tapping the locked chapter shows the chapter offer
                // rather than the coins-short alert.
                m_fx.user().setUserCoin(locked.price + 100);
                tapChapter(chapters, locked.chapterId);
                alert = alertWithTag(VEXOChapterAlertTagChapterOffer);
                QVERIFY(alert);
            }
        }
        // Cleared so the buy request count below covers only what follows the delete.
        m_fx.site().clearRequestLog();
        // Deleting the reader screen must take the panel and its recorded views with it and close
        // the busy indicator.
        delete m_fx.screen();
        QVERIFY(!panel);
        for (const QPointer<QWidget>& view : views)
            QVERIFY(!view);
        QVERIFY(!m_shell.busy);
        // Runs only if the offer alert outlived the reader; tapping buy must then send no
        // buyChapter request within 100 ms and leave the indicator closed.
        if (alert) {
            PERSON_TAP(alert->button(1));
            QTest::qWait(100);
            QCOMPARE(m_fx.requestCount(QStringLiteral("v3/app/ios/pad/buyChapter/buy")), 0);
            QVERIFY(!m_shell.busy);
        }
    }
};

// Makes the application object and runs every slot; the moc include is needed because a Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestReaderPanels)
#include "tst_readerpanels.moc"
