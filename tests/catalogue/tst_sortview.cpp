// The category list against the stand-in site: what each dock category and
// each menu entry asks for, the menus themselves, paging with its failures
// and its short-list rule, filter changes while a page is pending, the two
// layouts and opening comics.

#include "CatalogueFixture.h"

#include "catalogue/VEXOCommonCell.h"
#include "catalogue/VEXOSortCell.h"
#include "catalogue/VEXOSortView.h"
#include "common/LumRefreshTableHeaderView.h"
#include "common/VEXOUtility.h"
#include "common/VEXONetWorkNoLinking.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "platform/RemoteImageLoader.h"
#include "platform/RemoteImageView.h"
#include "platform/TableView.h"
#include "support/Person.h"

#include <QTest>

using cataloguetest::Fixture;

namespace {

// The comics of the demo content that a list request for the filter finds.
QStringList comicsWhere(devsite::DevSite& site, const std::function<bool(const devsite::ComicRef&)>& match)
{
    QStringList ids;
    for (const QString& id : site.comicIds()) {
        if (match(*site.comic(id)))
            ids << id;
    }
    return ids;
}

QStringList idsOf(const QList<VEXOSortDTO>& list)
{
    QStringList ids;
    for (const VEXOSortDTO& c : list)
        ids << c.comicId();
    return ids;
}

} // namespace

