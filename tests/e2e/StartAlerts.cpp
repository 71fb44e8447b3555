// The road's last step: taps made as the app's window comes up, before the
// alert of the twentieth start is drawn. They never answer it, and a tap
// aimed at the dock reaches the dock.

#include "MainRoad.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace road;

namespace {

// Where the rating prompt's buttons come, centred on the landscape screen,
// and the dock's shelf entry.
const QPoint kPromptLike(437, 423);
const QPoint kPromptDislike(587, 423);
const QPoint kDockShelf(85, 458);

} // namespace

bool tst_MainRoad::nextStartIsTheTwentieth()
{
    // The app keeps its start count in its status file; the nineteenth is
    // written as if it had just ended.
    QFile file(m_appHome + QStringLiteral("/Documents/com.inkfox.hd/userdata/AppStatus.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonObject status = root.value(QStringLiteral("AppStatus")).toObject();
    if (status.isEmpty())
        return false;
    status.insert(QStringLiteral("appOpenCount"), 19);
    root.insert(QStringLiteral("AppStatus"), status);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) > 0;
}

void tst_MainRoad::startWithATapAt(QPoint at)
{
    if (m_app.isRunning()) {
        closeApp();
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(nextStartIsTheTwentieth(), "the app's status file cannot be set to its nineteenth start");
    m_x.watchWindowMaps();
    startApp();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_x.waitForWindowMap(60000), "the app's window does not come up");
    // A finger that taps as soon as the window is there, before anything
    // on it could be read.
    QTest::qSleep(100);
    m_x.tap(at);
}

void tst_MainRoad::step9_earlyTapsOnTheTwentiethStart()
{
    const QString question = QStringLiteral("你喜欢这个应用吗？");
    const QStringList openedBefore = m_app.openedUrls();
    for (int start = 1; start <= 3; ++start) {
        // Where "喜欢" comes: the tap opens nothing and the prompt stays.
        startWithATapAt(kPromptLike);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(waitForText(kAlertText, question, 60000, 13, 16),
            qPrintable(QStringLiteral("start %1: the rating prompt does not show").arg(start)));
        QVERIFY(waitForStill(kScreen, 10000));
        shot(QStringLiteral("prompt-%1").arg(start));
        QVERIFY2(m_app.openedUrls() == openedBefore,
            qPrintable(QStringLiteral("start %1: the early tap opened %2").arg(start).arg(m_app.openedUrls().join(QLatin1Char(' ')))));
        QVERIFY2(waitForText(kAlertText, question, 1000, 13, 16),
            qPrintable(QStringLiteral("start %1: the early tap answered the prompt").arg(start)));
        m_x.tap(kPromptDislike);
        QVERIFY2(waitUntil([&] { return !waitForText(kAlertText, question, 100, 13, 16); }, 10000),
            "a tap on the prompt after it showed does not answer it");
    }
    QCOMPARE(m_app.openedUrls(), openedBefore);

    // The dock's shelf entry: the shelf opens behind the prompt, which stays.
    startWithATapAt(kDockShelf);
    if (QTest::currentTestFailed())
        return;
    // A first look at the shelf while signed in says how many comics came
    // from the site, in an alert over the prompt: it is read first.
    waitForText(QRect(362, 300, 300, 150), QStringLiteral("确定"), 15000, 15, 18);
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("shelf-behind-alerts"));
    dismissAlertIfShown(QStringLiteral("确定"));
    QVERIFY2(waitForText(kAlertText, question, 30000, 13, 16), "the rating prompt does not show");
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("shelf-behind-prompt"));
    m_x.tap(kPromptDislike);
    QVERIFY(waitUntil([&] { return !waitForText(kAlertText, question, 100, 13, 16); }, 10000));
    QVERIFY2(waitForText(kContentHead, QStringLiteral("最近阅读"), 15000),
        "the early tap on the dock's shelf entry did not open the shelf");
    shot(QStringLiteral("shelf"));
    QCOMPARE(m_app.openedUrls(), openedBefore);
}
