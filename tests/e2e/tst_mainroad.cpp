// The main road end to end: the app and the stand-in site each in their own
// process, the app in a virtual X server at 1024x768, driven only through
// its window with synthesised pointer and key input. What the test knows of
// the app it reads from screenshots; what it knows of the site it reads
// from the site's request log, its test controls and its public paths.
//
// Each step is one test function; they run in order and build on each
// other, so a failed step stops the road there and the later ones are
// skipped. Every step keeps its screenshots under
// <build>/tests/e2e-shots/<step>/, the failing one included.

#include "MainRoad.h"
#include "ScreenPictures.h"
#include "ScreenText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace road;

// Steps ------------------------------------------------------------------------------------

void tst_MainRoad::step1_welcomePager()
{
    startApp();
    // A fresh data folder opens on the welcome pager's first picture.
    const auto welcome = [](int page) {
        return QImage(sourcePath(QStringLiteral("assets/images/welcome%1.png").arg(page)));
    };
    for (int page = 0; page < 5; ++page)
        QVERIFY2(!welcome(page).isNull(), "a welcome picture is missing from the assets");
    QVERIFY2(waitUntil([&] { return ScreenPictures::likeness(screen(), kScreen, welcome(0)) > 0.95; }, 60000),
        "the welcome pager does not show its first picture");
    shot(QStringLiteral("welcome-0"));
    for (int page = 1; page < 5; ++page) {
        m_x.drag(QPoint(800, 400), QPoint(200, 400), 250);
        QVERIFY2(waitUntil([&] { return ScreenPictures::likeness(screen(), kScreen, welcome(page)) > 0.95; }, 10000),
            qPrintable(QStringLiteral("a swipe does not bring welcome picture %1").arg(page)));
        QVERIFY(waitForStill(kScreen, 5000));
        shot(QStringLiteral("welcome-%1").arg(page));
    }
    // A swipe past the end stays on the last picture.
    m_x.drag(QPoint(800, 400), QPoint(200, 400), 250);
    QVERIFY(waitForStill(kScreen, 5000));
    QVERIFY2(ScreenPictures::likeness(screen(), kScreen, welcome(4)) > 0.95, "the pager moved past its last picture");
    m_x.tap(kWelcomeStart);
    QVERIFY2(waitForText(kContentHead, QStringLiteral("新作"), 20000), "home does not follow the welcome pager");
    QVERIFY(waitForText(QRect(0, 180, 190, 80), QStringLiteral("推荐"), 5000, 17, 20, kDockWordLikeness));
    shot(QStringLiteral("home"));
}

void tst_MainRoad::step2_homeBannerAndTile()
{
    // The banner turns by itself.
    QVERIFY2(waitForRequest(QStringLiteral("ios/pad/list.php"), {}, 15000), "home asked for no list");
    QVERIFY(waitForStill(kBanner, 15000));
    const QImage before = shot(QStringLiteral("banner-before"));
    QVERIFY2(waitForChange(kBanner, before, 20000, 10), "the banner does not turn");
    QVERIFY(waitForStill(kBanner, 10000));
    shot(QStringLiteral("banner-after"));

    // The tile to tap: the first comic of the list home asked for that has
    // paid chapters, for the later steps buy one of them.
    const QList<QJsonObject> lists = m_site.requests(QStringLiteral("ios/pad/list.php"));
    QUrlQuery asked;
    const QJsonObject query = lists.first().value(QStringLiteral("query")).toObject();
    for (auto it = query.begin(); it != query.end(); ++it)
        asked.addQueryItem(it.key(), it.value().toString());
    const QJsonArray list
        = m_site.getJson(QStringLiteral("ios/pad/list.php?") + asked.toString(QUrl::FullyEncoded)).value(QStringLiteral("data")).toArray();
    QVERIFY(!list.isEmpty());
    for (const QJsonValue& v : list) {
        const QString id = v.toObject().value(QStringLiteral("comic_id")).toString();
        const QJsonArray chapters = comicOnSite(id).value(QStringLiteral("chapter_list")).toArray();
        for (const QJsonValue& c : chapters) {
            const QJsonObject chapter = c.toObject();
            // Paid, not a free preview, not owned, long enough to turn ten
            // pages in.
            if (chapter.value(QStringLiteral("price")).toInt() > 0 && chapter.value(QStringLiteral("is_view")).toInt() == 0
                && chapter.value(QStringLiteral("buyed")).toInt() == 0
                && chapter.value(QStringLiteral("image_total")).toInt() > 11) {
                m_comicId = id;
                m_comicName = v.toObject().value(QStringLiteral("name")).toString();
                m_chapterId = chapter.value(QStringLiteral("chapter_id")).toString();
                m_chapterName = chapter.value(QStringLiteral("name")).toString();
                m_chapterPrice = chapter.value(QStringLiteral("price")).toInt();
                break;
            }
        }
        if (!m_comicId.isEmpty())
            break;
    }
    QVERIFY2(!m_comicId.isEmpty(), "home lists no comic with a paid chapter");
    qInfo("the road takes comic %s (%s), chapter %s (%s) at %d coins", qPrintable(m_comicId), qPrintable(m_comicName),
        qPrintable(m_chapterId), qPrintable(m_chapterName), m_chapterPrice);

    openComicFromHome();
    if (QTest::currentTestFailed())
        return;
    // Every comic asked for since the tap is the tapped one.
    for (const QJsonObject& r : m_site.requests(QStringLiteral("ios/pad/comic_127.php")))
        QCOMPARE(r.value(QStringLiteral("query")).toObject().value(QStringLiteral("comic_id")).toString(), m_comicId);
    shot(QStringLiteral("comic-page"));
}

