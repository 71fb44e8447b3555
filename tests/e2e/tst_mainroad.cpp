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

#include "ScreenPictures.h"
#include "ScreenText.h"
#include "Stage.h"
#include "XDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <optional>

namespace {

// Places on the 1024x768 landscape screen, from the screens' fixed frames.
// The dock lies at (0, 20) and slides 58 to the left while a comic page is
// open; the content panel's frame is (195, 42, 511, 694) (content panel at
// (185, 30), its frame inset by 9.5/11.5); its head bar is 14..61 of it.
const QRect kScreen(0, 0, 1024, 768);
const QRect kDock(0, 20, 193, 748);
const QRect kContent(195, 42, 511, 694);
const QRect kContentHead(195, 56, 511, 47);
// The home table below the head bar, and the banner (its 200-high table
// header) at its top before any scrolling.
const QRect kHomeTable(195, 104, 511, 632);
const QRect kBanner(196, 104, 509, 190);
// The dock's user header (20, 48) + dock origin; its face button (6, 8, 50,
// 50) opens the user panel, as does the "求登录" button (66, 35, 60, 25).
const QPoint kHeaderFace(20 + 6 + 25, 20 + 48 + 8 + 25);
const QPoint kHeaderLoginButton(20 + 66 + 30, 20 + 48 + 35 + 12);
const QRect kHeaderName(20 + 60, 20 + 48, 110, 40);
// The user panel opens at (242.5, 73, 539, 622); sign-in rows are 300 wide
// at x 119 of it, the fields 100 in, below the logo.
const QRect kUserPanel(243, 73, 539, 622);
const QPoint kPanelClose(243 + 37, 73 + 22);
const QPoint kNameField(243 + 119 + 100 + 95, 263);
const QPoint kPasswordField(243 + 119 + 100 + 95, 313);
const QPoint kLoginButton(243 + 119 + 150, 405);
// The comic page fills x 363..1024 in landscape. Its read and shelf buttons
// (94x32, 44 apart) sit right of the cover; the chapter rows below.
const QRect kComicPage(363, 0, 661, 768);
const QRect kComicName(550, 30, 400, 50);
const QRect kReadButton(563, 168, 94, 32);
const QRect kShelfButton(701, 168, 94, 32);
const QRect kChapterRows(409, 300, 615, 468);
const int kChapterDownloadX = 925;
// The reader's menu: a top bar 70 high with the back button (0, 0, 60, 60),
// a bottom bar 50 high with five 80-wide buttons from x 312: turn, light,
// add bookmark, bookmarks, help.
const QPoint kReaderBack(30, 30);
const QPoint kReaderAddBookmark(312 + 2 * 80 + 40, 768 - 25);
const QRect kReaderTopBar(0, 0, 1024, 70);
// Alerts are centred on the screen, 298 wide; their title and message.
const QRect kAlertText(362, 250, 300, 150);
// Where a passing notice of the reader shows its text: the screen's centre.
const QRect kHudText(312, 334, 400, 100);
// The welcome pager's last page is one button; its drawn "开始阅读" lies at
// the bottom centre.
const QPoint kWelcomeStart(512, 675);

// A text drawn by the app in our face scores about 1; a different number of
// the same length below 0.6. The dock's entries are pictures with their
// word drawn in and scaled, 0.84 to 0.9; the other entries' words score
// far below that.
constexpr double kTextLikeness = 0.85;
constexpr double kDockWordLikeness = 0.78;

QString sourcePath(const QString& relative)
{
    return QStringLiteral(INKFOX_SOURCE_DIR "/") + relative;
}

} // namespace

class tst_MainRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void step1_welcomePager();
    void step2_homeBannerAndTile();
    void step3_signIn();
    void step4_buyChapter();
    void step5_readTenPages();
    void step6_downloadAndReadOffline();
    void step7_shelfSurvivesRestart();

