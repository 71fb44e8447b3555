/*
 * Tests the VEXOUtility helpers against real widgets, files, sockets and the shared app state.
 * Before each test, init shows a fresh 1024×768 window. Afterwards, cleanup deletes any visible
 * alerts and the window, drops the shared Reachability instance, clears the default monitor URL
 * and restores the animation time scale to 1. Small helpers record alert answers, find a loopback
 * port with no listener, build loopback URLs and write files of an exact size. The checks cover
 * alerts, text measuring, colours, images, folder and disk sizes, UUIDs, URL escaping, JSON null
 * helpers, input checks, status-bar notices, loading panels, network probing, and filling the
 * shared user from a sign-in payload.
 */
#include "state/VEXOAppGlobalData.h"
#include "common/LoadingView.h"
#include "common/VEXOUtility.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/StatusBarNotice.h"
#include "platform/ViewTag.h"
#include "service/Reachability.h"
#include "support/TestHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using platform::AlertView;

namespace {

class AlertRecorder : public QObject, public platform::AlertViewDelegate {
public:
    QList<int> answers;
    // Button indices are appended in click order, so a test can check both which buttons were
    // pressed and the order they were pressed in.
    void alertView(AlertView*, int buttonIndex) override { answers.append(buttonIndex); }
};

// Listening on port 0 lets the system pick a free port. Closing the server straight after leaves
// nothing here listening on that port, so requests to it are refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QUrl loopback(quint16 port)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
}

void writeBytes(const QString& path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(size, 'x')), size);
}

} // namespace

