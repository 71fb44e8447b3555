// The reader against hostile answers of the stand-in site: a comic record or
// a page list that cannot be loaded shows the fail overlay with reload and
// back instead of a black screen waiting for good, and a page image the
// server spoiled is told as the server's failure, not as a missing network.
//
// case                               | what the reader sees                          | what is kept
// comic record 404 / bad answer      | fail overlay, server text, reload and back    | nothing loaded yet; reload loads
// page list 404 / bad answer / empty | fail overlay, server text, reload and back    | reload loads the chapter
// page image 500 / damaged / large   | fail overlay on the page, server text         | the chapter; reload fetches again
// a tap on back                      | the reader closes                             | the reading history

#include "common/VEXOScreenMakers.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/HttpClient.h"
#include "platform/Label.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOLoadingFailView.h"
#include "reader/VEXOPageLoadPool.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOPersistenceManager.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class DeadlineOverride {
public:
    explicit DeadlineOverride(int ms) { platform::HttpClient::setTransferDeadline(ms); }
    ~DeadlineOverride() { platform::HttpClient::setTransferDeadline(platform::HttpClient::kDefaultTransferDeadlineMs); }
};

} // namespace

class TestReaderFailures : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    QPointer<VEXOReadHomePageViewController> m_screen;
    devsite::ComicRef m_comic;

    void open(int chapter = 0)
    {
        delete m_screen.data();
        m_screen = new VEXOReadHomePageViewController(m_comic.comicId, m_comic.chapters[chapter].chapterId,
            QStringLiteral("kFirstPage"));
        m_screen->resize(1024, 768);
        m_screen->show();
    }
    VEXOLoadingFailView* failView() const
    {
        return m_screen ? m_screen->comicViewManager()->failView() : nullptr;
    }
    bool pageShown() const
    {
        if (!m_screen || !m_screen->readComicManager())
            return false;
        VEXOPictureImageView* view = m_screen->comicViewManager()->pageView(m_screen->currentPageIndex());
        return view && view->hasImage();
    }
    void setFault(const QString& path, devsite::Fault fault, int amount = 1)
    {
        devsite::FaultRule rule;
        rule.mode = fault;
        rule.amount = amount;
        m_site->setFault(path, rule);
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
        // Free chapters enough for a fresh one per page-image case: a page
        // read once comes from the page cache after.
        for (const QString& id : m_site->comicIdsOfKind(0)) {
            m_comic = *m_site->comic(id);
            if (m_comic.chapters.size() >= 4)
                break;
        }
        QVERIFY(m_comic.chapters.size() >= 4);
        platform::HttpClient::setTransferDeadline(1000);
    }

    void cleanupTestCase()
    {
        platform::HttpClient::setTransferDeadline(platform::HttpClient::kDefaultTransferDeadlineMs);
    }

    void init()
    {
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

    void chapterThatCannotLoadShowsTheFailView_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("amount");
        const QList<QPair<const char*, devsite::Fault>> faults {
            { "http404", devsite::Fault::Http404 }, { "http500", devsite::Fault::Http500 },
            { "html page", devsite::Fault::NotJson }, { "cut-off json", devsite::Fault::Truncated },
            { "wrong shape", devsite::Fault::WrongShape }, { "array root", devsite::Fault::ArrayRoot },
            { "large body", devsite::Fault::LargeBody }, { "drip", devsite::Fault::Drip },
        };
        for (const char* path : { "ios/pad/comic_127.php", "ios/pad/chapter_127.php" }) {
            for (const auto& f : faults) {
                QTest::addRow("%s, %s", path, f.first)
                    << QString::fromLatin1(path) << int(f.second) << (f.second == devsite::Fault::LargeBody ? 6 : 40);
            }
        }
        // A page list that arrives whole but holds no page.
        QTest::addRow("ios/pad/chapter_127.php, no page") << QStringLiteral("ios/pad/chapter_127.php")
                                                          << int(devsite::Fault::ShortPageList) << 1000;
    }
    void chapterThatCannotLoadShowsTheFailView()
    {
        QFETCH(QString, path);
        QFETCH(int, fault);
        QFETCH(int, amount);
        setFault(path, devsite::Fault(fault), amount);
        open();
        QTRY_VERIFY_WITH_TIMEOUT(failView(), 5000);
        VEXOLoadingFailView* fail = failView();
        QVERIFY(fail->isVisible());
        QVERIFY(!fail->isWaiting());
        QCOMPARE(fail->networkNotice()->text(), VEXOLoadingFailView::kServerFailureText);
        QVERIFY2(person::whyNotReachable(fail->cancelButton()).isEmpty(),
            qPrintable(person::whyNotReachable(fail->cancelButton())));

        // The reload loads the chapter once the server answers again.
        m_site->clearFaults();
        PERSON_TAP(fail->reloadButton());
        QTRY_VERIFY_WITH_TIMEOUT(pageShown(), 10000);
        QTRY_VERIFY(!failView());
    }

    void backLeavesAChapterThatCannotLoad()
    {
        setFault(QStringLiteral("ios/pad/chapter_127.php"), devsite::Fault::Http404);
        open();
        QTRY_VERIFY_WITH_TIMEOUT(failView(), 5000);
        PERSON_TAP(failView()->cancelButton());
        QTRY_VERIFY(!m_screen);
    }

    // A page the server spoiled is its fault: never "网络不可用".
    void spoiledPageImageSaysTheServerFailed_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("chapter");
        QTest::newRow("http500") << int(devsite::Fault::Http500) << 1;
        QTest::newRow("damaged image") << int(devsite::Fault::Truncated) << 2;
        QTest::newRow("html page") << int(devsite::Fault::NotJson) << 3;
    }
    void spoiledPageImageSaysTheServerFailed()
    {
        QFETCH(int, fault);
        QFETCH(int, chapter);
        setFault(QStringLiteral("img/page/*"), devsite::Fault(fault));
        open(chapter);
        QTRY_VERIFY_WITH_TIMEOUT(failView(), 10000);
        QVERIFY(failView()->isVisible());
        QCOMPARE(failView()->networkNotice()->text(), VEXOLoadingFailView::kServerFailureText);
        m_site->clearFaults();
        PERSON_TAP(failView()->reloadButton());
        QTRY_VERIFY_WITH_TIMEOUT(pageShown(), 10000);
    }
};

QTEST_MAIN(TestReaderFailures)
#include "tst_readerfailures.moc"