private:
    // Screens ----------------------------------------------------------------
    QImage shot(const QString& label);
    QImage screen() const { return m_x.screenshot(); }
    // Waits until text shows in region; its place on screen, or nothing.
    std::optional<QRect> waitForText(const QRect& region, const QString& text, int timeoutMs,
        int minSize = 12, int maxSize = 20, double likeness = kTextLikeness);
    // Waits until prefix + number + suffix shows in region and looks more
    // like it than like the texts with the numbers next to it, so that a
    // wrong number is not taken for the right one.
    bool waitForNumber(const QRect& region, const QString& prefix, int number, const QString& suffix, int timeoutMs,
        int minSize, int maxSize);
    bool waitForChange(const QRect& region, const QImage& before, int timeoutMs, double threshold = 6);
    // Waits until region holds still over two looks a little apart, so that
    // a slide or a fade has ended.
    bool waitForStill(const QRect& region, int timeoutMs);
    void tapText(const QRect& region, const QString& text, int timeoutMs = 15000, double likeness = kTextLikeness);

    // The site ---------------------------------------------------------------
    bool waitForRequest(const QString& path, const QJsonObject& query, int timeoutMs);
    QJsonObject comicOnSite(const QString& comicId) const;
    QJsonObject userOnSite() const;

    // The road's own moves -------------------------------------------------
    void startApp();
    void closeApp();
    // A main entry of the dock, by its word; it closes any comic page, and
    // the dock slides back to where its frames put it, the header's name in
    // its place.
    void tapDock(const QString& entry);
    void backToHome() { tapDock(QStringLiteral("推荐")); }
    void openComicFromHome();
    void openUserCentre();
    void closeUserPanel();
    void openShelfTab(const QString& tab);
    QImage pageImage(int position);
    int pageOnScreen(int expected, const QImage& shot);
    void waitForPage(int position, const QString& label);
    void dismissAlertIfShown(const QString& button);

    XDriver m_x;
    XServer m_xserver;
    SiteProcess m_site;
    AppProcess m_app;
    QTemporaryDir m_work;
    QString m_appHome;
    QString m_shotsRoot;
    QString m_stepDir;
    int m_shotCount = 0;
    QElapsedTimer m_stepClock;
    QString m_brokenAt;

    // What the road has chosen and learned on the way.
    QString m_comicId;
    QString m_comicName;
    QString m_chapterId;
    QString m_chapterName;
    int m_chapterPrice = 0;
    QJsonArray m_pages; // the chosen chapter's page list as the site gives it
    QHash<int, QImage> m_pageImages;
    QHash<int, QImage> m_shownPages; // as the reader fits them to the screen
    int m_coinsBefore = 0;
    QString m_nickname;
    bool m_signedIn = false;
    int m_turnedTo = 0; // position of the page the reading ended on
};

// Set-up ----------------------------------------------------------------------

void tst_MainRoad::initTestCase()
{
    m_shotsRoot = QStringLiteral(INKFOX_E2E_SHOTS_DIR);
    QDir(m_shotsRoot).removeRecursively();
    QVERIFY(QDir().mkpath(m_shotsRoot));
    QVERIFY(m_work.isValid());
    m_appHome = m_work.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(m_appHome));
    QVERIFY(QDir().mkpath(m_work.filePath(QStringLiteral("site"))));

    QVERIFY2(m_xserver.start(m_shotsRoot + QStringLiteral("/xvfb.log")), qPrintable(m_xserver.errorString()));
    QVERIFY2(m_x.open(m_xserver.display()), "cannot open the X display or it lacks XTEST");
    QCOMPARE(m_x.screenshot().size(), kScreen.size());

    const QString siteProgram = qEnvironmentVariable("INKFOX_E2E_DEVSITE", QStringLiteral(INKFOX_DEVSITE_BINARY));
    QVERIFY2(m_site.start(siteProgram, m_work.filePath(QStringLiteral("site")), m_shotsRoot + QStringLiteral("/devsite.log")),
        qPrintable(m_site.errorString()));
}

void tst_MainRoad::init()
{
    if (!m_brokenAt.isEmpty())
        QSKIP(qPrintable(QStringLiteral("the road broke at %1").arg(m_brokenAt)));
    m_stepDir = m_shotsRoot + QLatin1Char('/') + QString::fromLatin1(QTest::currentTestFunction());
    QDir().mkpath(m_stepDir);
    m_shotCount = 0;
    m_stepClock.start();
}

void tst_MainRoad::cleanup()
{
    qInfo("%s took %.1f s", QTest::currentTestFunction(), m_stepClock.elapsed() / 1000.0);
    if (QTest::currentTestFailed()) {
        m_brokenAt = QString::fromLatin1(QTest::currentTestFunction());
        shot(QStringLiteral("failed"));
        qWarning("step %s failed; its pictures are in %s", qPrintable(m_brokenAt), qPrintable(m_stepDir));
    }
}