void tst_MainRoad::step3_signIn()
{
    const QJsonObject user = userOnSite();
    m_nickname = user.value(QStringLiteral("nickname")).toString();
    m_coinsBefore = user.value(QStringLiteral("coin")).toInt();
    QVERIFY(!m_nickname.isEmpty());

    backToHome();
    if (QTest::currentTestFailed())
        return;
    m_x.tap(kHeaderLoginButton);
    QVERIFY2(waitForText(kUserPanel, QStringLiteral("QQ登录"), 15000, 16, 20), "the sign-in panel does not open");
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("sign-in"));

    // Password recovery, the site's page full screen. Ctrl+R while it shows
    // turns it whole (the window, 768 wide now, leaves the screen's right
    // part to the bare X screen); "返回" keeps the turn; Ctrl+R turns back.
    const auto rightOfPortraitIsBare = [this] {
        const QImage s = screen();
        // The window is there (its left part drawn) ...
        if (qGray(s.pixel(384, 45)) <= 16 || qGray(s.pixel(384, 400)) <= 16)
            return false;
        // ... and ends at 768.
        for (int y = 100; y < 700; y += 20)
            for (int x = 790; x < 1020; x += 20)
                if (qGray(s.pixel(x, y)) > 16)
                    return false;
        return true;
    };
    m_x.tap(kForgetPasswordButton);
    QVERIFY2(waitForText(QRect(312, 20, 400, 50), QStringLiteral("找回密码"), 20000, 16, 20),
        "password recovery does not open");
    QVERIFY2(waitForText(QRect(0, 80, 300, 60), QStringLiteral("找回密码"), 20000, 26, 34),
        "the site's recovery page does not show");
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("recovery"));
    QVERIFY(m_x.key(QStringLiteral("r"), true));
    QVERIFY2(waitUntil(rightOfPortraitIsBare, 10000), "Ctrl+R does not turn the recovery page");
    QVERIFY2(waitForText(QRect(234, 20, 300, 50), QStringLiteral("找回密码"), 10000, 16, 20),
        "the turned recovery page's title is not in the middle of its bar");
    shot(QStringLiteral("recovery-turned"));
    m_x.tap(QPoint(37, 45)); // 返回
    QVERIFY2(waitForText(QRect(115, 202, 539, 560), QStringLiteral("QQ登录"), 10000, 16, 20),
        "返回 does not bring the sign-in panel back in its portrait place");
    QVERIFY2(rightOfPortraitIsBare(), "返回 turns the app back");
    shot(QStringLiteral("recovery-left-turned"));
    QVERIFY(m_x.key(QStringLiteral("r"), true));
    QVERIFY2(waitForText(kUserPanel, QStringLiteral("QQ登录"), 10000, 16, 20), "the sign-in panel does not turn back");
    QVERIFY(waitForStill(kScreen, 10000));

    m_site.clearLog();
    m_x.tap(kNameField);
    QVERIFY(m_x.type(QStringLiteral("reader")));
    m_x.tap(kPasswordField);
    QVERIFY(m_x.type(QStringLiteral("reader123")));
    shot(QStringLiteral("typed"));
    m_x.tap(kLoginButton);
    QVERIFY2(waitForRequest(QStringLiteral("ios/pad/login.php"), {}, 15000), "no sign-in request reached the site");
    const QJsonObject login = m_site.requests(QStringLiteral("ios/pad/login.php")).first();
    const QJsonObject form = login.value(QStringLiteral("form")).toObject();
    QCOMPARE(form.value(QStringLiteral("username")).toString(), QStringLiteral("reader"));
    QCOMPARE(login.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));

    // The user centre follows, with the account's name and coins.
    QVERIFY2(waitForText(kUserPanel.adjusted(0, 0, 0, -560), QStringLiteral("用户个人中心"), 15000, 16, 20),
        "the user centre does not follow the sign-in");
    QVERIFY2(waitForText(kUserPanel.adjusted(0, 50, 0, -450), QStringLiteral("账号: reader"), 10000, 15, 18),
        "the user centre does not show the account");
    QVERIFY2(waitForNumber(QRect(600, 300, 180, 45), QString(), m_coinsBefore, QString(), 10000, 13, 17),
        "the user centre does not show the account's coins");
    shot(QStringLiteral("user-centre"));
    closeUserPanel();
    QVERIFY2(waitForText(kHeaderName, m_nickname, 10000, 14, 18), "the header does not show the nickname");
    m_signedIn = true;
    shot(QStringLiteral("signed-in"));
}

