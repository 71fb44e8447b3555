// The bookshelf screen: its tabs, the edit and sort buttons, and the
// bookmark and recent-read lists over the object store, acted on as a person
// does through the window.

#include "library/BookshelfTestRoot.h"
#include "library/VEXOBookMark.h"
#include "library/VEXOBookshelfEmptyCell.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXOBoolshelf.h"
#include "library/VEXOMyBookmarkCell.h"
#include "library/VEXOMyRecentreadCell.h"
#include "library/VEXORecendRead.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/AlertView.h"
#include "platform/Label.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXODatabaseManager.h"
#include "model/VEXOPageInfoDTO.h"
#include "service/VEXOGetChapterInfoService.h"
#include "store/VEXOPersistenceManager.h"
#include "support/Person.h"
#include "support/ServiceRecorder.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Every helper and case goes through the persistence manager's one database manager, so rows added
// here are the ones the view later lists and the ones init() clears.
VEXODatabaseManager& db()
{
    return VEXOPersistenceManager::getPersistenceManager().databaseManager();
}

// Seconds since the Unix epoch. For example, at(10) falls in 1970 UTC, so a date label made from
// it in local time starts with "19" in any time zone.
QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs);
}

// This works for both Bookmark and RecentReadInfo because only setters that both types have are
// called. It fills a fixed place: the comic name is the prefix plus the id, the chapter id is
// "ch-" plus the id, and the chapter name is fixed at index 2. rowsOpenTheReader relies on
// "ch-42", and the chapter labels rely on the fixed name.
template <typename Row>
void fillPlace(Row* r, const QString& comicId, const QString& pageId, int pageIndex)
{
    r->setComicId(comicId);
    r->setComicName(QStringLiteral("漫画") + comicId);
    r->setChapterId(QStringLiteral("ch-") + comicId);
    r->setChapterName(QStringLiteral("第3话"));
    r->setChapterIndex(2);
    r->setPageId(pageId);
    r->setPageIndex(pageIndex);
}

// Inserts and saves one bookmark. A failed save makes QVERIFY return only from this helper; the
// calling case keeps running.
void addBookmark(const QString& comicId, const QString& pageId, int pageIndex, qint64 time)
{
    auto* r = db().managedObjectContext()->insertNewObject<Bookmark>();
    fillPlace(r, comicId, pageId, pageIndex);
    // The add time decides the list order. bookmarkOrder passes 10, 30 and 20 so that insertion
    // order and time order differ.
    r->setAddBookmarkTime(at(time));
    QVERIFY(db().save());
}

// A chapter's page list as the reader gets it from the site.
QList<VEXOPageInfoDTO> pageListFromSite(const QString& chapterId)
{
    // The recorder is the delegate, and its call count shows when the asynchronous request has
    // answered.
    VEXOGetChapterInfoService service;
    service.setChapterId(chapterId);
    testsupport::ServiceRecorder recorder;
    service.asynchronousRequestWithDelegate(&recorder);
    // Waits up to 10 s. A timeout, an error text or a missing chapter reply all give an empty
    // list, so the caller's size comparison fails instead of dereferencing nothing.
    if (!QTest::qWaitFor([&] { return recorder.calls > 0; }, 10000) || !recorder.error.isEmpty()
        || !service.chapterData())
        return {};
    // The pages keep the reply's order. A position in this list is the zero-based page index the
    // reader stores.
    return VEXOPageInfoDTO::listFromChapterReply(*service.chapterData());
}

// The page id is always "pg-" plus the comic id and the page index is 4. rowsOpenTheReader expects
// "pg-42" for comic "42".
void addRecentRead(const QString& comicId, const QDateTime& time)
{
    auto* r = db().managedObjectContext()->insertNewObject<RecentReadInfo>();
    fillPlace(r, comicId, QStringLiteral("pg-") + comicId, 4);
    r->setReadTime(time);
    QVERIFY(db().save());
}

// The comic ids (and, for bookmarks, ":page") of a list's rows as shown.
QStringList shown(platform::TableView* table)
{
    // Walks every row of section 0. A bookmark cell adds "comic:page", a recent-read cell adds its
    // comic id, and the placeholder cell adds "(empty)". Any other cell adds nothing, so the
    // result can be shorter than the row count.
    QStringList out;
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
        platform::TableViewCell* cell = table->cellForRowAtIndexPath({ 0, row });
        if (auto* mark = dynamic_cast<VEXOMyBookmarkCell*>(cell))
            out << mark->bookmark().comicId() + QLatin1Char(':') + mark->bookmark().pageId();
        else if (auto* read = dynamic_cast<VEXOMyRecentreadCell*>(cell))
            out << read->recendRead().comicId();
        else if (dynamic_cast<VEXOBookshelfEmptyCell*>(cell))
            out << QStringLiteral("(empty)");
    }
    return out;
}

} // namespace