void tst_MainRoad::cleanupTestCase()
{
    m_app.kill();
    m_site.stop();
    m_x.close();
    m_xserver.stop();
}

// Screens -------------------------------------------------------------------------

QImage tst_MainRoad::shot(const QString& label)
{
    const QImage image = screen();
    if (!m_stepDir.isEmpty())
        image.save(QStringLiteral("%1/%2-%3.png").arg(m_stepDir).arg(++m_shotCount, 2, 10, QLatin1Char('0')).arg(label));
    return image;
}

std::optional<QRect> tst_MainRoad::waitForText(const QRect& region, const QString& text, int timeoutMs, int minSize,
    int maxSize, double likeness)
{
    std::optional<QRect> found;
    waitUntil(
        [&] {
            const ScreenText::Match m = ScreenText::find(screen(), region, text, minSize, maxSize);
            if (m.score >= likeness)
                found = m.at;
            return found.has_value();
        },
        timeoutMs, 200);
    return found;
}

bool tst_MainRoad::waitForNumber(const QRect& region, const QString& prefix, int number, const QString& suffix,
    int timeoutMs, int minSize, int maxSize)
{
    const auto text = [&](int n) { return prefix + QString::number(n) + suffix; };
    return waitUntil(
        [&] {
            const QImage now = screen();
            const ScreenText::Match m = ScreenText::find(now, region, text(number), minSize, maxSize);
            if (m.score < kTextLikeness)
                return false;
            // The others are looked for where the expected one was found.
            const QRect near = m.at.adjusted(-8, -4, 8, 4);
            for (const int other : { number - 1, number + 1, number - 10, number + 10 }) {
                if (other >= 0 && ScreenText::find(now, near, text(other), m.pixelSize, m.pixelSize).score >= m.score)
                    return false;
            }
            return true;
        },
        timeoutMs, 200);
}

bool tst_MainRoad::waitForChange(const QRect& region, const QImage& before, int timeoutMs, double threshold)
{
    return waitUntil([&] { return ScreenPictures::difference(before, screen(), region) > threshold; }, timeoutMs);
}

bool tst_MainRoad::waitForStill(const QRect& region, int timeoutMs)
{
    QImage last = screen();
    int stillLooks = 0;
    return waitUntil(
        [&] {
            const QImage now = screen();
            stillLooks = ScreenPictures::difference(last, now, region) < 0.05 ? stillLooks + 1 : 0;
            last = now;
            return stillLooks >= 2;
        },
        timeoutMs, 200);
}

void tst_MainRoad::tapText(const QRect& region, const QString& text, int timeoutMs, double likeness)
{
    const std::optional<QRect> at = waitForText(region, text, timeoutMs, 12, 20, likeness);
    if (!at) {
        shot(QStringLiteral("no-text"));
        QFAIL(qPrintable(QStringLiteral("\"%1\" does not show").arg(text)));
    }
    m_x.tap(at->center());
}

// The site -------------------------------------------------------------------------

bool tst_MainRoad::waitForRequest(const QString& path, const QJsonObject& query, int timeoutMs)
{
    return waitUntil([&] { return !m_site.requests(path, query).isEmpty(); }, timeoutMs, 200);
}

QJsonObject tst_MainRoad::comicOnSite(const QString& comicId) const
{
    // As a signed-in reader sees it: with "buyed" per chapter.
    return m_site.getJson(QStringLiteral("ios/pad/comic_127.php?comic_id=%1&key=%2")
                              .arg(comicId, m_site.loginKey(QStringLiteral("reader"))));
}

QJsonObject tst_MainRoad::userOnSite() const
{
    const QJsonObject answer = m_site.getJson(
        QStringLiteral("v3/app/ios/pad/member/autologin?key=%1").arg(m_site.loginKey(QStringLiteral("reader"))));
    return answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("returnData")).toObject().value(
        QStringLiteral("user")).toObject();
}

// Moves ---------------------------------------------------------------------------------

void tst_MainRoad::startApp()
{
    const QString program = qEnvironmentVariable("INKFOX_E2E_APP", QStringLiteral(INKFOX_APP_BINARY));
    QVERIFY2(m_app.start(program, m_xserver.display(), m_appHome, m_site, m_work.filePath(QStringLiteral("desktop")),
                 m_shotsRoot + QStringLiteral("/app.log")),
        qPrintable(m_app.errorString()));
}

