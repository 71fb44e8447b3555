// The catalogue's lists against a slow site and against lists of empty
// records, as a person meets them.
//
// case                        | what the reader sees
// slow answer (a byte/second) | "加载中..." with its spinner on top from the moment the
//                             | request goes out; tabs still answer; after the deadline
//                             | the failure with its retry, and the spinner gone
// records all null / no ids   | the failure with its retry (home, category) or the
//                             | failure alert (search), never a page of empty tiles

#include "CatalogueFixture.h"

#include "catalogue/VEXOCloudTagView.h"
#include "catalogue/VEXOComicListView.h"
#include "catalogue/VEXORecommentView.h"
#include "catalogue/VEXOSearchView.h"
#include "catalogue/VEXOSortView.h"
#include "common/VEXONetWorkNoLinking.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "support/Person.h"

#include <QPushButton>
#include <QTest>

using cataloguetest::DeadlineOverride;
using cataloguetest::Fixture;

namespace {

const QString kServerFailure = QStringLiteral("请求服务器失败，网络信号不是太好哟~");
const QString kListPath = QStringLiteral("ios/pad/list.php");

// A byte a second: far inside the idle time-out, so only the whole-request
// deadline (shortened here) ends the transfer.
constexpr int kByteEveryMs = 1000;
constexpr int kDeadlineMs = 2500;

// Why `screen` does not show a person that it is loading: its spinner
// overlay with "加载中...", shown and not covered; empty when it does.
QString whyNotLoading(QWidget* screen)
{
    platform::ProgressHUD* mark = platform::ProgressHUD::HUDForView(screen);
    if (!mark)
        return QStringLiteral("no loading mark on the screen");
    if (mark->mode() != platform::ProgressHUD::Mode::Indeterminate)
        return QStringLiteral("the mark has no spinner");
    if (mark->labelText() != QStringLiteral("加载中..."))
        return QStringLiteral("the mark says ") + mark->labelText();
    return person::whyNotReachable(mark, mark->boxRect().center());
}

// Why a person does not see the server's failure with its retry: the
// placeholder, shown and not covered, with the failure's text; empty when
// they do.
QString whyNoFailurePlaceholder(VEXONetWorkNoLinking* placeholder)
{
    if (!placeholder)
        return QStringLiteral("no placeholder");
    if (const QString why = person::whyNotReachable(placeholder); !why.isEmpty())
        return why;
    if (placeholder->contextLabel()->text() != kServerFailure)
        return QStringLiteral("the placeholder says ") + placeholder->contextLabel()->text();
    return QString();
}

} // namespace