void tst_MainRoad::step4_buyChapter()
{
    openComicFromHome();
    if (QTest::currentTestFailed())
        return;
    // The chapter's row, by its name.
    const std::optional<QRect> row = waitForText(kChapterRows, m_chapterName, 15000, 16, 20);
    QVERIFY2(row, "the paid chapter's row does not show");
    m_site.clearLog();
    m_x.tap(row->center());
    QVERIFY2(waitForNumber(QRect(362, 250, 300, 300), QStringLiteral("购买此章节需要"), m_chapterPrice,
                 QStringLiteral("墨狐币"), 15000, 13, 16),
        "the purchase question does not show the chapter's price");
    shot(QStringLiteral("buy-question"));
    tapText(QRect(362, 250, 300, 300), QStringLiteral("购买此章节"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(waitForRequest(QStringLiteral("v3/app/ios/pad/buyChapter/buy"), { { QStringLiteral("comicId"), m_comicId } }, 15000),
        "no purchase reached the site");
    const QJsonObject buy = m_site.requests(QStringLiteral("v3/app/ios/pad/buyChapter/buy")).first();
    QCOMPARE(buy.value(QStringLiteral("query")).toObject().value(QStringLiteral("chapter")).toString(),
        QStringLiteral("[\"%1\"]").arg(m_chapterId));
    QVERIFY(!buy.value(QStringLiteral("user_id")).toString().isEmpty());
    QVERIFY2(waitForText(QRect(362, 250, 300, 300), QStringLiteral("章节购买成功"), 15000, 13, 16),
        "the purchase does not say it succeeded");
    shot(QStringLiteral("bought"));
    tapText(QRect(362, 250, 300, 300), QStringLiteral("暂时等等"));
    if (QTest::currentTestFailed())
        return;

    const int coinsAfter = userOnSite().value(QStringLiteral("coin")).toInt();
    QCOMPARE(coinsAfter, m_coinsBefore - m_chapterPrice);
    openUserCentre();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(waitForNumber(QRect(600, 300, 180, 45), QString(), m_coinsBefore - m_chapterPrice, QString(), 10000, 13, 17),
        "the user centre does not show the coins less the price");
    shot(QStringLiteral("coins-after"));
    closeUserPanel();
}

void tst_MainRoad::step5_readTenPages()
{
    // The bought chapter's pages, as the site gives them to the owner.
    const QJsonObject chapter = m_site.getJson(QStringLiteral("ios/pad/chapter_127.php?chapter_id=%1&key=%2")
                                                   .arg(m_chapterId, m_site.loginKey(QStringLiteral("reader"))));
    m_pages = chapter.value(QStringLiteral("data")).toArray();
    QVERIFY2(m_pages.size() > 11, qPrintable(QString::fromUtf8(QJsonDocument(chapter).toJson().left(400))));

    openChapterFromHome(QStringLiteral("page-1"));
    if (QTest::currentTestFailed())
        return;
    for (int turn = 1; turn <= 10; ++turn) {
        QVERIFY(m_x.key(QStringLiteral("Right")));
        waitForPage(turn + 1, QStringLiteral("page-%1").arg(turn + 1));
        if (QTest::currentTestFailed())
            return;
    }
    m_turnedTo = 11;
    // A bookmark on the page reached, through the reader's menu.
    QVERIFY(waitForStill(kScreen, 10000));
    const QImage reading = screen();
    m_x.tap(QPoint(512, 384));
    QVERIFY2(waitForChange(kReaderTopBar, reading, 10000, 3), "the reader's menu does not show");
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("menu"));
    // The reader says so in a passing notice over the page centre, which
    // takes every touch while it shows.
    const QImage menu = screen();
    m_x.tap(kReaderAddBookmark);
    // The notice's place is kept as it comes, every frame where it changed,
    // until it is as it was again (the notice gone), and read afterwards:
    // reading text takes longer than the notice may show on a slow
    // (sanitized) build, and on a loaded machine its first frames may all
    // be fading in.
    QList<QImage> changed;
    waitUntil([&] {
        const QImage now = screen();
        const bool differs = ScreenPictures::difference(menu, now, kHudText) > 2;
        if (differs && changed.size() < 200)
            changed.append(now.copy(kHudText));
        return !changed.isEmpty() && !differs;
    }, 5000, 40);
    const QRect place(QPoint(0, 0), kHudText.size());
    bool said = false;
    QImage notice;
    for (const QImage& frame : std::as_const(changed)) {
        if (ScreenText::find(frame, place, QStringLiteral("书签添加成功"), 15, 17).score >= kTextLikeness) {
            said = true;
            notice = frame;
            break;
        }
    }
    if (!notice.isNull())
        notice.save(QStringLiteral("%1/%2-bookmark-notice.png").arg(m_stepDir).arg(++m_shotCount, 2, 10, QLatin1Char('0')));
    QVERIFY2(said, "adding a bookmark does not say it was added");
    QVERIFY2(waitUntil([&] { return ScreenPictures::difference(menu, screen(), kHudText) < 1; }, 10000),
        "the bookmark notice does not go away");
    // Leave.
    m_x.tap(kReaderBack);
    QVERIFY2(waitForText(kComicName, m_comicName, 15000, 18, 24), "leaving the reader does not bring back the comic page");
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("comic-page"));

    // The read history: the comic page, opened again, offers to continue...
    openComicFromHome();
    if (QTest::currentTestFailed())
        return;
    const QImage back = shot(QStringLiteral("comic-page-again"));
    const QImage carryOn(sourcePath(QStringLiteral("assets/images/comichomecontinueread.png")));
    const QImage start(sourcePath(QStringLiteral("assets/images/startread.png")));
    QVERIFY2(ScreenPictures::likeness(back, kReadButton, carryOn) > ScreenPictures::likeness(back, kReadButton, start),
        "the read button does not offer to continue");
    // ...where the reading stopped: chapter and page.
    m_x.tap(kReadButton.center());
    waitForPage(m_turnedTo, QStringLiteral("continued"));
    if (QTest::currentTestFailed())
        return;
    const QImage again = screen();
    m_x.tap(QPoint(512, 384));
    QVERIFY(waitForChange(kReaderTopBar, again, 10000, 3));
    QVERIFY(waitForStill(kScreen, 10000));
    m_x.tap(kReaderBack);
    QVERIFY(waitForText(kComicName, m_comicName, 15000, 18, 24));

    // The recent-read list: the comic with its chapter.
    openShelfTab(QStringLiteral("最近阅读"));
    if (QTest::currentTestFailed())
        return;
    const std::optional<QRect> name = waitForText(kContent, m_comicName, 10000, 16, 20);
    QVERIFY2(name, "the recent-read list does not show the comic");
    QVERIFY2(waitForText(QRect(name->left(), name->bottom(), 300, 90), m_chapterName, 10000, 13, 16),
        "the recent-read row does not show the chapter");
    shot(QStringLiteral("recent-read"));
}