void tst_MainRoad::closeApp()
{
    // As a desktop closes a window; the app ends on its last window.
    QVERIFY2(m_x.closeWindow(QStringLiteral("Inkfox")), "the app's window is not there");
    QVERIFY2(m_app.waitForExit(30000), "the app did not end after its window was closed");
}

void tst_MainRoad::tapDock(const QString& entry)
{
    const std::optional<QRect> at = waitForText(QRect(0, 180, 190, 400), entry, 15000, 17, 21, kDockWordLikeness);
    QVERIFY2(at, qPrintable(QStringLiteral("the dock has no entry \"%1\"").arg(entry)));
    m_x.tap(at->center());
    const QString name = m_nickname.isEmpty() || !m_signedIn ? QStringLiteral("还没登录") : m_nickname;
    QVERIFY2(waitForText(kHeaderName, name, 15000, 14, 18), "the dock does not come back with the header");
    QVERIFY(waitForStill(kScreen, 10000));
}

// Home shows the chosen comic's tile: scrolls the home table up a held
// finger's length at a time until the comic's name shows, then taps its
// cover above the name.
void tst_MainRoad::openComicFromHome()
{
    backToHome();
    if (QTest::currentTestFailed())
        return;
    std::optional<QRect> name;
    for (int scroll = 0; scroll < 8 && !name; ++scroll) {
        const ScreenText::Match m = ScreenText::find(screen(), kHomeTable, m_comicName, 12, 14);
        // A name cut by the table's bottom edge is no place to tap.
        if (m.score >= kTextLikeness && m.at.bottom() < kHomeTable.bottom() - 10 && m.at.top() > kHomeTable.top() + 150)
            name = m.at;
        else {
            m_x.drag(QPoint(450, 650), QPoint(450, 340), 500, 20, 150);
            QVERIFY(waitForStill(kHomeTable, 10000));
        }
    }
    shot(QStringLiteral("home-tile"));
    QVERIFY2(name, qPrintable(QStringLiteral("the tile of %1 does not show on home").arg(m_comicName)));
    // After the site was away the app says there is no network until its
    // next look at the network (every 20 s); a reader taps again then.
    const QPoint cover(name->center().x(), name->top() - 70);
    const QJsonObject comicQuery { { QStringLiteral("comic_id"), m_comicId } };
    bool asked = false;
    QElapsedTimer patience;
    patience.start();
    while (!asked && patience.elapsed() < 60000) {
        m_site.clearLog();
        m_x.tap(cover);
        bool noNetwork = false;
        waitUntil([&] {
            asked = !m_site.requests(QStringLiteral("ios/pad/comic_127.php"), comicQuery).isEmpty();
            noNetwork = !asked
                && ScreenText::find(screen(), kAlertText, QStringLiteral("网络死掉了"), 13, 15).score >= kTextLikeness;
            return asked || noNetwork;
        }, 15000, 200);
        if (noNetwork) {
            shot(QStringLiteral("no-network"));
            tapText(kAlertText.adjusted(0, 0, 0, 80), QStringLiteral("确定"));
            if (QTest::currentTestFailed())
                return;
            QVERIFY(waitForStill(kScreen, 10000));
            QTest::qWait(2000); // the pace of a reader trying again
        } else if (!asked) {
            break;
        }
    }
    QVERIFY2(asked, "the tile's comic was not asked for");
    QVERIFY2(waitForText(kComicName, m_comicName, 15000, 18, 24), "the comic page does not show the comic's name");
    QVERIFY(waitForStill(kScreen, 10000));
}

void tst_MainRoad::openUserCentre()
{
    backToHome();
    if (QTest::currentTestFailed())
        return;
    m_x.tap(kHeaderFace);
    QVERIFY2(waitForText(kUserPanel.adjusted(0, 0, 0, -560), QStringLiteral("用户个人中心"), 15000, 16, 20),
        "the user centre does not open");
    QVERIFY(waitForStill(kScreen, 10000));
}

void tst_MainRoad::closeUserPanel()
{
    m_x.tap(kPanelClose);
    // The panel slides up and out; the content panel shows again.
    QVERIFY(waitUntil([this] {
        return ScreenText::find(screen(), kUserPanel.adjusted(0, 0, 0, -560), QStringLiteral("用户个人中心"), 16, 20).score < kTextLikeness;
    }, 10000));
    QVERIFY(waitForStill(kScreen, 10000));
}