class TestSlowAnswers : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<DeadlineOverride> m_deadline;

    void setFault(const QString& path, devsite::Fault fault, int amount = 1, const QString& pattern = {})
    {
        devsite::FaultRule rule;
        rule.mode = fault;
        rule.amount = amount;
        rule.pattern = pattern;
        m_fx->site->setFault(path, rule);
        // Only a drip's answer comes under the shortened deadline: any
        // other ends when the site has sent it, however slow the build.
        if (fault == devsite::Fault::Drip && !m_deadline)
            m_deadline = std::make_unique<DeadlineOverride>(kDeadlineMs);
    }

    void clearFaults()
    {
        m_fx->site->clearFaults();
        m_deadline.reset();
    }

    VEXORecommentView* openHome()
    {
        auto* view = new VEXORecommentView(QRect(0, 0, 511, 694), m_fx->root.get(), m_fx->root.get());
        view->setDelegate(m_fx->root.get());
        view->show();
        view->recommendToOrientation(3);
        return view;
    }

    VEXOSortView* openCategory()
    {
        auto* view = new VEXOSortView(QRect(0, 0, 511, 694), m_fx->root.get(), m_fx->root.get());
        view->setDelegate(m_fx->root.get());
        view->show();
        view->sortToOrientation(3);
        view->setComicCategory(1);
        view->setComicType(1);
        view->begainRequestData();
        return view;
    }

    VEXOSearchView* openSearch()
    {
        auto* view = new VEXOSearchView(QRect(0, 0, 511, 694), m_fx->root.get(), m_fx->root.get());
        view->setDelegate(m_fx->root.get());
        view->show();
        view->begainRequestData();
        view->searchToOrientation(3);
        return view;
    }

    // Empty records as the site could send them.
    static void emptyRecords()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("all null") << int(devsite::Fault::NullItems) << QString();
        QTest::newRow("no comic ids") << int(devsite::Fault::DropField) << QStringLiteral("comic_id");
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<Fixture>();
        QVERIFY(m_fx->start());
        VEXONetWorkNoLinking::setNetworkProbe([] { return true; });
    }

    void cleanup()
    {
        VEXONetWorkNoLinking::setNetworkProbe({});
        m_deadline.reset();
        m_fx.reset();
    }

    // Home, first list and a tab chosen while the site is slow.
    void homeSaysItIsLoadingUntilTheFailure()
    {
        setFault(kListPath, devsite::Fault::Drip, kByteEveryMs);
        std::unique_ptr<VEXORecommentView> view(openHome());
        QVERIFY(view->request().isRunning());
        QCOMPARE(whyNotLoading(view.get()), QString());

        // The mark lets touches through: the reader can still choose a tab,
        // and that tab's wait shows the same way.
        VEXORecommendButton* tab = view->tabLabel(2003);
        QVERIFY(tab);
        PERSON_TAP(tab);
        QTRY_COMPARE(view->currentTab(), 2003);
        QVERIFY(view->request().isRunning());
        QCOMPARE(whyNotLoading(view.get()), QString());

        QTRY_VERIFY_WITH_TIMEOUT(!view->request().isRunning(), kDeadlineMs * 4);
        QVERIFY(!platform::ProgressHUD::HUDForView(view.get()));
        VEXONetWorkNoLinking* placeholder = view->placeholder();
        QCOMPARE(whyNoFailurePlaceholder(placeholder), QString());

        // Its retry waits the same way, then fills the home.
        clearFaults();
        m_fx->site->setFault(kListPath, { devsite::Fault::Delay, 1500 });
        PERSON_TAP(placeholder);
        QTRY_VERIFY_WITH_TIMEOUT(view->request().isRunning(), 5000);
        QCOMPARE(whyNotLoading(view.get()), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!view->list().isEmpty(), 10000);
        QVERIFY(!platform::ProgressHUD::HUDForView(view.get()));
    }

    void categorySaysItIsLoadingUntilTheFailure()
    {
        setFault(kListPath, devsite::Fault::Drip, kByteEveryMs);
        std::unique_ptr<VEXOSortView> view(openCategory());
        QVERIFY(view->request().isRunning());
        QCOMPARE(whyNotLoading(view.get()), QString());

        QTRY_VERIFY_WITH_TIMEOUT(!view->request().isRunning(), kDeadlineMs * 4);
        QVERIFY(!platform::ProgressHUD::HUDForView(view.get()));
        QCOMPARE(whyNoFailurePlaceholder(view->placeholder()), QString());
    }

    // The keyword cloud and a search alike.
    void searchSaysItIsLoadingUntilTheFailure()
    {
        setFault(QStringLiteral("ios/pad/hot_keywords.php"), devsite::Fault::Drip, kByteEveryMs);
        std::unique_ptr<VEXOSearchView> view(openSearch());
        QVERIFY(view->cloudTagService().isRunning());
        QCOMPARE(whyNotLoading(view.get()), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!view->cloudTagService().isRunning(), kDeadlineMs * 4);
        QVERIFY(!platform::ProgressHUD::HUDForView(view.get()));
        QTRY_VERIFY(Fixture::alert());
        QCOMPARE(Fixture::alert()->message(), kServerFailure);
        PERSON_TAP(Fixture::alert()->button(0));

        clearFaults();
        view->begainRequestData();
        QTRY_VERIFY_WITH_TIMEOUT(view->cloudTagView(), 5000);
        setFault(QStringLiteral("ios/pad/search.php"), devsite::Fault::Drip, kByteEveryMs);
        platform::ImageButton* keyword = view->cloudTagView()->tagButton(0);
        QVERIFY(keyword);
        PERSON_TAP(keyword);
        QVERIFY(view->searchService().isRunning());
        QCOMPARE(whyNotLoading(view.get()), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!view->searchService().isRunning(), kDeadlineMs * 4);
        QVERIFY(!platform::ProgressHUD::HUDForView(view.get()));
        QTRY_VERIFY(Fixture::alert());
        QCOMPARE(Fixture::alert()->message(), kServerFailure);
    }

    void homeOfEmptyRecordsIsNoList_data() { emptyRecords(); }
    void homeOfEmptyRecordsIsNoList()
    {
        QFETCH(int, fault);
        QFETCH(QString, pattern);
        setFault(kListPath, devsite::Fault(fault), 1, pattern);
        std::unique_ptr<VEXORecommentView> view(openHome());
        QTRY_VERIFY_WITH_TIMEOUT(!view->request().isRunning(), 5000);

        QVERIFY(view->list().isEmpty());
        VEXONetWorkNoLinking* placeholder = view->placeholder();
        QCOMPARE(whyNoFailurePlaceholder(placeholder), QString());

        clearFaults();
        PERSON_TAP(placeholder);
        QTRY_VERIFY_WITH_TIMEOUT(!view->list().isEmpty(), 5000);
        for (const VEXORecommentDTO& comic : view->list())
            QVERIFY(!comic.comicId().isEmpty());
        QTRY_VERIFY(!view->placeholder());
    }

    void categoryOfEmptyRecordsIsNoList_data() { emptyRecords(); }
    void categoryOfEmptyRecordsIsNoList()
    {
        QFETCH(int, fault);
        QFETCH(QString, pattern);
        setFault(kListPath, devsite::Fault(fault), 1, pattern);
        std::unique_ptr<VEXOSortView> view(openCategory());
        QTRY_VERIFY_WITH_TIMEOUT(!view->request().isRunning(), 5000);

        QVERIFY(view->list().isEmpty());
        VEXONetWorkNoLinking* placeholder = view->placeholder();
        QCOMPARE(whyNoFailurePlaceholder(placeholder), QString());
        // Not "no more comics in this category" either.
        platform::ProgressHUD* notice = platform::ProgressHUD::HUDForView(view.get());
        QVERIFY(!notice || !notice->labelText().contains(QStringLiteral("就这么多")));

        clearFaults();
        PERSON_TAP(placeholder);
        QTRY_VERIFY_WITH_TIMEOUT(!view->list().isEmpty(), 10000);
        QTRY_VERIFY(!view->placeholder());
    }

    void searchOfEmptyRecordsIsNoList_data() { emptyRecords(); }
    void searchOfEmptyRecordsIsNoList()
    {
        QFETCH(int, fault);
        QFETCH(QString, pattern);
        std::unique_ptr<VEXOSearchView> view(openSearch());
        QTRY_VERIFY_WITH_TIMEOUT(view->cloudTagView(), 5000);
        setFault(QStringLiteral("ios/pad/search.php"), devsite::Fault(fault), 1, pattern);
        platform::ImageButton* keyword = m_fx->keywordWithComics(view->cloudTagView());
        QVERIFY(keyword);
        PERSON_TAP(keyword);
        QTRY_VERIFY_WITH_TIMEOUT(!view->searchService().isRunning(), 5000);

        QTRY_VERIFY(Fixture::alert());
        QCOMPARE(Fixture::alert()->message(), kServerFailure);
        QVERIFY(!view->comicListView()); // never a list of empty rows
    }
};

QTEST_MAIN(TestSlowAnswers)
#include "tst_slowanswers.moc"