class TestSortView : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> m_fx;
    QPointer<VEXOSortView> m_view;

    // What the root screen does for a dock category button.
    void showType(int type)
    {
        m_view->setComicCategory(1);
        m_view->setComicType(type);
        m_view->begainRequestData();
        QTRY_VERIFY(!m_view->request().isRunning());
    }

    void waitIdle() { QTRY_VERIFY(!m_view->request().isRunning() && !m_view->isReloading() && !m_view->isReloadingUp()); }

    void choose(int headTag, int entryTag)
    {
        platform::ImageButton* head = m_view->headButton(headTag);
        PERSON_TAP(head);
        VEXOCategoryMenu* menu = headTag == VEXOSortView::kThemeButtonTag
            ? static_cast<VEXOCategoryMenu*>(m_view->themeMenu())
            : headTag == VEXOSortView::kSerialButtonTag ? static_cast<VEXOCategoryMenu*>(m_view->serialMenu())
                                                        : static_cast<VEXOCategoryMenu*>(m_view->sortMenu());
        QVERIFY(menu->isOpen());
        QTRY_COMPARE(menu->geometry(), menu->openFrame());
        platform::ImageButton* entry = menu->entryWithTag(entryTag);
        QVERIFY(entry);
        PERSON_TAP(entry);
        QVERIFY(!menu->isOpen());
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<Fixture>();
        QVERIFY(m_fx->start());
        m_view = new VEXOSortView(QRect(0, 0, 511, 694), m_fx->root.get(), m_fx->root.get());
        m_view->setDelegate(m_fx->root.get());
        m_view->show();
        m_view->sortToOrientation(3);
    }

    void cleanup()
    {
        delete m_view;
        m_fx.reset();
    }

    // Each dock category and each menu entry, read back from the site's log.
    void requestValues_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("argname");
        QTest::addColumn<QString>("argval");
        QTest::addColumn<int>("category");
        const int theme = VEXOSortView::kThemeButtonTag;
        const int serial = VEXOSortView::kSerialButtonTag;
        const int sort = VEXOSortView::kSortButtonTag;
        QTest::addRow("boys") << 1 << 0 << 0 << "cate" << "1" << 1;
        QTest::addRow("girls") << 2 << 0 << 0 << "cate" << "2" << 1;
        QTest::addRow("danmei") << 4 << 0 << 0 << "cate" << "3" << 1;
        QTest::addRow("picture books") << 8 << 0 << 0 << "cate" << "4" << 1;
        const char* themes[] = { "1", "2", "3", "4", "5", "6", "7", "9", "11", "8" };
        for (int i = 0; i < 10; ++i)
            QTest::addRow("theme entry %d", 118 + i) << 1 << theme << 118 + i << "theme" << themes[i] << 0;
        QTest::addRow("serialising") << 1 << serial << 128 << "serial" << "0" << 2;
        QTest::addRow("finished") << 1 << serial << 129 << "serial" << "1" << 2;
        const char* sorts[] = { "0", "23", "1", "4", "9", "7", "20", "5" };
        for (int i = 0; i < 8; ++i)
            QTest::addRow("sort entry %d", 130 + i) << 1 << sort << 130 + i << "sort" << sorts[i] << 3;
    }

    void requestValues()
    {
        QFETCH(int, type);
        QFETCH(int, head);
        QFETCH(int, entry);
        QFETCH(QString, argname);
        QFETCH(QString, argval);
        QFETCH(int, category);
        showType(type);
        if (entry) {
            m_fx->site->clearRequestLog();
            choose(head, entry);
            QCOMPARE(m_view->lastChosenEntry(), entry);
            QTRY_COMPARE(m_fx->requests("ios/pad/list.php").size(), 1);
            waitIdle();
        }
        const devsite::RequestRecord sent = m_fx->requests("ios/pad/list.php").last();
        QCOMPARE(sent.query.value("argname"), argname);
        QCOMPARE(sent.query.value("argval"), argval);
        QCOMPARE(sent.query.value("page"), QStringLiteral("0"));
        QCOMPARE(sent.query.value("size"), QStringLiteral("30"));
        QCOMPARE(m_view->comicCategory(), category);
        // The rows shown are the filter's.
        const QStringList expected = comicsWhere(*m_fx->site, [&](const devsite::ComicRef& c) {
            if (argname == "cate")
                return QString::number(c.cate) == argval;
            if (argname == "theme")
                return c.themes.contains(argval);
            if (argname == "serial")
                return QString::number(c.serial) == argval;
            return true;
        });
        const QStringList shown = idsOf(m_view->list());
        if (argname == "sort") {
            QCOMPARE(shown.size(), qMin(30, int(expected.size())));
        } else {
            QStringList sortedShown = shown;
            sortedShown.sort();
            QStringList all = expected;
            all.sort();
            QCOMPARE(sortedShown, all);
        }
        // The finished list says so in every row.
        if (argname == "serial" && argval == "1" && !shown.isEmpty()) {
            auto* cell = qobject_cast<VEXOSortCell*>(
                m_view->tableView()->cellForRowAtIndexPath(platform::IndexPath(0, 0)));
            QVERIFY(cell);
            QCOMPARE(cell->updateAgeLabel()->text(), QStringLiteral("已完结"));
        }
    }

    void menusOpenOneAtATimeAndShowTheChoice()
    {
        showType(1);
        platform::ImageButton* themeButton = m_view->headButton(VEXOSortView::kThemeButtonTag);
        platform::ImageButton* sortButton = m_view->headButton(VEXOSortView::kSortButtonTag);
        // As the list first shows: all closed, the theme button pressed.
        QVERIFY(!m_view->themeMenu()->isOpen() && !m_view->serialMenu()->isOpen() && !m_view->sortMenu()->isOpen());
        QCOMPARE(m_view->themeMenu()->height(), 0);

        PERSON_TAP_AT(themeButton, QPoint(5, 5));
        QVERIFY(m_view->themeMenu()->isOpen());
        PERSON_TAP_AT(sortButton, QPoint(5, 5));
        QVERIFY(m_view->sortMenu()->isOpen());
        QVERIFY(!m_view->themeMenu()->isOpen());
        QTRY_COMPARE(m_view->themeMenu()->height(), 0);
        QTRY_COMPARE(m_view->sortMenu()->height(), 260);
        QCOMPARE(sortButton->backgroundImage(platform::ImageButton::State::Normal).cacheKey(),
            platform::ImageLibrary::pixmap("btnbackgroundthreepressed.png").cacheKey());
        PERSON_TAP_AT(sortButton, QPoint(5, 5));
        QVERIFY(!m_view->sortMenu()->isOpen());

        // A theme choice is shown in its own menu only.
        choose(VEXOSortView::kThemeButtonTag, 121);
        waitIdle();
        const qint64 pressedKey = platform::ImageLibrary::pixmap("btnbackgroundfourpressed.png").cacheKey();
        PERSON_TAP_AT(sortButton, QPoint(5, 5));
        for (platform::ImageButton* entry : m_view->sortMenu()->entries())
            QVERIFY(entry->backgroundImage(platform::ImageButton::State::Normal).cacheKey() != pressedKey);
        PERSON_TAP_AT(themeButton, QPoint(5, 5));
        QCOMPARE(m_view->themeMenu()->entryWithTag(121)->backgroundImage(platform::ImageButton::State::Normal)
                     .cacheKey(),
            pressedKey);
        // The layout toggle closes an open menu.
        QVERIFY(m_view->themeMenu()->isOpen());
        PERSON_TAP(m_view->layoutButton());
        QVERIFY(!m_view->themeMenu()->isOpen());
    }

    // The whole catalogue by update: page 0, 1 and 2 appended in order, the
    // empty third page told, a failed page asked for again.
    void pagesAppendInOrderAndAFailedPageIsRetried()
    {
        m_view->setComicCategory(3);
        m_view->setComicSort(0);
        m_view->begainRequestData();
        waitIdle();
        QCOMPARE(m_view->list().size(), 30);
        QVERIFY(m_view->refreshFooter());
        const QStringList first = idsOf(m_view->list());

        // Page 1 fails: it stays page 0, loading ends, the placeholder says so.
        m_fx->site->setFault("ios/pad/list.php", { devsite::Fault::Reset, 0, 2 });
        platform::TableView* table = m_view->tableView();
        table->setContentOffset(QPointF(0, table->maximumContentOffset().y()));
        cataloguetest::drag(table, -200);
        QTRY_VERIFY(m_fx->requests("ios/pad/list.php").size() >= 2); // the client may try a reset twice
        waitIdle();
        QCOMPARE(m_fx->requests("ios/pad/list.php").last().query.value("page"), QStringLiteral("1"));
        QCOMPARE(m_view->request().page(), 0);
        QVERIFY(m_view->placeholder());
        QCOMPARE(m_view->placeholder()->contextLabel()->text(), QStringLiteral("请求服务器失败，网络信号不是太好哟~"));
        QCOMPARE(m_view->refreshFooter()->state(), LumRefreshNormal);
        QTRY_COMPARE(table->contentInset(), QMarginsF());
        QCOMPARE(m_view->list().size(), 30);

        // Asked again as page 1; the fresh rows take the placeholder away.
        m_view->placeholder()->hide();
        qsizetype sent = m_fx->requests("ios/pad/list.php").size();
        table->setContentOffset(QPointF(0, table->maximumContentOffset().y()));
        cataloguetest::drag(table, -200);
        QTRY_COMPARE(m_fx->requests("ios/pad/list.php").size(), sent + 1);
        waitIdle();
        QCOMPARE(m_fx->requests("ios/pad/list.php").last().query.value("page"), QStringLiteral("1"));
        QCOMPARE(m_view->list().size(), 40);
        QCOMPARE(idsOf(m_view->list()).mid(0, 30), first);
        QTRY_VERIFY(!m_view->placeholder());

        // Page 2 is empty: the rows stay and the notice tells.
        sent = m_fx->requests("ios/pad/list.php").size();
        table->setContentOffset(QPointF(0, table->maximumContentOffset().y()));
        cataloguetest::drag(table, -200);
        QTRY_COMPARE(m_fx->requests("ios/pad/list.php").size(), sent + 1);
        waitIdle();
        QCOMPARE(m_fx->requests("ios/pad/list.php").last().query.value("page"), QStringLiteral("2"));
        QCOMPARE(m_view->list().size(), 40);
        platform::ProgressHUD* notice = platform::ProgressHUD::HUDForView(m_view);
        QVERIFY(notice);
        QCOMPARE(notice->labelText(), QStringLiteral("该分类中优质漫画就这么多，看看其他分类O(∩_∩)O~"));
        const QStringList all = idsOf(m_view->list());
        const QSet<QString> unique(all.begin(), all.end());
        QCOMPARE(unique.size(), 40);
    }

    // A list shorter than the table pages only when pulled past the
    // table's foot.
    void shortListPagesOnlyPastTheTablesFoot()
    {
        // The sports theme in the grid: fewer rows than fill the table.
        PERSON_TAP(m_view->layoutButton());
        QCOMPARE(m_view->sortTableType(), 0);
        m_view->setComicCategory(0);
        m_view->setComicTheme(513);
        m_view->begainRequestData();
        waitIdle();
        platform::TableView* table = m_view->tableView();
        QVERIFY(!m_view->list().isEmpty());
        QVERIFY(table->contentSize().height() + 100 < table->height());
        m_fx->site->clearRequestLog();
        // Past the rows' foot but not the table's: nothing.
        cataloguetest::drag(table, -120);
        waitIdle();
        QTest::qWait(50);
        QCOMPARE(m_fx->requests("ios/pad/list.php").size(), 0);
        QCOMPARE(m_view->refreshFooter()->state(), LumRefreshNormal);
        // Past the table's foot: the next page.
        cataloguetest::drag(table, -500);
        QTRY_COMPARE(m_fx->requests("ios/pad/list.php").size(), 1);
        QCOMPARE(m_fx->requests("ios/pad/list.php").last().query.value("page"), QStringLiteral("1"));
        waitIdle();
    }

    // A menu choice while page 2 is still on its way: only the new filter's
    // rows show.
    void filterChangeWhileAPageIsPending()
    {
        m_view->setComicCategory(3);
        m_view->setComicSort(0);
        m_view->begainRequestData();
        waitIdle();
        platform::TableView* table = m_view->tableView();
        table->setContentOffset(QPointF(0, table->maximumContentOffset().y()));
        cataloguetest::drag(table, -200);
        QTRY_COMPARE(m_view->list().size(), 40);
        waitIdle();
        m_fx->site->setFault("ios/pad/list.php", { devsite::Fault::Delay, 600, 1 });
        table->setContentOffset(QPointF(0, table->maximumContentOffset().y()));
        cataloguetest::drag(table, -200);
        QTRY_VERIFY(m_view->request().isRunning());
        QCOMPARE(m_view->request().page(), 2);
        choose(VEXOSortView::kSerialButtonTag, 129);
        waitIdle();
        QTest::qWait(800); // the slow page's time has passed
        const QStringList finished
            = comicsWhere(*m_fx->site, [](const devsite::ComicRef& c) { return c.serial == 1; });
        QStringList shown = idsOf(m_view->list());
        shown.sort();
        QStringList expected = finished;
        expected.sort();
        QCOMPARE(shown, expected);
        QCOMPARE(m_view->request().page(), 0);
        QCOMPARE(m_fx->requests("ios/pad/list.php").last().query.value("argname"), QStringLiteral("serial"));
    }

    void gridRowsHoldThreeAndSpareItemsOpenNothing()
    {
        showType(2);
        const int n = int(m_view->list().size());
        QVERIFY(n > 0);
        QCOMPARE(m_view->tableView()->numberOfRowsInSection(0), n);
        PERSON_TAP(m_view->layoutButton());
        QCOMPARE(m_view->sortTableType(), 0);
        QCOMPARE(m_view->list().size(), n);
        QCOMPARE(m_view->tableView()->numberOfRowsInSection(0), (n + 2) / 3);

        const int lastRow = (n + 2) / 3 - 1;
        m_view->tableView()->scrollToRowAtIndexPath(platform::IndexPath(0, lastRow),
            platform::TableView::ScrollPosition::Bottom, false);
        platform::TableViewCell* row = m_view->tableView()->cellForRowAtIndexPath(platform::IndexPath(0, lastRow));
        QVERIFY(row);
        for (int i = 0; i < 3; ++i) {
            auto* item = qobject_cast<VEXOCommonCell*>(
                platform::viewWithTag(row->contentView(), VEXOSortView::kFirstGridItemTag + i));
            QVERIFY(item);
            const bool spare = lastRow * 3 + i >= n;
            QCOMPARE(item->record().has_value(), !spare);
            QCOMPARE(item->isVisible(), !spare);
            if (spare) {
                item->execute();
                QCOMPARE(m_fx->pagesMade, 0);
            }
        }
        // The first item of the last row opens its comic.
        auto* first = qobject_cast<VEXOCommonCell*>(
            platform::viewWithTag(row->contentView(), VEXOSortView::kFirstGridItemTag));
        PERSON_TAP(first->coverButton());
        QCOMPARE(m_fx->pagesMade, 1);
        QCOMPARE(m_fx->root->comicPage()->comicIds, QStringList { m_view->list().at(lastRow * 3).comicId() });
        QCOMPARE(m_fx->root->slidesIn, 1);
    }

    void openingComics()
    {
        showType(1);
        platform::TableView* table = m_view->tableView();
        // Offline: the alert and nothing else.
        m_fx->online = false;
        platform::TableViewCell* row0 = table->cellForRowAtIndexPath(platform::IndexPath(0, 0));
        PERSON_TAP_AT(row0, QPoint(300, 100));
        QVERIFY(Fixture::alert());
        QCOMPARE(Fixture::alert()->message(), QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"));
        QCOMPARE(Fixture::alert()->title(), QStringLiteral("温馨提醒"));
        QCOMPARE(m_fx->pagesMade, 0);
        Fixture::alert()->clickButton(0);

        m_fx->online = true;
        PERSON_TAP_AT(row0, QPoint(300, 100));
        QCOMPARE(m_fx->pagesMade, 1);
        cataloguetest::FakeComicPage* page = m_fx->root->comicPage();
        QVERIFY(page);
        QCOMPARE(page->geometry(), QRect(363, 0, 661, 768));
        // A second comic reuses the open page.
        platform::TableViewCell* row1 = table->cellForRowAtIndexPath(platform::IndexPath(0, 1));
        QVERIFY(row1);
        PERSON_TAP_AT(row1, QPoint(300, 100));
        QCOMPARE(m_fx->pagesMade, 1);
        QCOMPARE(page->comicIds, (QStringList { m_view->list().at(0).comicId(), m_view->list().at(1).comicId() }));
        QCOMPARE(page->reloads, 1);
        // Turned, the open page follows.
        m_fx->root->orientation = 1;
        m_view->sortToOrientation(1);
        QCOMPARE(page->geometry(), QRect(293, 0, 475, 1024));
        QCOMPARE(page->orientation, 1);
        // It slides out: it goes, and the root slides back.
        QPointer<QWidget> gone(page);
        page->delegate->removeComicHomePage(page);
        QTRY_VERIFY(!gone);
        QCOMPARE(m_fx->root->slidesOut, 1);
    }

    void failureTextsFollowTheNetwork_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("text");
        QTest::addRow("online") << true << QStringLiteral("请求服务器失败，网络信号不是太好哟~");
        QTest::addRow("offline") << false << QStringLiteral("请求服务器失败，点击屏幕重新请求哦~！");
    }

    void failureTextsFollowTheNetwork()
    {
        QFETCH(bool, online);
        QFETCH(QString, text);
        m_fx->site->setFault("ios/pad/list.php", { devsite::Fault::Reset, 0, 3 });
        m_view->setComicCategory(1);
        m_view->setComicType(1);
        m_view->begainRequestData();
        m_fx->online = online; // as the network goes while the request runs
        QTRY_VERIFY(m_view->placeholder());
        QCOMPARE(m_view->placeholder()->contextLabel()->text(), text);
        QVERIFY(m_view->list().isEmpty());
        // Starting over without a network: the alert, nothing sent.
        m_fx->online = false;
        m_fx->site->clearRequestLog();
        m_view->begainRequestData();
        QVERIFY(Fixture::alert());
        QTest::qWait(20);
        QCOMPARE(m_fx->requests("ios/pad/list.php").size(), 0);
    }

    // The site went away, the app saw it, and the site came back: the
    // person's next retry (a tap on the placeholder, a pull-down) loads,
    // whatever the app last knew of the network.
    void retryAfterTheSiteComesBack_data()
    {
        QTest::addColumn<bool>("byPull");
        QTest::addRow("placeholder tap") << false;
        QTest::addRow("pull-down") << true;
    }
    void retryAfterTheSiteComesBack()
    {
        QFETCH(bool, byPull);
        VEXOCatalogueUtility::setNetworkProbe({}); // the app's own probe
        if (byPull) {
            // The app's own probe may be asked before the list goes out.
            showType(1);
            QTRY_VERIFY(!m_view->list().isEmpty());
        } else {
            m_fx->site->setFault("ios/pad/list.php", { devsite::Fault::Reset, 0, 3 });
            showType(1);
            QTRY_VERIFY(m_view->placeholder());
        }
        m_fx->site->stop();
        QTRY_VERIFY(!VEXOUtility::isExistenceNetwork());
        // Each question also sets off a probe in the background: the last
        // one ends (refused) while the site is still down.
        QTest::qWait(300);
        if (!byPull) {
            // A tap while the site is down says so, and the placeholder stays.
            PERSON_TAP(m_view->placeholder());
            QTRY_VERIFY(platform::ProgressHUD::HUDForView(m_view->placeholder()));
        }

        QVERIFY2(m_fx->site->startAgain(), qPrintable(m_fx->site->errorString()));
        if (byPull)
            cataloguetest::drag(m_view->tableView(), 300);
        else
            PERSON_TAP(m_view->placeholder());
        QTRY_COMPARE(m_fx->requests("ios/pad/list.php").size(), 1);
        waitIdle();
        QVERIFY(!Fixture::alert());
        QVERIFY(!m_view->placeholder());
        QVERIFY(!m_view->list().isEmpty());
    }

    // A row given a cover that was fetched before shows it at the row's
    // size at once: its first frame must not draw the whole picture scaled
    // down.
    void fetchedCoversShowAtOnceAtTheirSize()
    {
        showType(1);
        QVERIFY(!m_view->list().isEmpty());
        VEXOSortDTO comic = m_view->list().first();
        // An address no row has shown yet: the loader holds the picture,
        // the rows' own pictures do not.
        comic.setComicCover(comic.comicCover() + QStringLiteral("?again"));
        QImage fetched;
        QObject context;
        platform::RemoteImageLoader::shared()->load(
            QUrl(comic.comicCover()), &context, [&fetched](const QImage& image) { fetched = image; });
        QTRY_VERIFY(!fetched.isNull());

        VEXOSortCell cell(QStringLiteral("VEXOSortCell"));
        platform::RemoteImageView* cover = cell.coverView();
        QVERIFY(fetched.size() != cover->size());
        cell.setComicList(comic);
        QVERIFY(!cover->image().isNull());
        QCOMPARE(cover->image().size(), cover->size());
    }
};

QTEST_MAIN(TestSortView)
#include "tst_sortview.moc"