void tst_MainRoad::dismissAlertIfShown(const QString& button)
{
    const ScreenText::Match m = ScreenText::find(screen(), QRect(362, 250, 300, 300), button, 15, 18);
    if (m.score >= kTextLikeness) {
        shot(QStringLiteral("alert"));
        m_x.tap(m.at.center());
        waitForStill(kScreen, 5000);
    }
}

void tst_MainRoad::openShelfTab(const QString& tab)
{
    tapDock(QStringLiteral("书架"));
    if (QTest::currentTestFailed())
        return;
    // A first look at the shelf while signed in fetches the web shelf and
    // says how many comics came with it.
    waitForText(QRect(362, 300, 300, 150), QStringLiteral("确定"), 3000, 15, 18);
    dismissAlertIfShown(QStringLiteral("确定"));
    tapText(kContentHead, tab);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(waitForStill(kScreen, 10000));
}

QImage tst_MainRoad::pageImage(int position)
{
    if (!m_pageImages.contains(position) && position >= 1 && position <= m_pages.size()) {
        // The site's page list is in reading order.
        const QUrl url(m_pages.at(position - 1).toObject().value(QStringLiteral("location")).toString());
        m_pageImages.insert(position, QImage::fromData(m_site.get(url.path().mid(1))));
    }
    return m_pageImages.value(position);
}

// The position of the page on screen among expected and its neighbours: the
// one the screen is most like, when that likeness is clear.
int tst_MainRoad::pageOnScreen(int expected, const QImage& shot)
{
    int best = 0;
    double bestScore = 0.85;
    for (int p = qMax(1, expected - 1); p <= qMin(int(m_pages.size()), expected + 1); ++p) {
        if (!m_shownPages.contains(p))
            m_shownPages.insert(p, ScreenPictures::pageAsShown(pageImage(p), kScreen.size()));
        const QImage shown = m_shownPages.value(p);
        const double score = ScreenPictures::likeness(shot, QRect(QPoint(0, 0), shown.size()), shown);
        if (score > bestScore) {
            bestScore = score;
            best = p;
        }
    }
    return best;
}

void tst_MainRoad::waitForPage(int position, const QString& label)
{
    QImage last;
    const bool shown = waitUntil([&] {
        last = screen();
        return pageOnScreen(position, last) == position;
    }, 20000, 200);
    shot(label);
    QVERIFY2(shown, qPrintable(QStringLiteral("page %1 does not show").arg(position)));
}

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

    openComicFromHome();
    if (QTest::currentTestFailed())
        return;
    const std::optional<QRect> row = waitForText(kChapterRows, m_chapterName, 15000, 16, 20);
    QVERIFY(row);
    m_x.tap(row->center());
    waitForPage(1, QStringLiteral("page-1"));
    if (QTest::currentTestFailed())
        return;
    // The reader is still placing its pages when the first one shows; a key
    // at that moment has been seen to leave the turn half done.
    QVERIFY(waitForStill(kScreen, 10000));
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
    bool said = false;
    QImage notice;
    waitUntil([&] {
        const QImage now = screen();
        if (ScreenPictures::difference(menu, now, kHudText) > 2
            && ScreenText::find(now, kHudText, QStringLiteral("书签添加成功"), 15, 17).score >= kTextLikeness) {
            said = true;
            notice = now;
        }
        return said;
    }, 5000, 40);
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
    m_site.stop();
    const std::optional<QRect> comic = waitForText(kContent, m_comicName, 10000, 14, 18);
    QVERIFY(comic);
    m_x.tap(comic->center());
    const std::optional<QRect> detailRow = waitForText(kComicPage, m_chapterName, 15000, 16, 20);
    QVERIFY2(detailRow, "the downloaded comic's chapter list does not show");
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("download-detail"));
    m_x.tap(detailRow->center());
    // The reader opens where the reading stopped; Home goes to the first
    // page and every page follows.
    waitForPage(m_turnedTo, QStringLiteral("offline-open"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_x.key(QStringLiteral("Home")));
    waitForPage(1, QStringLiteral("offline-1"));
    QVERIFY(waitForStill(kScreen, 10000));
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

QTEST_MAIN(tst_MainRoad)
#include "tst_mainroad.moc"
