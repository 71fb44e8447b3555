#include "MainRoad.h"

#include "ScreenPictures.h"
#include "ScreenText.h"
#include "support/TestWaits.h"

#include <QDir>
#include <QJsonDocument>
#include <QTest>

using namespace road;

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
    // The app ends as a person ends it, by closing its window, so that its
    // own ending (and a sanitized build's leak check at exit) runs as it
    // does for a user.
    // Either must end by itself with status 0 (an app that ended earlier
    // is asked how); the site is stopped as scripts stop it.
    const bool closed = m_app.isRunning()
        ? m_x.closeWindow(QStringLiteral("Inkfox")) && m_app.waitForExit(60000)
        : m_app.waitForExit(0);
    const QString appEnding = closed ? QString() : m_app.errorString();
    m_app.kill();
    const bool siteEnded = m_site.stop();
    m_x.close();
    m_xserver.stop();
    QVERIFY2(closed, qPrintable(appEnding.isEmpty() ? QStringLiteral("the app's window is not there") : appEnding));
    QVERIFY2(siteEnded, qPrintable(m_site.errorString()));
    // A sanitized build reports into the app's log, of either run, as the
    // toolkit does a widget it could not draw.
    const QStringList reports = appLogFaults(m_shotsRoot + QStringLiteral("/app.log"));
    QVERIFY2(reports.isEmpty(),
        qPrintable(QStringLiteral("the app's log holds sanitizer reports or drawing faults (see %1/app.log):\n%2")
                       .arg(m_shotsRoot, reports.join(QLatin1Char('\n')))));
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
    // Still for two looks in a row, as long apart as the build is slow: an
    // app slowed by a sanitizer may draw nothing for a while in the middle of
    // a scroll it has not yet caught up with.
    const int lookMs = testsupport::waitMs(200);
    QImage last = screen();
    int stillLooks = 0;
    return waitUntil(
        [&] {
            const QImage now = screen();
            stillLooks = ScreenPictures::difference(last, now, region) < 0.05 ? stillLooks + 1 : 0;
            last = now;
            return stillLooks >= 2;
        },
        timeoutMs, lookMs);
}

void tst_MainRoad::tapText(const QRect& region, const QString& text, int timeoutMs, double likeness)
{
    const std::optional<QRect> at = waitForText(region, text, timeoutMs, 12, 20, likeness);
    if (!at) {
        const ScreenText::Match best = ScreenText::find(shot(QStringLiteral("no-text")), region, text, 12, 20);
        QFAIL(qPrintable(QStringLiteral("\"%1\" does not show (best likeness %2 at %3,%4)")
                             .arg(text)
                             .arg(best.score, 0, 'f', 2)
                             .arg(best.at.x())
                             .arg(best.at.y())));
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
    QVERIFY2(m_app.waitForExit(30000), qPrintable(m_app.errorString()));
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
void tst_MainRoad::openChapterFromHome(const QString& label)
{
    openComicFromHome();
    if (QTest::currentTestFailed())
        return;
    const std::optional<QRect> row = waitForText(kChapterRows, m_chapterName, 15000, 16, 20);
    QVERIFY(row);
    m_x.tap(row->center());
    waitForPage(1, label);
}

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
    return pageImageOf(m_pages, position);
}

QImage tst_MainRoad::pageImageOf(const QJsonArray& pages, int position)
{
    if (position < 1 || position > pages.size())
        return {};
    // The site's page list is in reading order.
    const QUrl url(pages.at(position - 1).toObject().value(QStringLiteral("location")).toString());
    const QString key = url.path();
    if (!m_pageImages.contains(key))
        m_pageImages.insert(key, QImage::fromData(m_site.get(key.mid(1))));
    return m_pageImages.value(key);
}

int tst_MainRoad::pageOnScreen(int expected, const QImage& shot)
{
    return pageOnScreenOf(m_pages, expected, shot);
}

// The position of the page on screen among expected and its neighbours: the
// one the screen is most like, when that likeness is clear.
int tst_MainRoad::pageOnScreenOf(const QJsonArray& pages, int expected, const QImage& shot)
{
    int best = 0;
    double bestScore = 0.85;
    QHash<int, ScreenPictures::Thumb> shotThumbs; // by the height the page takes
    for (int p = qMax(1, expected - 1); p <= qMin(int(pages.size()), expected + 1); ++p) {
        const QString key = QUrl(pages.at(p - 1).toObject().value(QStringLiteral("location")).toString()).path();
        if (!m_pageThumbs.contains(key)) {
            const QImage shown = ScreenPictures::pageAsShown(pageImageOf(pages, p), kScreen.size());
            m_pageThumbs.insert(key, ScreenPictures::thumb(shown, shown.rect()));
            m_pageShownHeights.insert(key, shown.height());
        }
        const ScreenPictures::Thumb& page = m_pageThumbs[key];
        const int height = m_pageShownHeights.value(key);
        if (!shotThumbs.contains(height))
            shotThumbs.insert(height, ScreenPictures::thumb(shot, QRect(0, 0, kScreen.width(), height)));
        const double score = ScreenPictures::likeness(shotThumbs.value(height), page);
        if (score > bestScore) {
            bestScore = score;
            best = p;
        }
    }
    return best;
}

void tst_MainRoad::waitForPage(int position, const QString& label)
{
    waitForPageOf(m_pages, position, label);
}

void tst_MainRoad::waitForPageOf(const QJsonArray& pages, int position, const QString& label)
{
    QImage last;
    const bool shown = waitUntil([&] {
        last = screen();
        return pageOnScreenOf(pages, position, last) == position;
    }, 20000, 200);
    // The page is recognised before its slide has quite ended; it must then
    // come to rest, exactly in its place.
    const bool settled = shown && waitForStill(kScreen, 10000);
    const QImage still = shot(label);
    QVERIFY2(shown, qPrintable(QStringLiteral("page %1 does not show").arg(position)));
    QVERIFY2(settled, qPrintable(QStringLiteral("page %1 does not come to rest").arg(position)));
    QVERIFY2(pageOnScreenOf(pages, position, still) == position,
        qPrintable(QStringLiteral("page %1 does not stay").arg(position)));
    // Exactly in its place: of the page moved a few points either way, the
    // one unmoved is most like the screen.
    const QImage page = ScreenPictures::pageAsShown(pageImageOf(pages, position), kScreen.size());
    const int shift = ScreenPictures::bestShift(still, page, 12);
    QVERIFY2(shift == 0, qPrintable(QStringLiteral("page %1 rests %2 points off its place").arg(position).arg(shift)));
}
