// Hostile answers to the catalogue's lists, through the stand-in site's
// fault modes: an error status, an HTML page, cut-off JSON, JSON of the
// wrong shape, a body past the reply cap and a reply that drips a byte at a
// time. Each list screen shows its failure (the placeholder with its retry
// on home and the category list, the alert on search) and keeps what it
// showed; none of them shows a server's failure as an empty list, and a
// truly empty answer keeps the screen's empty texts.
//
// case                   | what the reader sees                                   | what is kept
// home, bad answer       | placeholder "请求服务器失败，网络信号不是太好哟~", tap retries | the rows shown before
// category, bad answer   | the same placeholder, never "…就这么多…"               | rows and page number
// search, bad answer     | alert "请求服务器失败，网络信号不是太好哟~"             | results shown before
// keyword cloud, bad     | the same alert                                          | the cloud drawn before
// search, no comic found | header "共计0条" over the empty row, no alert           | (a real answer)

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

#include <QLineEdit>
#include <QTest>

using cataloguetest::DeadlineOverride;
using cataloguetest::Fixture;

namespace {

const QString kServerFailure = QStringLiteral("请求服务器失败，网络信号不是太好哟~");

struct Mode {
    const char* name;
    devsite::Fault fault;
    int amount;
};

// Every way the site can answer badly. The drip sends a byte every 40 ms,
// far inside the idle time-out; only the whole-request deadline ends it.
const Mode kModes[] = {
    { "http500", devsite::Fault::Http500, 1 },
    { "http404", devsite::Fault::Http404, 1 },
    { "html page", devsite::Fault::NotJson, 1 },
    { "cut-off json", devsite::Fault::Truncated, 1 },
    { "wrong shape", devsite::Fault::WrongShape, 1 },
    { "array root", devsite::Fault::ArrayRoot, 1 },
    { "invalid utf-8", devsite::Fault::InvalidUtf8, 1 },
    { "large body", devsite::Fault::LargeBody, 6 },
    { "drip", devsite::Fault::Drip, 40 },
};

} // namespace

