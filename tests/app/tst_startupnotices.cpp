// Start-up alerts one at a time: what start-up found of the local records
// is told first, and every other alert (the rating prompt, an update offer,
// the shelf sync's result) waits until that notice is answered, then comes
// in its turn.

#include "app/VEXOAppDelegate.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "common/VEXOAlertQueue.h"
#include "common/VEXOUtility.h"
#include "library/VEXOBoolshelf.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/DamagedFile.h"
#include "platform/ImageButton.h"
#include "platform/TabletWindow.h"
#include "platform/UserDefaults.h"
#include "service/VEXOBookShelfInfoSynchronizationService.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOPersistenceManager.h"
#include "support/Person.h"
#include "support/ServiceRecorder.h"
#include "support/StandInSite.h"
#include "support/TestFiles.h"
#include "support/TestHome.h"
#include "support/UrlRecorder.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

QStringList messagesOnScreen()
{
    QStringList messages;
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
        messages << alert->message();
    return messages;
}

// The one alert on screen, answered with `button` by a finger.
bool answerTheAlert(int button)
{
    const QList<platform::AlertView*> alerts = platform::AlertView::visibleAlerts();
    if (alerts.size() != 1)
        return false;
    return person::tap(alerts.first()->button(button));
}

} // namespace

class TestStartupNotices : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
#ifdef INKFOX_HAVE_DEVSITE
    std::unique_ptr<testsupport::StandInSite> m_site;
#endif
    std::unique_ptr<VEXOAppDelegate> m_delegate;
    testsupport::UrlRecorder m_urls;

private slots:
    void initTestCase()
    {
#ifndef INKFOX_HAVE_DEVSITE
        QSKIP("needs the stand-in site");
#else
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        QDesktopServices::setUrlHandler("http", &m_urls, "open");
        QDesktopServices::setUrlHandler("https", &m_urls, "open");
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY(m_site->start(1, true));
#endif
    }

    void cleanupTestCase()
    {
        m_delegate.reset();
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }

#ifdef INKFOX_HAVE_DEVSITE
    // The twentieth start of a home whose store is damaged, with an update
    // on offer: the loss notice alone, then the rating prompt, then the
    // update offer, each once the one before is answered.
    void lossNoticeFirstThenOneAtATime()
    {
        {
            // A home that has run 19 times, signed in, its store damaged.
            VEXOAppGlobalData data;
            data.appStatus().setAppOpenCount(19);
            QVERIFY(data.saveAppStatus());
            VEXOUser user;
            user.setKey(m_site->loginKey(QStringLiteral("reader")));
            user.setUserId(m_site->account(QStringLiteral("reader")).userId);
            user.setUserType(2);
            data.user() = user;
            QVERIFY(data.saveUser());
            QVERIFY(testsupport::writeBytes(VEXOPersistenceManager::dbFile(), QByteArray(8192, 'x')));
        }
        m_site->setNewestVersion("9.0", QStringLiteral("更快更好"), 1);

        m_delegate = std::make_unique<VEXOAppDelegate>();
        QSignalSpy checked(m_delegate.get(), &VEXOAppDelegate::startupNetworkChecked);
        m_delegate->didFinishLaunching();
        QVERIFY(checked.wait(10000));
        // Both other alerts are made by now, and wait.
        QTRY_VERIFY(!m_delegate->checkVersionService());
        QTRY_COMPARE(VEXOAlertQueue::waitingCount(), 2);
        QStringList shown = messagesOnScreen();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral("部分本地记录损坏或丢失（书架、书签与下载记录）")),
            qPrintable(shown.first()));

        QVERIFY(answerTheAlert(0));
        QCOMPARE(messagesOnScreen(), QStringList { QStringLiteral("你喜欢这个应用吗？") });
        // The rating prompt answers as it always does.
        QVERIFY(answerTheAlert(0)); // 喜欢
        QCOMPARE(m_urls.opened.size(), 1);
        QCOMPARE(messagesOnScreen(), QStringList { QStringLiteral("更快更好") });
        QVERIFY(answerTheAlert(1)); // 稍后更新
        QVERIFY(messagesOnScreen().isEmpty());
        QCOMPARE(VEXOAlertQueue::waitingCount(), 0);
        m_site->setNewestVersion(INKFOX_VERSION, QString(), 0);
    }

    // A loss found while the shelf sync waits for its answer: the sync's
    // result waits until the loss notice is answered.
    void shelfSyncResultWaitsForTheLossNotice()
    {
        QVERIFY(m_delegate);
        QTRY_VERIFY(VEXOAppGlobalData::shareAppGlobalData().user().isLogin());
        QTRY_VERIFY(VEXOUtility::isExistenceNetwork());
        // The reader's web shelf holds four comics, none of them on the
        // local shelf.
        const QString userId = m_site->account(QStringLiteral("reader")).userId;
        const QStringList ids = m_site->comicIdsOfKind(0).mid(0, 4);
        QString records;
        for (const QString& id : m_site->webShelf(userId))
            records += id + QStringLiteral("|delete|0||");
        qint64 added = 1000;
        for (const QString& id : ids)
            records += QStringLiteral("%1|add|%2||").arg(id).arg(added++);
        VEXOBookShelfInfoSynchronizationService service;
        service.setComicIdsDate(records);
        testsupport::ServiceRecorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        QVERIFY(recorder.error.isEmpty());
        QCOMPARE(m_site->webShelf(userId).size(), 4);

        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 1500;
        slow.count = 1;
        m_site->setFault(QStringLiteral("ios/pad/fav.php"), slow);
        PERSON_TAP(m_delegate->rootViewController()->dockView()->button(105));
        VEXOBoolshelf* list = m_delegate->window()->findChild<VEXOBoolshelf*>();
        QVERIFY(list);
        QTRY_COMPARE(list->requestsInFlight(), 1);
        // Meanwhile a record is found lost.
        platform::LocalDataLosses::shared().note(QStringLiteral("search history file"));
        QTRY_COMPARE(messagesOnScreen().size(), 1);
        QVERIFY2(messagesOnScreen().first().contains(QStringLiteral("搜索历史")), qPrintable(messagesOnScreen().first()));

        QTRY_COMPARE_WITH_TIMEOUT(list->requestsInFlight(), 0, 10000);
        QCOMPARE(VEXOAlertQueue::waitingCount(), 1);
        QCOMPARE(messagesOnScreen().size(), 1);
        QVERIFY(answerTheAlert(0));
        QCOMPARE(messagesOnScreen(), QStringList { QStringLiteral("已从墨狐网站同步4本漫画到本地") });
        QVERIFY(answerTheAlert(0));
        QVERIFY(messagesOnScreen().isEmpty());
    }
#endif
};

QTEST_MAIN(TestStartupNotices)
#include "tst_startupnotices.moc"