// The members are destroyed in reverse order: the view first, then the root screen and the site,
// and the test home last.
class TestBookshelfView : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    // Started once in initTestCase; bookmarkPageNumber reads its comics, chapters and page lists.
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<testsupport::FakeRootScreen> m_root;
    // Owned here and reset in cleanup(), so each case builds a fresh view and none sees another's
    // state.
    std::unique_ptr<VEXOBookshelfView> m_view;

    // Showing is what builds the shelf list (opensOnTheShelf checks that nothing exists before
    // it). The turn to orientation 1 comes after that. Any earlier view is destroyed when m_view
    // is replaced.
    VEXOBookshelfView* showView()
    {
        m_view = std::make_unique<VEXOBookshelfView>(QRect(0, 0, 575, 959));
        m_view->show();
        m_view->bookShelfToOrientation(1);
        return m_view.get();
    }

    // Returns whether person::tap could tap the label. [[nodiscard]] stops a caller from ignoring
    // a failed tap.
    [[nodiscard]] bool tapTab(int tag) { return person::tap(m_view->tabLabel(tag)); }
// Leaves the current case as soon as a tab tap fails, so the later checks never run against the
// wrong tab. The do/while(false) wrapper lets the macro stand as one statement after an if without
// braces.
#define TAP_TAB(tag) \
    do {                 \
        if (!tapTab(tag)) \
            return;      \
    } while (false)