class TestBadAnswers : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<DeadlineOverride> m_deadline;

    void setFault(const QString& path, devsite::Fault fault, int amount)
    {
        devsite::FaultRule rule;
        rule.mode = fault;
        rule.amount = amount;
        m_fx->site->setFault(path, rule);
        // A drip ends within a second here instead of a minute. Only a
        // drip's: every other answer, bad or good, comes under the default
        // deadline, so that a slow build's answer is failed for what it
        // says, not cut short by the deadline.
        if (fault == devsite::Fault::Drip && !m_deadline)
            m_deadline = std::make_unique<DeadlineOverride>(800);
    }

    void clearFaults()
    {
        m_fx->site->clearFaults();
        m_deadline.reset();
    }

    static void modes()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("amount");
        for (const Mode& m : kModes)
            QTest::newRow(m.name) << int(m.fault) << m.amount;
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

    void homeShowsThePlaceholderAndItsRetry_data() { modes(); }
    void homeShowsThePlaceholderAndItsRetry()
    {
        QFETCH(int, fault);
        QFETCH(int, amount);
        setFault(QStringLiteral("ios/pad/list.php"), devsite::Fault(fault), amount);
        auto* view = new VEXORecommentView(QRect(0, 0, 511, 694), m_fx->root.get(), m_fx->root.get());
        view->setDelegate(m_fx->root.get());
        view->show();
        view->recommendToOrientation(3);
        QTRY_VERIFY_WITH_TIMEOUT(!view->request().isRunning(), 5000);

        // Not a blank home: the failure and its retry.
        VEXONetWorkNoLinking* placeholder = view->placeholder();
        QVERIFY(placeholder);
        QVERIFY(placeholder->isVisible());
        QCOMPARE(placeholder->contextLabel()->text(), kServerFailure);
        QVERIFY(view->list().isEmpty());

        clearFaults();
        PERSON_TAP(placeholder);
        QTRY_VERIFY_WITH_TIMEOUT(!view->list().isEmpty(), 5000);
        QTRY_VERIFY(!view->placeholder());
        delete view;
    }

    void categoryShowsThePlaceholderNotTheEndOfTheList_data() { modes(); }
    void categoryShowsThePlaceholderNotTheEndOfTheList()
    {
        QFETCH(int, fault);
        QFETCH(int, amount);
        auto* view = new VEXOSortView(QRect(0, 0, 511, 694), m_fx->root.get(), m_fx->root.get());
        view->setDelegate(m_fx->root.get());
        view->show();
        view->sortToOrientation(3);
        setFault(QStringLiteral("ios/pad/list.php"), devsite::Fault(fault), amount);
        view->setComicCategory(1);
        view->setComicType(1);
        view->begainRequestData();
        QTRY_VERIFY_WITH_TIMEOUT(!view->request().isRunning(), 5000);

        VEXONetWorkNoLinking* placeholder = view->placeholder();
        QVERIFY(placeholder);
        QVERIFY(placeholder->isVisible());
        QCOMPARE(placeholder->contextLabel()->text(), kServerFailure);
        // A server's failure is never "no more comics in this category".
        platform::ProgressHUD* notice = platform::ProgressHUD::HUDForView(view);
        QVERIFY(!notice || !notice->labelText().contains(QStringLiteral("就这么多")));
        QVERIFY(view->list().isEmpty());

        clearFaults();
        PERSON_TAP(placeholder);
        QTRY_VERIFY_WITH_TIMEOUT(!view->list().isEmpty(), 5000);
        QTRY_VERIFY(!view->placeholder());
        delete view;
    }

    void searchAndCloudSayTheServerFailed_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("amount");
        for (const char* path : { "ios/pad/hot_keywords.php", "ios/pad/search.php" }) {
            for (const Mode& m : kModes)
                QTest::addRow("%s, %s", path, m.name) << QString::fromLatin1(path) << int(m.fault) << m.amount;
        }
    }
    void searchAndCloudSayTheServerFailed()
    {
        QFETCH(QString, path);
        QFETCH(int, fault);
        QFETCH(int, amount);
        const bool cloud = path.contains(QStringLiteral("hot_keywords"));
        auto* view = new VEXOSearchView(QRect(0, 0, 511, 694), m_fx->root.get(), m_fx->root.get());
        view->setDelegate(m_fx->root.get());
        view->show();
        if (cloud)
            setFault(path, devsite::Fault(fault), amount);
        view->begainRequestData();
        view->searchToOrientation(3);
        QTRY_VERIFY_WITH_TIMEOUT(!view->cloudTagService().isRunning(), 5000);
        if (!cloud) {
            QVERIFY(view->cloudTagView());
            setFault(path, devsite::Fault(fault), amount);
            // The reader taps a keyword of the cloud.
            platform::ImageButton* keyword = m_fx->keywordWithComics(view->cloudTagView());
            QVERIFY(keyword);
            PERSON_TAP(keyword);
            QTRY_VERIFY_WITH_TIMEOUT(!view->searchService().isRunning(), 5000);
        }

        QTRY_VERIFY(Fixture::alert());
        QCOMPARE(Fixture::alert()->message(), kServerFailure);
        if (cloud) {
            QVERIFY(!view->cloudTagView()); // never an empty cloud
        } else {
            QVERIFY(!view->comicListView()); // never "共计0条"
        }
        delete view;
    }

    // A real answer without comics keeps the empty texts and no alert.
    void emptySearchKeepsItsEmptyTexts()
    {
        auto* view = new VEXOSearchView(QRect(0, 0, 511, 694), m_fx->root.get(), m_fx->root.get());
        view->setDelegate(m_fx->root.get());
        view->show();
        view->begainRequestData();
        view->searchToOrientation(3);
        QTRY_VERIFY(view->cloudTagView());
        QLineEdit* bar = view->searchBarView();
        PERSON_TAP(bar);
        person::type(bar, QStringLiteral("nosuchcomic"));
        person::key(bar, Qt::Key_Return);
        QTRY_VERIFY(view->comicListView());
        QTRY_VERIFY(!view->searchService().isRunning());
        QCOMPARE(view->comicListView()->headerLabel()->text(), QStringLiteral("搜索“nosuchcomic” 共计0条查询结果"));
        QVERIFY(!Fixture::alert());
        delete view;
    }
};

QTEST_MAIN(TestBadAnswers)
#include "tst_badanswers.moc"
