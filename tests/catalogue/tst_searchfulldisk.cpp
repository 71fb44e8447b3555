// The search history on a full disk: the home lies on a small file system
// filled to its last byte. A searched word that cannot be stored is told
// once in the run, with the failure mark, and a clearing of the history
// each time it fails; the history shows what the next start reads.

#include "CatalogueFixture.h"

#include "catalogue/VEXOSearchHistoryView.h"
#include "catalogue/VEXOSearchView.h"
#include "model/VEXOHistory.h"
#include "platform/DiskWriter.h"
#include "platform/ProgressHUD.h"
#include "platform/TableView.h"
#include "store/VEXOPersistenceManager.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/SmallDiskHome.h"

#include <QLineEdit>
#include <QTest>

using cataloguetest::Fixture;

class TestSearchFullDisk : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> m_fx;
    testsupport::SmallDiskHome m_disk;
    QPointer<VEXOSearchView> m_view;

    void waitForSearch() { QTRY_VERIFY(!m_view->searchService().isRunning()); }

    // The history is saved off the main thread: its answer (kept or not)
    // has come back.
    static void waitForSaves()
    {
        platform::DiskWriter::shared().flush();
        QTest::qWait(20);
    }

    // Types the word into the bar and presses the keyboard's search button.
    void search(const QString& text)
    {
        QLineEdit* bar = m_view->searchBarView();
        QVERIFY(person::tap(bar));
        person::key(bar, Qt::Key_A, Qt::ControlModifier);
        person::key(bar, Qt::Key_Backspace);
        bar->insert(text); // as an input method commits it
        person::key(bar, Qt::Key_Return);
        waitForSearch();
        waitForSaves();
    }

    // The history as the next start reads it.
    static QStringList savedHistory()
    {
        const std::optional<QJsonValue> root
            = VEXOPersistenceManager::loadObject(QStringLiteral("History"), VEXOPersistenceManager::searchHistoryFile());
        return root ? VEXOHistory::fromArchive(root->toObject()).historyListArray() : QStringList();
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<Fixture>();
        if (!m_disk.mountOn(m_fx->home.path()))
            QSKIP(testsupport::SmallDiskHome::cannotMount);
        QVERIFY(m_fx->start());
    }

    void init()
    {
        m_disk.free();
        VEXOPersistenceManager::getPersistenceManager().history().setHistoryListArray({});
        QVERIFY(VEXOPersistenceManager::getPersistenceManager().saveSearchHistory());
        m_view = new VEXOSearchView(QRect(0, 0, 511, 694), m_fx->root.get(), m_fx->root.get());
        m_view->setDelegate(m_fx->root.get());
        m_view->show();
        m_view->begainRequestData();
        m_view->searchToOrientation(3);
        QTRY_VERIFY(m_view->cloudTagView());
    }

    void cleanup()
    {
        m_disk.free();
        delete m_view;
    }

    void cleanupTestCase() { m_fx.reset(); }

    void wordThatCannotBeStoredIsToldOncePerRun()
    {
        const QString kNotKept = QStringLiteral("存储空间不足，搜索记录未能保存");
        search(QStringLiteral("甲"));
        QVERIFY(m_disk.fill());

        search(QStringLiteral("乙"));
        QVERIFY2(testsupport::failureNoticeProblem(m_view, kNotKept).isEmpty(),
            qPrintable(testsupport::failureNoticeProblem(m_view, kNotKept)));
        QCOMPARE(m_view->history().getAllSearchHistory(), QStringList { QStringLiteral("甲") });
        QCOMPARE(savedHistory(), QStringList { QStringLiteral("甲") });
        testsupport::hideNotice(m_view);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Once in the run: the next word is not told again.
        search(QStringLiteral("丙"));
        QVERIFY(!platform::ProgressHUD::HUDForView(m_view));
        QCOMPARE(m_view->history().getAllSearchHistory(), QStringList { QStringLiteral("甲") });

        // Room again: the word is kept.
        QVERIFY(m_disk.free());
        search(QStringLiteral("丁"));
        QVERIFY(!platform::ProgressHUD::HUDForView(m_view));
        const QStringList both { QStringLiteral("丁"), QStringLiteral("甲") };
        QCOMPARE(m_view->history().getAllSearchHistory(), both);
        QCOMPARE(savedHistory(), both);
    }

    void clearingThatCannotBeStoredIsTold()
    {
        const QString kNotCleared = QStringLiteral("存储空间不足，未能清空搜索记录");
        search(QStringLiteral("甲"));
        // The history panel with its clear button, as typing shows it.
        auto openPanel = [this] {
            PERSON_TAP(m_view->searchBarView());
            person::type(m_view->searchBarView(), QStringLiteral("q"));
            QTRY_VERIFY(m_view->searchHistoryView()->clearButton()->isVisible());
        };
        openPanel();
        VEXOSearchHistoryView* panel = m_view->searchHistoryView();
        QVERIFY(m_disk.fill());

        PERSON_TAP(panel->clearButton());
        waitForSaves();
        QVERIFY2(testsupport::failureNoticeProblem(m_view, kNotCleared).isEmpty(),
            qPrintable(testsupport::failureNoticeProblem(m_view, kNotCleared)));
        QCOMPARE(panel->searchHistoryTable()->numberOfRowsInSection(0), 1);
        QVERIFY(panel->clearButton()->isVisible());
        QCOMPARE(m_view->history().getAllSearchHistory(), QStringList { QStringLiteral("甲") });
        QCOMPARE(savedHistory(), QStringList { QStringLiteral("甲") });
        testsupport::hideNotice(m_view);

        // Room again: the same tap clears it.
        QVERIFY(m_disk.free());
        PERSON_TAP(panel->clearButton());
        waitForSaves();
        QVERIFY(!platform::ProgressHUD::HUDForView(m_view));
        QCOMPARE(panel->searchHistoryTable()->numberOfRowsInSection(0), 0);
        QVERIFY(savedHistory().isEmpty());
    }
};

QTEST_MAIN(TestSearchFullDisk)
#include "tst_searchfulldisk.moc"