class TestUtility : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1024, 768);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // Alerts outlive the test that opened them unless they are deleted here, and alertMakers
        // counts every visible alert.
        qDeleteAll(AlertView::visibleAlerts());
        m_window.reset();
        // The probe keeps what it last learned in the shared instance. Dropping it, and clearing
        // the monitor URL, lets the next network test start with nothing known.
        Reachability::destroyShareInstance();
        NetworkReachability::setDefaultMonitorUrl(QUrl());
        platform::setAnimationTimeScale(1);
    }

    // ---- Alerts ----

    void alertMakers()
    {
        AlertRecorder delegate;

        // No delegate is passed, so this alert has tag 0 and clicking it reports to no one.
        VEXOUtility::requestAtlerMessage(QStringLiteral("请求服务器失败"), QStringLiteral("温馨提醒"), nullptr);
        VEXOUtility::requestCoinAlertMessage(QStringLiteral("购买此章节需要5墨狐币"), QStringLiteral("提示"),
            10002, &delegate);
        VEXOUtility::requestAlertMessage(QStringLiteral("m"), QStringLiteral("提示"), 10000,
            QStringLiteral("取消"), QStringLiteral("成为VIP"), &delegate);
        VEXOUtility::requestAlertMessage(QStringLiteral("m"), QStringLiteral("提示"), 10005, QString(),
            QStringLiteral("确定"), &delegate);

        // The alerts are listed in the order they were opened, so index 0 is the first call above
        // and index 3 is the last.
        const QList<AlertView*> alerts = AlertView::visibleAlerts();
        QCOMPARE(alerts.size(), 4);
        QCOMPARE(alerts[0]->buttonTitles(), QStringList { "确定" });
        QCOMPARE(alerts[0]->title(), QStringLiteral("温馨提醒"));
        QCOMPARE(alerts[0]->message(), QStringLiteral("请求服务器失败"));
        QCOMPARE(alerts[0]->tag(), 0);
        // The coin alert always brings its own three buttons, with cancel at index 0.
        QCOMPARE(alerts[1]->buttonTitles(), QStringList({ "取消", "购买此章节", "购买本书" }));
        QCOMPARE(alerts[1]->tag(), 10002);
        QCOMPARE(alerts[1]->cancelButtonIndex(), 0);
        QCOMPARE(alerts[2]->buttonTitles(), QStringList({ "取消", "成为VIP" }));
        QCOMPARE(alerts[2]->tag(), 10000);
        // Without a cancel title the confirm button is the only one, index 0.
        QCOMPARE(alerts[3]->buttonTitles(), QStringList { "确定" });
        QCOMPARE(alerts[3]->cancelButtonIndex(), -1);

        alerts[1]->clickButton(2);
        alerts[3]->clickButton(0);
        alerts[0]->clickButton(0); // no delegate: nobody to tell
        QCOMPARE(delegate.answers, QList<int>({ 2, 0 }));
        // Three of the four alerts were clicked, so only alerts[2] should stay. QTRY allows for
        // the clicked alerts being removed after the click rather than during it.
        QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    }

    // ---- Text, colour, image ----

    void textSize()
    {
        QFont font(QStringLiteral("Helvetica"));
        font.setPixelSize(13);
        const auto mode = platform::LineBreakMode::WordWrap;
        // A null string and an empty string both measure as 0 by 0.
        QCOMPARE(VEXOUtility::heightForText(QString(), font, mode, 280), QSizeF(0, 0));
        QCOMPARE(VEXOUtility::heightForText(QStringLiteral(""), font, mode, 280), QSizeF(0, 0));

        const QSizeF one = VEXOUtility::heightForText(QStringLiteral("加载中..."), font, mode, 280);
        QVERIFY(one.width() > 0 && one.width() <= 280);
        QVERIFY(one.height() > 0);

        const QString paragraph = QString(QStringLiteral("漫画吐槽 comic words ")).repeated(40);
        const QSizeF wrapped = VEXOUtility::heightForText(paragraph, font, mode, 280);
        QVERIFY(wrapped.width() <= 280);
        QVERIFY(wrapped.height() >= 5 * one.height());
        // The measured height is rounded up to a whole number of pixels.
        QCOMPARE(wrapped.height(), std::ceil(wrapped.height()));

        // One long word still wraps inside the width.
        const QSizeF word = VEXOUtility::heightForText(QString(200, QLatin1Char('w')), font, mode, 100);
        QVERIFY(word.width() <= 100);
        QVERIFY(word.height() > one.height());

        const QSizeF huge = VEXOUtility::heightForText(paragraph.repeated(50), font, mode, 120);
        // Text far taller than 4000 at a width of 120 is expected to measure exactly 4000, not its
        // full height.
        QCOMPARE(huge.height(), 4000.0);
    }

    void colours()
    {
        const QColor border = VEXOUtility::getColorFromRed(225, 225, 225, 1);
        QCOMPARE(border.alpha(), 255);
        QCOMPARE(border.red(), 225);
        // The alpha is a fraction of 255 rounded to the nearest value: 0.5 × 255 = 127.5, which
        // becomes 128.
        const QColor half = VEXOUtility::getColorFromRed(0, 128, 255, 0.5);
        QCOMPARE(half.green(), 128);
        QCOMPARE(half.blue(), 255);
        QCOMPARE(half.alpha(), 128);
    }

    void imageIsStretchedToTheSize()
    {
        QImage source(2, 1, QImage::Format_RGB32);
        source.setPixel(0, 0, qRgb(255, 0, 0));
        source.setPixel(1, 0, qRgb(0, 0, 255));
        // A 2×1 image stretched to 40×30 is not scaled evenly. The single red row must fill the
        // bottom-left corner, and the blue pixel must reach the top-right corner.
        const QImage scaled = VEXOUtility::scaleToSize(QSize(40, 30), source);
        QCOMPARE(scaled.size(), QSize(40, 30));
        QCOMPARE(scaled.devicePixelRatio(), 1.0);
        QVERIFY(qRed(scaled.pixel(0, 29)) > 200);
        QVERIFY(qBlue(scaled.pixel(39, 0)) > 200);
    }

    // ---- Sizes and identifiers ----

    void folderSize()
    {
        QTemporaryDir dir;
        // The result is in megabytes (1048576 bytes each), and both an empty folder and a path
        // that doesn't exist give 0.
        QCOMPARE(VEXOUtility::fileSizeOfDir(dir.path()), 0.0f);
        QCOMPARE(VEXOUtility::fileSizeOfDir(dir.filePath("missing")), 0.0f);
        writeBytes(dir.filePath("a.png"), 1048576);
        QVERIFY(QDir(dir.path()).mkpath("sub/deeper"));
        writeBytes(dir.filePath("sub/deeper/b.png"), 1048576);
        // Files in nested subfolders are counted: two files of 1048576 bytes each give 2.0.
        QCOMPARE(VEXOUtility::fileSizeOfDir(dir.path()), 2.0f);
        // A link to a folder outside is not counted.
        QTemporaryDir outside;
        writeBytes(outside.filePath("big"), 3 * 1048576);
        QVERIFY(QFile::link(outside.path(), dir.filePath("link")));
        QCOMPARE(VEXOUtility::fileSizeOfDir(dir.path()), 2.0f);
    }

    void diskSpace()
    {
        const qint64 total = VEXOUtility::totalDiskSpace();
        const qint64 free = VEXOUtility::freeDiskSpace();
        QVERIFY(total > 0);
        // Free space has to be positive and can never exceed the total.
        QVERIFY(free > 0 && free <= total);
    }

    void uuid()
    {
        const QString a = VEXOUtility::generateUUID();
        const QString b = VEXOUtility::generateUUID();
        static const QRegularExpression form(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
        QVERIFY(a != b);
    }

    void escapers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << "abc-1.2_~" << "abc-1.2_~" << "abc-1.2_~";
        // urlParameterEscape escapes the query characters & = + and the reserved set.
        // encodeUrlParameter leaves those as they are, but both escape %, spaces, quotes and
        // braces, and both write non-ASCII text as escaped UTF-8 bytes.
        QTest::newRow("query characters") << "a&b=c+d" << "a%26b%3Dc%2Bd" << "a&b=c+d";
        QTest::newRow("reserved") << "!*'();:@$,/?#[]" << "%21%2A%27%28%29%3B%3A%40%24%2C%2F%3F%23%5B%5D"
                                  << "!*'();:@$,/?#[]";
        QTest::newRow("percent") << "100%" << "100%25" << "100%25";
        QTest::newRow("space, quotes, braces") << "a b\"{}" << "a%20b%22%7B%7D" << "a%20b%22%7B%7D";
        QTest::newRow("chinese") << QString::fromUtf8("海贼") << "%E6%B5%B7%E8%B4%BC" << "%E6%B5%B7%E8%B4%BC";
    }
    void escapers()
    {
        QFETCH(QString, text);
        QFETCH(QString, parameter);
        QFETCH(QString, encoded);
        QCOMPARE(VEXOUtility::urlParameterEscape(text), parameter);
        QCOMPARE(VEXOUtility::encodeUrlParameter(text), encoded);
    }

    void nullHelpers()
    {
        // A JSON null becomes an empty string, other values pass through unchanged, and an
        // undefined value stays undefined.
        QCOMPARE(VEXOUtility::isDataNSNull(QJsonValue(QJsonValue::Null)), QJsonValue(QStringLiteral("")));
        QCOMPARE(VEXOUtility::isDataNSNull(QJsonValue(7)), QJsonValue(7));
        QVERIFY(VEXOUtility::isDataNSNull(QJsonValue(QJsonValue::Undefined)).isUndefined());
        // isNSArrayNull turns a null into undefined and passes an array through unchanged.
        QVERIFY(VEXOUtility::isNSArrayNull(QJsonValue(QJsonValue::Null)).isUndefined());
        const QJsonArray list { 1, 2 };
        QCOMPARE(VEXOUtility::isNSArrayNull(list), QJsonValue(list));
    }

    // ---- Checks ----

    void phoneNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Valid numbers have 11 digits, start with 1 and carry one of the accepted prefixes shown
        // in the rows; 120 is not one of them.
        QTest::newRow("138, first pattern") << "13812345678" << true;
        QTest::newRow("133, second pattern") << "13312345678" << true;
        QTest::newRow("130, third pattern") << "13012345678" << true;
        QTest::newRow("170, fourth pattern") << "17012345678" << true;
        QTest::newRow("ten digits") << "1381234567" << false;
        QTest::newRow("twelve digits") << "138123456789" << false;
        QTest::newRow("begins with 2") << "23812345678" << false;
        QTest::newRow("unknown prefix 120") << "12012345678" << false;
        // The whole string has to match, so a trailing newline is enough to reject an otherwise
        // valid number.
        QTest::newRow("trailing newline") << "13812345678\n" << false;
        QTest::newRow("letters") << "1381234567a" << false;
    }
    void phoneNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(VEXOUtility::isValidataPhoneNumber(text), valid);
    }

    void emails_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The last part after the final dot must be two to four letters. An address with any text
        // around it is rejected.
        QTest::newRow("two letters") << "reader@example.cn" << true;
        QTest::newRow("four letters") << "a.b+c@mail.example.info" << true;
        QTest::newRow("one letter") << "reader@example.c" << false;
        QTest::newRow("five letters") << "reader@example.comic" << false;
        QTest::newRow("no at") << "reader.example.com" << false;
        QTest::newRow("text around") << "mail reader@example.com now" << false;
    }
    void emails()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(VEXOUtility::isValidataEmail(text), valid);
    }

    void digitsAndLetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numberOnly");
        QTest::addColumn<bool>("numberAndLetter");
        // A null string fails both checks. An empty string counts as digits-only but not as
        // digits-and-letters.
        QTest::newRow("missing") << QString() << false << false;
        QTest::newRow("empty") << QString("") << true << false;
        QTest::newRow("digits") << "0123456789" << true << false;
        // Digits-and-letters needs at least one of each and nothing else. Digits-only, as the
        // full-width row shows, accepts only ASCII digits.
        QTest::newRow("letter among digits") << "12a34" << false << true;
        QTest::newRow("letters only") << "abcdef" << false << false;
        QTest::newRow("letters then digits") << "abc123" << false << true;
        QTest::newRow("with a symbol") << "abc123!" << false << false;
        QTest::newRow("with a space") << "abc 123" << false << false;
        QTest::newRow("full-width digit") << QString::fromUtf8("１２") << false << false;
    }
    void digitsAndLetters()
    {
        QFETCH(QString, text);
        QFETCH(bool, numberOnly);
        QFETCH(bool, numberAndLetter);
        QCOMPARE(VEXOUtility::isNumberOnlyString(text), numberOnly);
        QCOMPARE(VEXOUtility::isNumberAndLetterString(text), numberAndLetter);
    }

    // ---- Notices and panels ----

    void statusBarNoticeIsSilentWhilePurchasesAreOff()
    {
        auto& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
        // While the app's store flag is 1, the notice call shows nothing on the window.
        status.setFromAppStore(1);
        VEXOUtility::noticeWithStatusBarWithString(QStringLiteral("自动登录成功!"));
        QCOMPARE(platform::StatusBarNotice::current(m_window.get()), nullptr);

        status.setFromAppStore(0);
        VEXOUtility::noticeWithStatusBarWithString(QStringLiteral("自动登录成功!"));
        // QPointer clears itself if the notice is deleted, so later checks can compare with it
        // without holding a dangling pointer.
        QPointer<platform::StatusBarNotice> notice = platform::StatusBarNotice::current(m_window.get());
        QVERIFY(notice);
        QCOMPARE(notice->text(), QStringLiteral("自动登录成功!"));
        QVERIFY(notice->isFinishMessage());
        QTest::qWait(1500);
        QCOMPARE(platform::StatusBarNotice::current(m_window.get()), notice.data()); // within its two seconds
        // The notice is expected to go away by itself within 3 more seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!platform::StatusBarNotice::current(m_window.get()), 3000);
    }

    void loadingPanel()
    {
        auto* view = new QWidget(m_window.get());
        view->setGeometry(100, 100, 600, 400);
        auto* button = new QPushButton(QStringLiteral("below"), view);
        button->setGeometry(250, 150, 100, 100);
        view->show();
        QSignalSpy clicked(button, &QPushButton::clicked);

        VEXOUtility::hideLoadingViewWithParentView(view); // none: nothing happens
        // Hiding when there is no panel leaves the view alone: its only child is still the button.
        QCOMPARE(view->children().size(), 1);

        VEXOUtility::showLoadingViewWithParentView(view, QStringLiteral("加载中..."));
        // showLoadingViewWithParentView adds a LoadingView that this test finds by the tag it
        // looks up.
        auto* panel = qobject_cast<LoadingView*>(platform::viewWithTag(view, 100202));
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), view);
        QCOMPARE(panel->geometry(), view->rect());
        QCOMPARE(view->children().last(), panel); // on top
        QCOMPARE(panel->content(), QStringLiteral("加载中..."));
        // The panel covers the whole view, sits above its siblings, and keeps its content box
        // centred in it.
        QCOMPARE(panel->boxRect().center(), panel->rect().center());

        // Touches go through to the button below.
        QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, {},
            view->mapTo(view->window(), button->geometry().center()));
        // A click on the button's centre, sent through the window, still reaches the button while
        // the panel covers it.
        QCOMPARE(clicked.count(), 1);

        // A child screen's own loading panel is not the view's: it stays.
        auto* child = new QWidget(view);
        child->setGeometry(0, 0, 200, 200);
        child->show();
        VEXOUtility::showLoadingViewWithParentView(child, QStringLiteral("子页面"));
        QPointer<LoadingView> childPanel = qobject_cast<LoadingView*>(platform::viewWithTag(child, 100202));
        QVERIFY(childPanel);

        QPointer<LoadingView> ownPanel = panel;
        VEXOUtility::hideLoadingViewWithParentView(view);
        QVERIFY(ownPanel); // removed later, not under a caller that may still use it
        // Right after hiding, the view's panel is already taken off the view but not yet deleted;
        // QTRY then waits for the deletion.
        QVERIFY(ownPanel->parentWidget() != view);
        QTRY_VERIFY(!ownPanel);
        QVERIFY(childPanel);
        // Hiding the view's panel never touches a panel that belongs to one of its child widgets.
        QCOMPARE(childPanel->parentWidget(), child);
        VEXOUtility::hideLoadingViewWithParentView(view); // none of its own left: the child's stays
        QVERIFY(childPanel);
    }

    // ---- Network probe ----

    void networkProbeAnswersFromTheLastKnownState()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        NetworkReachability::setDefaultMonitorUrl(loopback(server.serverPort()));
        // The default monitor URL points the probe at this listening loopback server.
        QVERIFY(VEXOUtility::isExistenceNetwork()); // nothing known yet: a short probe answers
        bool known = false;
        // The comma runs lastKnownStatus for its effect on known and then tests known, so QTRY
        // keeps polling until a state is recorded.
        QTRY_VERIFY((Reachability::lastKnownStatus(&known), known));
        QVERIFY(VEXOUtility::isExistenceNetwork());

        Reachability::destroyShareInstance();
        NetworkReachability::setDefaultMonitorUrl(loopback(closedPort()));
        // After the shared instance is dropped and the probe is pointed at a port with nothing
        // listening, the answer must turn false within 5 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!VEXOUtility::isExistenceNetwork(), 5000);
    }

    void networkProbeNeverBlocksTheMainThread()
    {
        // A host that never answers: the probe would wait for its time-out.
        Reachability::destroyShareInstance();
        NetworkReachability::setDefaultMonitorUrl(QUrl(QStringLiteral("http://10.255.255.1:81/")));
        QElapsedTimer clock;
        clock.start();
        // Two calls in a row are timed together, so neither of them may wait for the probe to
        // finish.
        VEXOUtility::isExistenceNetwork();
        VEXOUtility::isExistenceNetwork();
        // One short bounded wait at most, never the probe's 3 s time-out.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }

    void networkProbeWithNothingKnownAndNobodyListeningSaysNo()
    {
        Reachability::destroyShareInstance();
        NetworkReachability::setDefaultMonitorUrl(loopback(closedPort()));
        // With no state known and nothing listening, the very first call already answers false.
        QVERIFY(!VEXOUtility::isExistenceNetwork());
    }

    void networkProbeOnAWorkerWaitsForTheAnswer()
    {
        NetworkReachability::setDefaultMonitorUrl(loopback(closedPort()));
        // The answer starts at -1, so a worker that never stored a result can't pass as 0.
        std::atomic<int> answer { -1 };
        std::unique_ptr<QThread> worker(QThread::create([&] { answer = VEXOUtility::isExistenceNetwork(); }));
        worker->start();
        // QTRY keeps handling main-thread events while the worker runs, and wait() then joins the
        // finished thread before answer is read.
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 10000);
        worker->wait();
        QCOMPARE(answer.load(), 0);
    }

    // ---- User fill ----

    void saveUserWithReturnData()
    {
        auto& global = VEXOAppGlobalData::shareAppGlobalData();
        VEXOUser& user = global.user();
        user.setNickName(QStringLiteral("before"));
        user.setKey(std::nullopt);

        // An undefined or null payload returns false and leaves the user as it was.
        QVERIFY(!VEXOUtility::saveUserWithReturnData(QJsonValue(), "pw", 2, "site"));
        QVERIFY(!VEXOUtility::saveUserWithReturnData(QJsonValue(QJsonValue::Null), "pw", 2, "site"));
        QCOMPARE(user.nickName(), QStringLiteral("before"));

        const QJsonObject payload {
            { "key", "K-123" },
            { "user",
                QJsonObject { { "site", "sina" }, { "nickname", "阿狸" }, { "user_id", 12345 },
                    { "username", "ali" }, { "group_user", "1" }, { "face", "http://x/face.png" },
                    { "coin", "120" }, { "level", 3 }, { "ticket", QJsonValue::Null } } },
        };
        // The user type comes from the argument (2). The site name comes from the payload's
        // "site", not from the argument. The string "120" becomes the coin count 120, a null
        // ticket becomes 0, and a numeric user_id leaves the id empty.
        QVERIFY(VEXOUtility::saveUserWithReturnData(payload, "secret-password", 2, "mark"));
        QCOMPARE(user.key(), std::optional<QString>(QStringLiteral("K-123")));
        QVERIFY(user.isLogin());
        QCOMPARE(user.siteName(), QStringLiteral("sina"));
        QCOMPARE(user.userType(), 2);
        QCOMPARE(user.nickName(), QStringLiteral("阿狸"));
        QCOMPARE(user.faceImage(), QStringLiteral("http://x/face.png"));
        QCOMPARE(user.userName(), QStringLiteral("ali"));
        QCOMPARE(user.vipUser(), QStringLiteral("1"));
        QCOMPARE(user.userCoin(), 120);
        QCOMPARE(user.level(), 3);
        QCOMPARE(user.ticket(), 0);
        QCOMPARE(user.userId(), QString()); // a number is no id

        const std::optional<VEXOUser> stored = VEXOAppGlobalData::loadUser();
        QVERIFY(stored);
        QCOMPARE(stored->nickName(), QStringLiteral("阿狸"));
        QCOMPARE(stored->key(), user.key());
        QFile file(VEXOUtility::getUserDataDirectory() + QStringLiteral("User.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The saved user file must not contain the password that was passed in.
        QVERIFY(!file.readAll().contains("secret-password"));

        // A payload without a usable key (a payment status answer refills
        // the user this way) keeps the sign-in as it is: it neither signs
        // the user out nor signs a guest in.
        const QJsonObject noKeys[] { QJsonObject { { "user", QJsonObject { { "nickname", "新" } } } },
            QJsonObject { { "key", "" }, { "user", QJsonObject() } },
            QJsonObject { { "key", QJsonValue::Null }, { "user", QJsonObject() } } };
        // All three payloads lack a usable key (missing, empty or null). Each still returns true
        // and keeps K-123, both in memory and in the stored user.
        for (const QJsonObject& noKey : noKeys) {
            QVERIFY(VEXOUtility::saveUserWithReturnData(noKey, "", 2, ""));
            QCOMPARE(user.key(), std::optional<QString>(QStringLiteral("K-123")));
            QCOMPARE(VEXOAppGlobalData::loadUser()->key(), user.key());
        }
        QCOMPARE(user.nickName(), QString()); // the rest is refilled
        // A new key replaces the old one.
        QVERIFY(VEXOUtility::saveUserWithReturnData(QJsonObject { { "key", "K-456" } }, "", 2, ""));
        QCOMPARE(user.key(), std::optional<QString>(QStringLiteral("K-456")));
        user.logonOut();
        // After logonOut, a payload without a key doesn't sign the user back in, either in memory
        // or in what is stored.
        QVERIFY(VEXOUtility::saveUserWithReturnData(noKeys[0], "", 2, ""));
        QVERIFY(!user.isLogin());
        QVERIFY(!VEXOAppGlobalData::loadUser()->isLogin());
    }

private:
    testsupport::TestHome m_home;
    std::unique_ptr<QWidget> m_window;
};

QTEST_MAIN(TestUtility)
#include "tst_utility.moc"
