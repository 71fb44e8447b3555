// The search screen against the stand-in site: the keyword cloud, the
// history panel and its file, searching from the bar, the cloud and the
// history, the results with their header and empty row, opening a result,
// and the failure alert.

#include "CatalogueFixture.h"

#include "catalogue/VEXOCloudTagView.h"
#include "catalogue/VEXOComicListCell.h"
#include "catalogue/VEXOComicListView.h"
#include "catalogue/VEXOFontView.h"
#include "catalogue/VEXOSearchHistoryView.h"
#include "catalogue/VEXOSearchView.h"
#include "common/VEXOUtility.h"
#include "model/VEXOHistory.h"
#include "platform/AlertView.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/TableView.h"
#include "store/VEXOPersistenceManager.h"
#include "support/Person.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using cataloguetest::Fixture;

class TestSearchView : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> m_fx;
    QPointer<VEXOSearchView> m_view;

    void makeView()
    {
        m_view = new VEXOSearchView(QRect(0, 0, 511, 694), m_fx->root.get(), m_fx->root.get());
        m_view->setDelegate(m_fx->root.get());
        m_view->show();
        m_view->begainRequestData();
        m_view->searchToOrientation(3);
        QTRY_VERIFY(m_view->cloudTagView());
    }

    void waitForSearch() { QTRY_VERIFY(!m_view->searchService().isRunning()); }

    // Types the text into the bar and presses the keyboard's search button.
    void searchFromTheBar(const QString& text)
    {
        QLineEdit* bar = m_view->searchBarView();
        if (!person::tap(bar))
            return;
        person::key(bar, Qt::Key_A, Qt::ControlModifier);
        person::key(bar, Qt::Key_Backspace);
        bar->insert(text); // as an input method commits it
        person::key(bar, Qt::Key_Return);
        waitForSearch();
    }

    QStringList savedHistory() const
    {
        const std::optional<QJsonValue> root
            = VEXOPersistenceManager::loadObject(QStringLiteral("History"), VEXOPersistenceManager::searchHistoryFile());
        return root ? VEXOHistory::fromArchive(root->toObject()).historyListArray() : QStringList();
    }

    bool inFront(QWidget* panel) const
    {
        QWidget* top = nullptr;
        for (QObject* child : m_view->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && w->isVisible() && (w == m_view->cloudTagView() || w == m_view->comicListView()
                                           || w == m_view->searchHistoryView()))
                top = w;
        }
        return top == panel;
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<Fixture>();
        QVERIFY(m_fx->start());
    }

    void cleanup()
    {
        delete m_view;
        m_fx.reset();
    }

    void cloudShowsTenHotKeywords()
    {
        makeView();
        QCOMPARE(m_fx->requests("ios/pad/hot_keywords.php").size(), 1);
        QCOMPARE(m_view->getCloudTagArray().size(), 15);
        VEXOCloudTagView* cloud = m_view->cloudTagView();
        QCOMPARE(cloud->geometry(), QRect(0, 61, 511, 633));
        QStringList hot;
        for (const VEXOCloudTagDTO& tag : m_view->getCloudTagArray())
            hot << tag.cloudTag();
        QSet<QString> shown;
        for (int i = 0; i < 10; ++i) {
            platform::ImageButton* b = cloud->tagButton(i);
            QVERIFY(b && b->isVisible());
            QVERIFY(hot.contains(b->title()));
            shown.insert(b->title());
        }
        QCOMPARE(shown.size(), 10);
        QVERIFY(!cloud->tagButton(10));
        QVERIFY(inFront(cloud));

        // A keyword of the cloud searches it, into the bar, not the history.
        const QString keyword = cloud->tagButton(0)->title();
        PERSON_TAP(cloud->tagButton(0));
        waitForSearch();
        QCOMPARE(m_fx->requests("ios/pad/search.php").last().query.value("q"), keyword);
        QCOMPARE(m_view->searchBarView()->text(), keyword);
        QVERIFY(m_view->history().getAllSearchHistory().isEmpty());
        QVERIFY(inFront(m_view->comicListView()));

        // Turned, the cloud is drawn for the new height.
        m_view->resize(511, 941);
        m_view->searchToOrientation(1);
        QCOMPARE(cloud->geometry(), QRect(0, 61, 511, 880));
        QCOMPARE(cloud->cloudToOrientation(), 1);
    }

    void historyKeepsWhatTheSearchButtonSearched()
    {
        makeView();
        // Typing with an empty history shows no panel.
        PERSON_TAP(m_view->searchBarView());
        person::type(m_view->searchBarView(), QStringLiteral("x"));
        QVERIFY(!inFront(m_view->searchHistoryView()));

        for (const char* k : { "a", "b", "c", "d", "e", "f" })
            searchFromTheBar(QString::fromLatin1(k));
        QCOMPARE(m_view->history().getAllSearchHistory(), (QStringList { "f", "e", "d", "c", "b" }));
        QCOMPARE(savedHistory(), (QStringList { "f", "e", "d", "c", "b" }));
        searchFromTheBar("c");
        QCOMPARE(savedHistory(), (QStringList { "c", "f", "e", "d", "b" }));
        QVERIFY(!m_view->searchHistoryView()->isVisible());

        // Typing shows the whole history in front; the empty text brings the
        // cloud back.
        QLineEdit* bar = m_view->searchBarView();
        PERSON_TAP(bar);
        person::key(bar, Qt::Key_End);
        person::key(bar, Qt::Key_Backspace);
        QVERIFY(inFront(m_view->cloudTagView()));
        person::type(bar, QStringLiteral("z"));
        VEXOSearchHistoryView* panel = m_view->searchHistoryView();
        QVERIFY(inFront(panel));
        QCOMPARE(panel->searchHistoryTable()->geometry(), QRect(33, 0, 511 - 66, 195));
        QCOMPARE(panel->searchHistoryTable()->numberOfRowsInSection(0), 5);
        QVERIFY(panel->clearButton()->isVisible());

        // A keyword of the history searches it without changing the history.
        platform::TableViewCell* third = panel->searchHistoryTable()->cellForRowAtIndexPath(platform::IndexPath(0, 2));
        QVERIFY(third);
        PERSON_TAP(third);
        waitForSearch();
        QCOMPARE(m_fx->requests("ios/pad/search.php").last().query.value("q"), QStringLiteral("e"));
        QCOMPARE(bar->text(), QStringLiteral("e"));
        QCOMPARE(savedHistory(), (QStringList { "c", "f", "e", "d", "b" }));

        // The screen made again reads the history from its file.
        delete m_view;
        VEXOPersistenceManager::getPersistenceManager().history().cleanAllSearchHistory();
        makeView();
        QCOMPARE(m_view->history().getAllSearchHistory(), (QStringList { "c", "f", "e", "d", "b" }));

        // The clear button empties the list and the file.
        PERSON_TAP(m_view->searchBarView());
        person::type(m_view->searchBarView(), QStringLiteral("q"));
        panel = m_view->searchHistoryView();
        PERSON_TAP(panel->clearButton());
        QVERIFY(!panel->clearButton()->isVisible());
        QCOMPARE(panel->searchHistoryTable()->numberOfRowsInSection(0), 0);
        QVERIFY(savedHistory().isEmpty());
        QVERIFY(QFile::exists(VEXOPersistenceManager::searchHistoryFile()));
    }

    void resultsShowTheKeywordThatWasSent()
    {
        makeView();
        const devsite::ComicRef comic = *m_fx->site->comic(m_fx->site->comicIds().at(5));
        // Searched in lower case letters and part of the name.
        const QString keyword = comic.name.mid(2, 2);
        m_fx->site->setFault("ios/pad/search.php", { devsite::Fault::Delay, 300, 1 });
        searchFromTheBar(keyword);
        QTRY_VERIFY(m_view->comicListView());
        VEXOComicListView* list = m_view->comicListView();
        QVERIFY(!m_view->getSearchListArray().isEmpty());
        QCOMPARE(list->headerLabel()->text(),
            QStringLiteral("搜索“%1” 共计%2条查询结果").arg(keyword).arg(m_view->getSearchListArray().size()));

        // The bar changes while the next search is on its way: the header
        // keeps to the keyword sent.
        m_fx->site->setFault("ios/pad/search.php", { devsite::Fault::Delay, 300, 1 });
        m_view->begainRequestSearchListData(comic.author);
        m_view->searchBarView()->setText(QStringLiteral("别的字"));
        waitForSearch();
        QCOMPARE(list->keyString(), comic.author);
        QVERIFY(list->headerLabel()->text().startsWith(QStringLiteral("搜索“%1”").arg(comic.author)));

        // Rows: the band by row, the keyword in the author.
        auto* cell = qobject_cast<VEXOComicListCell*>(
            list->comicListTableView()->cellForRowAtIndexPath(platform::IndexPath(0, 0)));
        QVERIFY(cell);
        QCOMPARE(cell->authorView()->highlightedText(), comic.author.left(6));
        QCOMPARE(cell->nameView()->text(), m_view->getSearchListArray().at(0).comicName());
        QCOMPARE(list->comicListTableView()->rectForRowAtIndexPath(platform::IndexPath(0, 0)).height(), 150.0);

        // A row opens its comic; its slide-out slides the root back.
        list->didSelectRowAtIndexPath(list->comicListTableView(), platform::IndexPath(0, 0));
        QVERIFY(m_fx->root->comicPage());
        QCOMPARE(m_fx->root->comicPage()->comicIds.last(), m_view->getSearchListArray().at(0).comicId());
        QCOMPARE(m_fx->root->slidesIn, 1);
        QWidget* page = m_fx->root->comicPage();
        m_fx->root->comicPage()->delegate->removeComicHomePage(page);
        QCOMPARE(m_fx->root->slidesOut, 1);
    }

    // A comic page opened from the results covers the screen: the search
    // field drops its selection and its caret, and the page's alerts coming
    // and going do not give them back behind the page.
    void searchFieldLetsGoBehindTheComicPage()
    {
        makeView();
        const devsite::ComicRef comic = *m_fx->site->comic(m_fx->site->comicIds().at(5));
        QLineEdit* bar = m_view->searchBarView();
        searchFromTheBar(comic.name.mid(2, 2));
        QTRY_VERIFY(m_view->comicListView());
        VEXOComicListView* list = m_view->comicListView();
        platform::TableViewCell* row = list->comicListTableView()->cellForRowAtIndexPath(platform::IndexPath(0, 0));
        QVERIFY(row);
        PERSON_TAP_AT(row->contentView(), QPoint(300, 60));
        QVERIFY(m_fx->root->comicPage());

        // The page asks to buy a chapter; the person cancels.
        platform::AlertView* alert = VEXOUtility::requestCoinAlertMessage(
            QStringLiteral("本章节需要购买"), QStringLiteral("温馨提醒"), 10001, nullptr);
        QVERIFY(alert);
        PERSON_TAP(alert->button(0));
        QTRY_VERIFY(cataloguetest::Fixture::alert() == nullptr);
        QVERIFY(!bar->hasSelectedText());
        QVERIFY(!bar->hasFocus());
        // Nothing typed reaches the field behind the page.
        const QString before = bar->text();
        person::key(m_fx->root.get(), Qt::Key_X);
        QCOMPARE(bar->text(), before);

        // Back from the page, the field is the person's again.
        QWidget* page = m_fx->root->comicPage();
        m_fx->root->comicPage()->delegate->removeComicHomePage(page);
        PERSON_TAP(bar);
        QVERIFY(bar->hasFocus());
    }

    // The keyword shows as typed, whatever it holds.
    void nothingFoundShowsTheEmptyRow_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("header");
        QTest::newRow("words") << QStringLiteral("没有这样的漫画") << QStringLiteral("搜索“没有这样的漫画” 共计0条查询结果");
        QTest::newRow("percent signs") << QStringLiteral("打%2折%1") << QStringLiteral("搜索“打%2折%1” 共计0条查询结果");
    }
    void nothingFoundShowsTheEmptyRow()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, header);
        makeView();
        searchFromTheBar(keyword);
        VEXOComicListView* list = m_view->comicListView();
        QVERIFY(list);
        QCOMPARE(list->headerLabel()->text(), header);
        platform::TableView* table = list->comicListTableView();
        QCOMPARE(table->numberOfRowsInSection(0), 1);
        QCOMPARE(table->rectForRowAtIndexPath(platform::IndexPath(0, 0)).height(), 300.0);
        platform::TableViewCell* row = table->cellForRowAtIndexPath(platform::IndexPath(0, 0));
        QStringList texts;
        for (auto* label : row->findChildren<platform::Label*>())
            texts << label->text();
        texts.sort();
        QCOMPARE(texts, (QStringList { "很抱歉,", "没有你要找的漫画哦~" }));
        list->didSelectRowAtIndexPath(table, platform::IndexPath(0, 0));
        QCOMPARE(m_fx->pagesMade, 0);
    }

    void failuresAlert_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("message");
        QTest::addRow("server") << true << QStringLiteral("请求服务器失败，网络信号不是太好哟~");
        QTest::addRow("offline") << false << QStringLiteral("网络死掉了，请揉捏客户端或刷新重试");
    }

    void failuresAlert()
    {
        QFETCH(bool, online);
        QFETCH(QString, message);
        makeView();
        m_fx->site->setFault("ios/pad/*", { devsite::Fault::Reset, 0, 3 });
        m_fx->online = online;
        m_view->begainRequestData();
        QTRY_VERIFY(Fixture::alert());
        QCOMPARE(Fixture::alert()->message(), message);
        QCOMPARE(Fixture::alert()->title(), QStringLiteral("温馨提醒"));
        // The cloud keeps what it showed.
        QCOMPARE(m_view->cloudTagView()->tagButton(0)->isVisible(), true);
    }
};

QTEST_MAIN(TestSearchView)
#include "tst_searchview.moc"