private slots:
    // Runs once before all cases. It makes the test home and turns off animation time, so the view
    // and geometry checks see final states. It then installs the shelf manager into the global
    // data before any view or the root screen exists.
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(std::nullopt); // no automatic sync
        // emptyLists later reaches this same manager through
        // shareAppGlobalData().bookShelfManager().
        VEXOBookShelfManager::installInto(
            VEXOAppGlobalData::shareAppGlobalData(), VEXOPersistenceManager::getPersistenceManager());
        m_root = std::make_unique<testsupport::FakeRootScreen>();
        m_site = std::make_unique<testsupport::StandInSite>();
        // A failure here ends initTestCase, and QTest then runs none of the cases. The site's own
        // error text is printed.
        QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
    }

    // Runs before every case and every data row. It removes all bookmarks and recent reads and
    // forgets the readers opened, so each case sees only what it adds. Shelf entries are not
    // touched here, which is why emptyLists clears them itself.
    void init()
    {
        for (Bookmark* r : db().getBookmark())
            db().deleteBookmark(r);
        for (RecentReadInfo* r : db().getRecentReadInfo())
            db().deleteRecentReadInfo(r);
        m_root->readers.clear();
    }

    // Destroys the view after each case while the store rows stay; init() clears those next.
    void cleanup() { m_view.reset(); }

    // The root screen and the site are released here. The test home lives on until the fixture
    // object is destroyed.
    void cleanupTestCase()
    {
        m_root.reset();
        m_site.reset();
    }

    // Builds the view by hand instead of with showView(), so the state before the first showing
    // can be checked.
    void opensOnTheShelf()
    {
        auto* view = new VEXOBookshelfView(QRect(0, 0, 575, 959));
        m_view.reset(view);
        // Before the first showing nothing is made.
        view->updateView();
        // A turn before any showing creates no list either.
        view->bookShelfToOrientation(1);
        QVERIFY(!view->bookShelfView() && !view->bookMarkView() && !view->recendReadView());

        // The first showing makes only the shelf list, visible and filling viewRect.
        view->show();
        QVERIFY(view->isBookshelf() && !view->isBookmark() && !view->isRecendread());
        QVERIFY(view->bookShelfView() && view->bookShelfView()->isVisible());
        QCOMPARE(view->bookShelfView()->geometry(), view->viewRect());
        // viewRect is the view minus a 61 px top bar: the height is 959 - 61 = 898.
        QCOMPARE(view->viewRect(), QRect(0, 61, 575, 959 - 61));
        QCOMPARE(view->bookShelfView()->bookTaxis(), 0);
        QCOMPARE(view->sortButton()->title(), QStringLiteral("A-Z"));
        QCOMPARE(view->editButton()->title(), QStringLiteral("编辑"));
        QCOMPARE(view->currentTag(), 0);
        QVERIFY(!view->bookMarkView() && !view->recendReadView());
        // The other lists wait for their tabs, also through a turn.
        view->bookShelfToOrientation(3);
        QVERIFY(!view->bookMarkView() && !view->recendReadView());
    }

    // Edit and sort act on the list in front; another tab leaves edit mode
    // and opens in its default order; the first tap on the shelf tab shows
    // it again (the current tag starts at 0), a second does nothing.
    void tabsEditAndSort()
    {
        // showView() starts on the shelf with order 0 ("A-Z") and edit mode off.
        VEXOBookshelfView* view = showView();
        VEXOBoolshelf* shelf = view->bookShelfView();
        PERSON_TAP(view->editButton());
        QVERIFY(shelf->isEdit());
        QCOMPARE(view->editButton()->title(), QStringLiteral("取消"));
        PERSON_TAP(view->sortButton());
        // The sort tap toggles the shelf's bookTaxis from 0 to 1, and the button title follows it.
        QCOMPARE(shelf->bookTaxis(), 1);
        QCOMPARE(view->sortButton()->title(), QStringLiteral("时间"));

        TAP_TAB(VEXOBookshelfView::kShelfTab); // resets order and edit mode
        QCOMPARE(view->currentTag(), VEXOBookshelfView::kShelfTab);
        QVERIFY(!shelf->isEdit());
        QCOMPARE(shelf->bookTaxis(), 0);
        QCOMPARE(view->sortButton()->title(), QStringLiteral("A-Z"));
        PERSON_TAP(view->editButton());
        TAP_TAB(VEXOBookshelfView::kShelfTab); // the same tab again: nothing
        QVERIFY(shelf->isEdit());

        // The switch leaves shelf edit mode and resets the edit title. The bookmark list starts at
        // sortType 1 with the "排序↑" title.
        TAP_TAB(VEXOBookshelfView::kBookmarkTab);
        QVERIFY(view->isBookmark() && !view->isBookshelf());
        QVERIFY(!shelf->isEdit());
        QCOMPARE(view->editButton()->title(), QStringLiteral("编辑"));
        QCOMPARE(view->sortButton()->title(), QStringLiteral("排序↑"));
        QCOMPARE(view->bookMarkView()->sortType(), 1);
        QVERIFY(view->bookMarkView()->isVisible() && !shelf->isVisible());
        // The selection highlight is 91x28 at y=10. It sits at x=256 under the bookmark tab and at
        // x=143 under the recent tab (checked below).
        QCOMPARE(view->selectImageView()->geometry(), QRect(256, 10, 91, 28));

        PERSON_TAP(view->editButton());
        QVERIFY(view->bookMarkView()->isEdit());
        TAP_TAB(VEXOBookshelfView::kRecentTab);
        QVERIFY(view->isRecendread());
        // Leaving the bookmark tab also takes its list out of edit mode.
        QVERIFY(!view->bookMarkView()->isEdit());
        QCOMPARE(view->recendReadView()->recendReadType(), 1);
        QCOMPARE(view->selectImageView()->geometry(), QRect(143, 10, 91, 28));
        // The three labels tagged 1000 to 1002 all keep white text, whichever tab is selected.
        for (int tag : { 1000, 1001, 1002 })
            QCOMPARE(view->tabLabel(tag)->textColor(), QColor(Qt::white));
    }

    // While the shelf sync's alert is open the tabs under it are out of
    // reach: taps on "最近阅读" and "我的书签" switch nothing. Answered, the
    // tabs switch again.
    void syncAlertKeepsTheTabs()
    {
        VEXOBookshelfView* view = showView();
        // The alert may show after the tap's events are processed, so QTRY waits for exactly one.
        PERSON_TAP(view->bookShelfView()->synchronousBtn());
        QTRY_COMPARE(platform::AlertView::visibleAlerts().size(), 1);
        platform::AlertView* alert = platform::AlertView::visibleAlerts().first();
        for (int tag : { VEXOBookshelfView::kRecentTab, VEXOBookshelfView::kBookmarkTab }) {
            QWidget* tab = view->tabLabel(tag);
            // whyNotReachable gives a non-empty reason when the tab is covered, here by the
            // alert's shade.
            QVERIFY(!person::whyNotReachable(tab).isEmpty());
            // A finger on the window where the tab lies meets the shade.
            PERSON_TAP_AT(view, tab->mapTo(view, tab->rect().center()));
        }
        // Neither tap changed the current tag, and the shelf is still in front.
        QCOMPARE(view->currentTag(), 0);
        QVERIFY(view->isBookshelf() && !view->isRecendread() && !view->isBookmark());
        // The same single alert is still open: the taps neither closed it nor opened another.
        QCOMPARE(platform::AlertView::visibleAlerts(), QList<platform::AlertView*> { alert });

        PERSON_TAP(alert->button(1)); // "取消"
        TAP_TAB(VEXOBookshelfView::kRecentTab);
        QVERIFY(view->isRecendread());
        TAP_TAB(VEXOBookshelfView::kBookmarkTab);
        QVERIFY(view->isBookmark());
    }

    // The first showing lists the newest first, although the type is 1;
    // the sort button then toggles; later showings use type 1 at once.
    void bookmarkOrder()
    {
        // The add times are 10, 30 and 20, so newest first is b, c, a and oldest first is a, c, b.
        addBookmark("a", "p1", 1, 10);
        addBookmark("b", "p2", 2, 30);
        addBookmark("c", "p3", 3, 20);
        VEXOBookshelfView* view = showView();
        TAP_TAB(VEXOBookshelfView::kBookmarkTab);
        VEXOBookMark* list = view->bookMarkView();
        QCOMPARE(shown(list->bookMarkTable()), (QStringList { "b:p2", "c:p3", "a:p1" }));
        QCOMPARE(list->sortType(), 1);
        // The header counts the stored bookmarks, here 3.
        QCOMPARE(list->headerLabel()->text(), QStringLiteral("目前有3个书签"));

        // The first tap turns the type to 0 with the "排序↓" title, but the rows keep their
        // newest-first order.
        PERSON_TAP(view->sortButton());
        QCOMPARE(view->sortButton()->title(), QStringLiteral("排序↓"));
        QCOMPARE(list->sortType(), 0);
        QCOMPARE(shown(list->bookMarkTable()), (QStringList { "b:p2", "c:p3", "a:p1" }));
        // The second tap turns the type back to 1, and only now do the rows go oldest first.
        PERSON_TAP(view->sortButton());
        QCOMPARE(view->sortButton()->title(), QStringLiteral("排序↑"));
        QCOMPARE(shown(list->bookMarkTable()), (QStringList { "a:p1", "c:p3", "b:p2" }));

        // This tap sets type 0. Leaving the tab and coming back shows oldest first again, in
        // type-1 order.
        PERSON_TAP(view->sortButton());
        TAP_TAB(VEXOBookshelfView::kShelfTab);
        TAP_TAB(VEXOBookshelfView::kBookmarkTab);
        QCOMPARE(shown(list->bookMarkTable()), (QStringList { "a:p1", "c:p3", "b:p2" }));

        // Row 0 is now "a", stored with page index 1 and the chapter name from fillPlace.
        auto* cell = dynamic_cast<VEXOMyBookmarkCell*>(list->bookMarkTable()->cellForRowAtIndexPath({ 0, 0 }));
        QVERIFY(cell);
        // Page index 1 is shown as page 2: the label counts from 1.
        QCOMPARE(cell->chapterLabel()->text(), QStringLiteral("添加章节:  第3话 第2页"));
        QVERIFY(cell->dateLabel()->text().startsWith(QStringLiteral("添加日期:  19")));
    }

    // A page marked in the reader, with its place in the chapter's page list
    // from the site as the reader stores it (counting from 0): the list
    // numbers it from 1 as the reader does, and its row opens that page.
    // The chapter's name is shown as it is.
    void bookmarkPageNumber_data()
    {
        // An empty chapterName means the site's own chapter name. The last row uses a name with %1
        // and %2 to check that the name is shown literally and is not formatted.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("chapterName");
        QTest::newRow("fifth page") << "fifth" << QString();
        QTest::newRow("first page") << "first" << QString();
        QTest::newRow("last page") << "last" << QString();
        QTest::newRow("name with placeholders") << "fifth" << QStringLiteral("第%1话 %2");
    }
    void bookmarkPageNumber()
    {
        QFETCH(QString, where);
        QFETCH(QString, chapterName);
        // The chapter of the stand-in with the most pages.
        devsite::ChapterRef chapter;
        // Keeps the chapter with the most pages among the kind-0 comics. The strict comparison
        // keeps the first one on a tie.
        QString comicName;
        for (const QString& id : m_site->comicIdsOfKind(0)) {
            const devsite::ComicRef comic = *m_site->comic(id);
            for (const devsite::ChapterRef& c : comic.chapters) {
                if (c.pageCount > chapter.pageCount) {
                    chapter = c;
                    comicName = comic.name;
                }
            }
        }
        // At least 5 pages are needed because the "fifth" rows use index 4.
        QVERIFY(chapter.pageCount >= 5);
        const QList<VEXOPageInfoDTO> pages = pageListFromSite(chapter.chapterId);
        QCOMPARE(pages.size(), chapter.pageCount);
        // first → 0, last → size - 1, anything else → 4. With 12 pages, "last" gives index 11,
        // shown as page 12.
        const int index = where == QLatin1String("first") ? 0 : where == QLatin1String("last") ? int(pages.size()) - 1 : 4;

        // Stored as the reader stores a mark: the page id from the site's list and its zero-based
        // position as pageIndex.
        auto* mark = db().managedObjectContext()->insertNewObject<Bookmark>();
        mark->setComicId(chapter.comicId);
        mark->setComicName(comicName);
        mark->setChapterId(chapter.chapterId);
        mark->setChapterName(chapterName.isEmpty() ? chapter.name : chapterName);
        mark->setChapterIndex(chapter.index);
        mark->setPageId(pages.at(index).pageId());
        mark->setPageIndex(index);
        mark->setAddBookmarkTime(at(1700000000));
        QVERIFY(db().save());

        VEXOBookshelfView* view = showView();
        TAP_TAB(VEXOBookshelfView::kBookmarkTab);
        platform::TableView* table = view->bookMarkView()->bookMarkTable();
        auto* cell = dynamic_cast<VEXOMyBookmarkCell*>(table->cellForRowAtIndexPath({ 0, 0 }));
        QVERIFY(cell);
        // .arg() is applied only to the page part, so placeholders in the chapter name reach the
        // label unchanged.
        QCOMPARE(cell->chapterLabel()->text(),
            QStringLiteral("添加章节:  ") + (chapterName.isEmpty() ? chapter.name : chapterName)
                + QStringLiteral(" 第%1页").arg(index + 1));
        // The store keeps the reader's own count.
        QCOMPARE(db().getBookmark().first()->pageIndex(), index);

        // Tapping the row's content asks the root screen for one reader at the marked chapter and
        // page.
        PERSON_TAP(cell->contentView());
        QCOMPARE(m_root->readers.size(), 1);
        QCOMPARE(m_root->readers.first().chapterId, chapter.chapterId);
        QCOMPARE(m_root->readers.first().pageId, pages.at(index).pageId());
        // The site numbers its pages from 1 in their ids: the page opened is
        // the one the row names.
        QCOMPARE(pages.at(index).pageId(), QString::number(chapter.chapterId.toLongLong() * 100 + index + 1));
    }

    // Two bookmarks of one comic: the delete takes exactly the one shown.
    void bookmarkDelete()
    {
        // Same comic, different pages: "p1" at time 10 and "p2" at time 20, so a delete by comic
        // id alone would take both.
        addBookmark("a", "p1", 1, 10);
        addBookmark("a", "p2", 2, 20);
        VEXOBookshelfView* view = showView();
        TAP_TAB(VEXOBookshelfView::kBookmarkTab);
        PERSON_TAP(view->editButton());
        VEXOBookMark* list = view->bookMarkView();
        // After the edit tap the older mark is listed first, unlike the newest-first order of a
        // first showing.
        QCOMPARE(shown(list->bookMarkTable()), (QStringList { "a:p1", "a:p2" }));
        auto* older = dynamic_cast<VEXOMyBookmarkCell*>(list->bookMarkTable()->cellForRowAtIndexPath({ 0, 0 }));
        QVERIFY(older && older->editBtn()->isVisible());
        // The row's delete button is visible only in edit mode. Tapping it removes that one row
        // from the table and the store.
        PERSON_TAP(older->editBtn());
        QCOMPARE(shown(list->bookMarkTable()), QStringList { "a:p2" });
        const QList<Bookmark*> left = db().getBookmark();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first()->pageId(), QStringLiteral("p2"));
        // The header follows the store's new count.
        QCOMPARE(list->headerLabel()->text(), QStringLiteral("目前有1个书签"));

        // Leaving edit mode hides the delete buttons on the remaining rows.
        PERSON_TAP(view->editButton());
        auto* cell = dynamic_cast<VEXOMyBookmarkCell*>(list->bookMarkTable()->cellForRowAtIndexPath({ 0, 0 }));
        QVERIFY(cell && !cell->editBtn()->isVisible());
    }

    void recentReadOrderAndDate()
    {
        // The late local hour means a label made from the UTC date would read the next day
        // wherever local time is behind UTC.
        const QDateTime lateEvening(QDate(2015, 3, 5), QTime(23, 30), Qt::LocalTime);
        addRecentRead("old", lateEvening);
        addRecentRead("new", lateEvening.addDays(2));
        // Inserted as old, new, mid, so the shown order cannot come from insertion order.
        addRecentRead("mid", lateEvening.addDays(1));
        VEXOBookshelfView* view = showView();
        TAP_TAB(VEXOBookshelfView::kRecentTab);
        VEXORecendRead* list = view->recendReadView();
        QCOMPARE(shown(list->recendReadTableView()), (QStringList { "new", "mid", "old" }));
        QCOMPARE(list->recendReadType(), 1);
        // As with bookmarks, the first sort tap keeps newest first, and the second shows oldest
        // first.
        PERSON_TAP(view->sortButton());
        QCOMPARE(shown(list->recendReadTableView()), (QStringList { "new", "mid", "old" }));
        PERSON_TAP(view->sortButton());
        QCOMPARE(shown(list->recendReadTableView()), (QStringList { "old", "mid", "new" }));

        auto* cell = dynamic_cast<VEXOMyRecentreadCell*>(list->recendReadTableView()->cellForRowAtIndexPath({ 0, 0 }));
        QVERIFY(cell);
        QCOMPARE(cell->dateLabel()->text(), QStringLiteral("2015-03-05"));
        // A recent-read label names only the chapter, with no page.
        QCOMPARE(cell->chapterLabel()->text(), QStringLiteral("最后阅读:  第3话"));
    }

    // Deleting a recent read takes the comic's row out of the list and the
    // store; its reading position for the comic page stays.
    void recentReadDelete()
    {
        // Comic "a" is read at time 100 and "b" at 200, so "a" is the older one.
        addRecentRead("a", at(100));
        addRecentRead("b", at(200));
        // addReadHistoryWithComic accepts these plain structs, so only the three id getters are
        // supplied. Their ids match the row addRecentRead made for comic "a".
        struct Comic {
            QString comicId() const { return QStringLiteral("a"); }
        };
        struct Chapter {
            QString chapterId() const { return QStringLiteral("ch-a"); }
        };
        struct Page {
            QString pageId() const { return QStringLiteral("pg-a"); }
        };
        // Stores a reading position for comic "a"; the case checks it survives the delete.
        QVERIFY(db().addReadHistoryWithComic(Comic {}, Chapter {}, Page {}));

        VEXOBookshelfView* view = showView();
        TAP_TAB(VEXOBookshelfView::kRecentTab);
        PERSON_TAP(view->editButton());
        VEXORecendRead* list = view->recendReadView();
        // In edit mode the list is in its type-1 order: oldest first.
        auto* cell = dynamic_cast<VEXOMyRecentreadCell*>(list->recendReadTableView()->cellForRowAtIndexPath({ 0, 0 }));
        QVERIFY(cell);
        QCOMPARE(cell->recendRead().comicId(), QStringLiteral("a"));
        // Removes only comic "a"'s recent-read row, from the table and from the store.
        PERSON_TAP(cell->editBtn());
        QCOMPARE(shown(list->recendReadTableView()), QStringList { "b" });
        QCOMPARE(db().getRecentReadInfo().size(), 1);
        QVERIFY(db().getReadHistoryWithComic(QStringLiteral("a")));
    }

    // The bookmark rows cover both edit modes: a row's content opens the reader even in edit mode.
    void rowsOpenTheReader_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("editing");
        QTest::newRow("bookmark") << int(VEXOBookshelfView::kBookmarkTab) << false;
        QTest::newRow("bookmark in edit mode") << int(VEXOBookshelfView::kBookmarkTab) << true;
        QTest::newRow("recent read") << int(VEXOBookshelfView::kRecentTab) << false;
    }
    void rowsOpenTheReader()
    {
        QFETCH(int, tab);
        QFETCH(bool, editing);
        // Both rows are for comic "42" in chapter "ch-42". Only the page differs: "p7" for the
        // bookmark and "pg-42" for the recent read.
        addBookmark("42", "p7", 7, 10);
        addRecentRead("42", at(10));
        VEXOBookshelfView* view = showView();
        TAP_TAB(tab);
        if (editing)
            PERSON_TAP(view->editButton());
        platform::TableView* table = tab == VEXOBookshelfView::kBookmarkTab ? view->bookMarkView()->bookMarkTable()
                                                                            : view->recendReadView()->recendReadTableView();
        // Taps the first row's content view, not its delete button.
        PERSON_TAP(table->cellForRowAtIndexPath({ 0, 0 })->contentView());
        // Exactly one reader is opened for one tap.
        QCOMPARE(m_root->readers.size(), 1);
        QCOMPARE(m_root->readers.first().comicId, QStringLiteral("42"));
        QCOMPARE(m_root->readers.first().chapterId, QStringLiteral("ch-42"));
        QCOMPARE(m_root->readers.first().pageId,
            tab == VEXOBookshelfView::kBookmarkTab ? QStringLiteral("p7") : QStringLiteral("pg-42"));
    }

    // Empty lists show their one row, which does nothing when tapped.
    void emptyLists_data()
    {
        // For each tab, the two texts its placeholder row shows when the list is empty.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("bookmarks") << int(VEXOBookshelfView::kBookmarkTab) << "您还没有添加过任何书签！"
                                   << "为您喜欢的漫画贴个书签吧，方便您查找。";
        QTest::newRow("recent reads") << int(VEXOBookshelfView::kRecentTab) << "您还没有阅读过任何漫画哦!"
                                      << "没有喜欢的漫画？去推荐看看吧！";
        QTest::newRow("shelf") << int(VEXOBookshelfView::kShelfTab) << "您还没有收藏本地漫画！"
                               << "看到喜欢的漫画就可以加入书架哦。";
    }
    void emptyLists()
    {
        QFETCH(int, tab);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // init() leaves shelf entries alone, so every data row empties the shelf here. The loop
        // walks its own list while entries are deleted.
        VEXOBookShelfManager& shelf = VEXOAppGlobalData::shareAppGlobalData().bookShelfManager();
        for (const VEXOBookShelf& e : QList<VEXOBookShelf>(shelf.getAllBookshelf()))
            shelf.deleteBookshelf(e);
        VEXOBookshelfView* view = showView();
        TAP_TAB(tab);
        platform::TableView* table = tab == VEXOBookshelfView::kBookmarkTab ? view->bookMarkView()->bookMarkTable()
            : tab == VEXOBookshelfView::kRecentTab                       ? view->recendReadView()->recendReadTableView()
                                                                         : view->bookShelfView()->bookshelfTableView();
        // An empty list has exactly one row, the placeholder.
        QCOMPARE(shown(table), QStringList { "(empty)" });
        auto* cell = dynamic_cast<VEXOBookshelfEmptyCell*>(table->cellForRowAtIndexPath({ 0, 0 }));
        QCOMPARE(cell->firstLabel()->text(), first);
        QCOMPARE(cell->secondLabel()->text(), second);
        // Its texts are seen: the row is tall enough for them.
        QVERIFY(cell->height() >= cell->secondLabel()->geometry().bottom());
        // The tap opens no reader and makes no page.
        PERSON_TAP(cell->contentView());
        QVERIFY(m_root->readers.isEmpty());
        QCOMPARE(m_root->pagesMade, 0);
        // The bookmark header reports zero marks.
        if (tab == VEXOBookshelfView::kBookmarkTab)
            QCOMPARE(view->bookMarkView()->headerLabel()->text(), QStringLiteral("目前有0个书签"));
        // The shelf header reports zero entries.
        if (tab == VEXOBookshelfView::kShelfTab)
            QCOMPARE(view->bookShelfView()->headerLabel()->text(), QStringLiteral("已收藏0本,还可以收藏500本"));
    }
};

// Makes the application and runs the private slots: initTestCase once, then init, the case and
// cleanup for each case and data row, and cleanupTestCase last.
QTEST_MAIN(TestBookshelfView)
#include "tst_bookshelfview.moc"