void tst_MainRoad::step6_downloadAndReadOffline()
{
    // Every page of the chapter, known before the site goes away.
    for (int p = 1; p <= m_pages.size(); ++p)
        QVERIFY2(!pageImage(p).isNull(), qPrintable(QStringLiteral("page %1 cannot be had from the site").arg(p)));

    openComicFromHome();
    if (QTest::currentTestFailed())
        return;
    const std::optional<QRect> row = waitForText(kChapterRows, m_chapterName, 15000, 16, 20);
    QVERIFY(row);
    m_site.clearLog();
    m_x.tap(QPoint(kChapterDownloadX, row->center().y()));
    shot(QStringLiteral("download-tapped"));

    tapDock(QStringLiteral("下载"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(waitForText(kContentHead, QStringLiteral("下载完成(1)"), 60000, 16, 20), "the download does not finish");
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("downloaded"));
    // The site served every page of the chapter.
    int served = 0;
    for (const QJsonValue& v : m_site.requestLog()) {
        const QString path = v.toObject().value(QStringLiteral("path")).toString();
        if (path.startsWith(QStringLiteral("img/page/%1").arg(m_chapterId)))
            ++served;
    }
    QVERIFY2(served >= m_pages.size(), qPrintable(QStringLiteral("%1 of %2 pages were fetched").arg(served).arg(m_pages.size())));

    // No server from here on.
    QVERIFY2(m_site.stop(), qPrintable(m_site.errorString()));
    const std::optional<QRect> comic = waitForText(kContent, m_comicName, 10000, 14, 18);
    QVERIFY(comic);
    m_x.tap(comic->center());
    // The detail panel slides in and its chapter rows fill in as it comes;
    // on a slow machine (or a sanitized build) both take their time. The
    // row is looked for, and tapped, where it lies once the panel is at
    // rest: a place read during the slide is not where it ends.
    std::optional<QRect> detailRow;
    QVERIFY2(waitUntil([&] {
        if (!waitForStill(kComicPage, 5000))
            return false;
        detailRow = waitForText(kComicPage, m_chapterName, 1000, 16, 20);
        return detailRow.has_value() && waitForStill(kComicPage, 5000);
    }, 60000, 0), "the downloaded comic's chapter list does not show");
    shot(QStringLiteral("download-detail"));
    m_x.tap(detailRow->center());
    // The reader opens where the reading stopped; Home goes to the first
    // page and every page follows.
    waitForPage(m_turnedTo, QStringLiteral("offline-open"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_x.key(QStringLiteral("Home")));
    waitForPage(1, QStringLiteral("offline-1"));
    for (int p = 2; p <= m_pages.size() && !QTest::currentTestFailed(); ++p) {
        QVERIFY(m_x.key(QStringLiteral("Right")));
        waitForPage(p, QStringLiteral("offline-%1").arg(p));
    }
    if (QTest::currentTestFailed())
        return;
    const QImage last = screen();
    m_x.tap(QPoint(512, 384));
    QVERIFY(waitForChange(kReaderTopBar, last, 10000, 3));
    QVERIFY(waitForStill(kScreen, 10000));
    m_x.tap(kReaderBack);
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("left-reader"));
    // The site comes back where it was, for the shelf and the restart.
    QVERIFY2(m_site.restart(), qPrintable(m_site.errorString()));
}

void tst_MainRoad::step7_shelfSurvivesRestart()
{
    QVERIFY(m_site.isRunning());
    openComicFromHome();
    if (QTest::currentTestFailed())
        return;
    const QImage before = screen();
    const QImage onShelf(sourcePath(QStringLiteral("assets/images/alreadyaddbookshelf.png")));
    const QImage notOnShelf(sourcePath(QStringLiteral("assets/images/addbookshelf.png")));
    QVERIFY2(ScreenPictures::likeness(before, kShelfButton, notOnShelf) > ScreenPictures::likeness(before, kShelfButton, onShelf),
        "the comic is on the shelf already");
    m_x.tap(kShelfButton.center());
    QVERIFY2(waitUntil([&] {
        const QImage now = screen();
        return ScreenPictures::likeness(now, kShelfButton, onShelf) > ScreenPictures::likeness(now, kShelfButton, notOnShelf);
    }, 10000), "the shelf button does not say the comic is on the shelf");
    shot(QStringLiteral("added"));

    closeApp();
    if (QTest::currentTestFailed())
        return;
    startApp();
    // No welcome this time: home, with the signed-in user in the header.
    QVERIFY2(waitForText(kContentHead, QStringLiteral("新作"), 60000), "home does not show after the restart");
    QVERIFY2(waitForText(kHeaderName, m_nickname, 15000, 14, 18), "the user is signed out after the restart");
    shot(QStringLiteral("restarted"));

    openShelfTab(QStringLiteral("我的书架"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(waitForText(kContent, m_comicName, 10000, 16, 20), "the shelf lost the comic");
    shot(QStringLiteral("shelf"));

    tapText(kContentHead, QStringLiteral("最近阅读"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(waitForStill(kScreen, 10000));
    const std::optional<QRect> recent = waitForText(kContent, m_comicName, 10000, 16, 20);
    QVERIFY2(recent, "the recent-read list lost the comic");
    QVERIFY2(waitForText(QRect(recent->left(), recent->bottom(), 300, 90), m_chapterName, 10000, 13, 16),
        "the recent-read row lost the chapter");
    shot(QStringLiteral("recent-read"));

    tapText(kContentHead, QStringLiteral("我的书签"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(waitForStill(kScreen, 10000));
    const std::optional<QRect> marked = waitForText(kContent, m_comicName, 10000, 16, 20);
    QVERIFY2(marked, "the bookmark list lost the comic");
    // The row names the chapter and the page by its place in the chapter
    // counted from 0, as the bookmark keeps it.
    QVERIFY2(waitForText(QRect(marked->left(), marked->bottom(), 300, 90),
                 QStringLiteral("%1 第%2页").arg(m_chapterName).arg(m_turnedTo - 1), 10000, 13, 16),
        "the bookmark row does not show the chapter and page");
    shot(QStringLiteral("bookmarks"));

    // Nothing on this road sends the reader out of the app to a browser.
    QCOMPARE(m_app.openedUrls(), QStringList());
}

void tst_MainRoad::step8_buyVip()
{
    const QJsonObject before = userOnSite();
    QCOMPARE(before.value(QStringLiteral("group_user")).toString(), QStringLiteral("0"));
    const QRect nickRow(kUserPanel.left(), kUserPanel.top() + 60, 450, 45);
    openUserCentre();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(waitForText(nickRow, QStringLiteral("[普通会员]"), 10000, 15, 19), "the user centre does not show a plain member");
    shot(QStringLiteral("plain-member"));

    // Button words are drawn small over a shaded picture and score lower
    // than plain labels; each is looked for only in its own button's row.
    constexpr double kButtonLikeness = 0.7;
    tapText(QRect(kUserPanel.left(), kUserPanel.top() + 300, 270, 55), QStringLiteral("马上成为VIP"), 15000, kButtonLikeness);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(waitForText(kUserPanel.adjusted(0, 0, 0, -560), QStringLiteral("成为VIP"), 15000, 16, 20),
        "the VIP purchase screen does not open");
    const QRect options(kUserPanel.left(), kUserPanel.top() + 230, 539, 70);
    QVERIFY(waitForText(options, QStringLiteral("一个月"), 15000, 14, 17, kButtonLikeness));
    // The price rules come first, behind a busy overlay.
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("purchase-screen"));
    m_site.clearLog();
    tapText(options, QStringLiteral("一个月"), 15000, kButtonLikeness);
    if (QTest::currentTestFailed())
        return;
    // One month is the site's monthly price, with no discount.
    const int monthly = m_site.getJson(QStringLiteral("v3/app/ios/phone/vip/vipDiscount"))
                            .value(QStringLiteral("data")).toObject().value(QStringLiteral("returnData")).toObject()
                            .value(QStringLiteral("amount")).toInt();
    QVERIFY(monthly > 0);
    QVERIFY2(waitForText(QRect(kUserPanel.left() + 130, kUserPanel.top() + 300, 400, 45),
                 QStringLiteral("%1元/月(无折扣)").arg(monthly), 10000, 15, 17),
        "choosing one month does not show its price");
    QVERIFY(waitForStill(kScreen, 10000));
    tapText(kUserPanel.adjusted(0, 360, 0, -150), QStringLiteral("支付宝"), 15000, kButtonLikeness);
    if (QTest::currentTestFailed())
        return;

    // The order, and its checkout page handed to the desktop's opener.
    QVERIFY2(waitForRequest(QStringLiteral("v3/app/ios/pad/pay/alipay"), { { QStringLiteral("product"), QStringLiteral("vip") } }, 15000),
        "no VIP order reached the site");
    QCOMPARE(m_site.requests(QStringLiteral("v3/app/ios/pad/pay/alipay")).first().value(QStringLiteral("query")).toObject().value(
                 QStringLiteral("product_num")).toString(),
        QStringLiteral("1"));
    const QRegularExpression checkout(QStringLiteral("^%1pay/checkout\\?order_id=(\\w+)$")
                                          .arg(QRegularExpression::escape(m_site.appUrl().toString())));
    QString orderId;
    QVERIFY2(waitUntil([&] {
        for (const QString& url : m_app.openedUrls()) {
            const QRegularExpressionMatch m = checkout.match(url);
            if (m.hasMatch())
                orderId = m.captured(1);
        }
        return !orderId.isEmpty();
    }, 15000), qPrintable(QStringLiteral("no checkout page was opened: %1").arg(m_app.openedUrls().join(QLatin1Char(' ')))));
    shot(QStringLiteral("ordered"));

    // The buyer goes back to the user centre before paying: the payment's
    // return must still count there.
    vipReturnSeenInUserCentre(orderId, monthly);
}

void tst_MainRoad::vipReturnSeenInUserCentre(const QString& orderId, int monthly)
{
    const QRect nickRow(kUserPanel.left(), kUserPanel.top() + 60, 450, 45);
    // The purchase screen's "返回" sits where the panel's "关闭" does.
    m_x.tap(kPanelClose);
    QVERIFY2(waitForText(kUserPanel.adjusted(0, 0, 0, -560), QStringLiteral("用户个人中心"), 15000, 16, 20),
        "back does not return to the user centre");
    QVERIFY(waitForStill(kScreen, 10000));
    QVERIFY2(waitForText(nickRow, QStringLiteral("[普通会员]"), 10000, 15, 19), "the user centre does not show a plain member");
    shot(QStringLiteral("back-in-user-centre"));

    // What the browser would do: show the page, confirm, follow the return.
    const QString page = QString::fromUtf8(m_site.get(QStringLiteral("pay/checkout?order_id=") + orderId));
    QVERIFY2(page.contains(QStringLiteral("VIP会员 1 个月")) && page.contains(QStringLiteral("name=\"order_id\" value=\"%1\"").arg(orderId))
            && page.contains(QStringLiteral("<b id=\"price\">%1.00</b>").arg(monthly)),
        qPrintable(page));
    const SiteProcess::Answer confirmed = m_site.post(QStringLiteral("pay/checkout/confirm"),
        { { QStringLiteral("order_id"), orderId }, { QStringLiteral("result"), QStringLiteral("paid") } });
    QCOMPARE(confirmed.status, 302);
    QVERIFY2(confirmed.location.startsWith(QStringLiteral("inkfox://")), qPrintable(confirmed.location));
    QVERIFY2(m_app.handOver(confirmed.location), qPrintable(m_app.errorString()));

    // The app asks the site before it believes the return.
    const QRect alert(362, 230, 300, 320);
    // The message wraps inside the alert; its first line is looked for.
    const std::optional<QRect> returned = waitForText(alert, QStringLiteral("支付页面已返回，点击“完成”"), 15000, 13, 17);
    QVERIFY2(returned, "the app does not take the payment page's return in the user centre");
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("returned"));
    QVERIFY(m_site.requests(QStringLiteral("v3/app/ios/pad/pay/alipayStatus")).isEmpty());
    // The button lies below the message, which names it too.
    tapText(QRect(alert.left(), returned->bottom() + 30, alert.width(), alert.bottom() - returned->bottom() - 30),
        QStringLiteral("完成"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(waitForRequest(QStringLiteral("v3/app/ios/pad/pay/alipayStatus"), { { QStringLiteral("order_id"), orderId } }, 15000),
        "the app does not ask the site for the order's state");
    QVERIFY2(waitForText(alert, QStringLiteral("购买成功"), 15000, 13, 17), "the purchase does not say it succeeded");
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("bought"));
    tapText(alert, QStringLiteral("确定"));
    if (QTest::currentTestFailed())
        return;

    // The site has a member now, and so does the user centre still on show.
    const QJsonObject after = userOnSite();
    QCOMPARE(after.value(QStringLiteral("group_user")).toString(), QStringLiteral("1"));
    const int level = after.value(QStringLiteral("vip_level")).toInt();
    QVERIFY(level >= 1);
    QVERIFY(waitForStill(kScreen, 10000));
    QVERIFY2(waitForText(kUserPanel.adjusted(0, 0, 0, -560), QStringLiteral("用户个人中心"), 5000, 16, 20),
        "the user centre is no longer on show");
    const std::optional<QRect> nick = waitForText(nickRow, QStringLiteral("昵称: ") + m_nickname, 10000, 15, 19);
    QVERIFY2(nick, "the user centre does not show the nickname");
    const QImage centre = shot(QStringLiteral("vip-member"));
    QVERIFY2(ScreenText::find(centre, nickRow, QStringLiteral("[普通会员]"), 15, 19).score < kTextLikeness,
        "the user centre still shows a plain member");
    // The badge follows the nickname. Its shape is too small to tell the
    // member's badge from the grey one, so its colours do: the place near
    // the nickname most like the member's badge, then how near that is to
    // each. With no badge the panel's bare colours are far from both.
    const QString shown = QString::number(level <= 5 ? level : 6);
    const QImage vip(sourcePath(QStringLiteral("assets/images/vip%1.png").arg(shown)));
    const QImage grey(sourcePath(QStringLiteral("assets/images/grayvip%1.png").arg(shown)));
    QVERIFY(!vip.isNull() && !grey.isNull());
    const QSize badgeSize(qRound(nick->height() / 15.0 * 36 * 0.65), qRound(nick->height() * 0.65));
    const auto panelColour = [&](const QRect& at) { return centre.pixelColor(at.right() + 12, at.center().y()); };
    QRect badge;
    double nearVip = 255;
    for (int dx = -4; dx <= 10; ++dx) {
        for (int dy = -4; dy <= nick->height(); ++dy) {
            const QRect at(QPoint(nick->right() + dx, nick->top() + dy), badgeSize);
            const double distance = ScreenPictures::colourDistance(centre, at, vip, panelColour(at));
            if (distance < nearVip) {
                nearVip = distance;
                badge = at;
            }
        }
    }
    const double nearGrey = ScreenPictures::colourDistance(centre, badge, grey, panelColour(badge));
    const double shape = ScreenPictures::likeness(centre, badge, vip);
    qInfo("badge at %d,%d %dx%d: colour distance %.1f to the member's badge, %.1f to the grey one; likeness %.2f",
        badge.x(), badge.y(), badge.width(), badge.height(), nearVip, nearGrey, shape);
    QVERIFY2(nearVip < 30, "no badge follows the nickname");
    QVERIFY2(nearVip < nearGrey / 2, "the badge is the grey one");
    QVERIFY2(shape > 0.4, "what follows the nickname is not shaped like the badge");
}

QTEST_MAIN(tst_MainRoad)
