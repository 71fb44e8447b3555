// The road's reader keys: they turn the pages whatever a finger did before,
// a tap on a page or a swipe into another chapter, and every turn ends with
// the page exactly in its place.

#include "MainRoad.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace road;

void tst_MainRoad::tapReaderPage(QPoint at)
{
    // Two taps close together in time would be a double tap, which zooms.
    QTest::qWait(600);
    m_x.tap(at);
    QVERIFY(waitForStill(kScreen, 10000));
}

void tst_MainRoad::leaveReader()
{
    const QImage reading = screen();
    m_x.tap(QPoint(512, 384));
    QVERIFY2(waitForChange(kReaderTopBar, reading, 10000, 3), "the reader's menu does not show");
    QVERIFY(waitForStill(kScreen, 10000));
    m_x.tap(kReaderBack);
    QVERIFY2(waitForText(kComicName, m_comicName, 15000, 18, 24), "leaving the reader does not bring back the comic page");
    QVERIFY(waitForStill(kScreen, 10000));
}

void tst_MainRoad::step7b_readerKeys()
{
    // The chapter before the bought one, where a swipe back from the bought
    // chapter's first page goes.
    const QJsonArray chapters = comicOnSite(m_comicId).value(QStringLiteral("chapter_list")).toArray();
    int bought = -1;
    for (int i = 0; i < chapters.size(); ++i) {
        if (chapters.at(i).toObject().value(QStringLiteral("chapter_id")).toString() == m_chapterId)
            bought = i;
    }
    QVERIFY2(bought > 0, "the bought chapter has no chapter before it");
    const QJsonObject before = chapters.at(bought - 1).toObject();
    QVERIFY2(before.value(QStringLiteral("price")).toInt() == 0 || before.value(QStringLiteral("is_view")).toInt() != 0
            || before.value(QStringLiteral("buyed")).toInt() != 0,
        "the chapter before the bought one cannot be read");
    const QJsonArray beforePages
        = m_site.getJson(QStringLiteral("ios/pad/chapter_127.php?chapter_id=%1&key=%2")
                             .arg(before.value(QStringLiteral("chapter_id")).toString(),
                                 m_site.loginKey(QStringLiteral("reader"))))
              .value(QStringLiteral("data"))
              .toArray();
    QVERIFY(beforePages.size() >= 3);
    const int last = int(beforePages.size());

    openChapterFromHome(QStringLiteral("opened"));
    if (QTest::currentTestFailed())
        return;

    // A tap on the page (its menu comes and goes), then End and Home.
    tapReaderPage(QPoint(512, 384));
    tapReaderPage(QPoint(600, 450));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_x.key(QStringLiteral("End")));
    waitForPage(int(m_pages.size()), QStringLiteral("end-after-tap"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_x.key(QStringLiteral("Home")));
    waitForPage(1, QStringLiteral("home-after-tap"));
    if (QTest::currentTestFailed())
        return;

    // A swipe back past the first page opens the chapter before at its last
    // page; Left and Right then turn its pages with no tap between.
    m_x.drag(QPoint(150, 400), QPoint(850, 400), 300);
    waitForPageOf(beforePages, last, QStringLiteral("swiped-back"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_x.key(QStringLiteral("Left")));
    waitForPageOf(beforePages, last - 1, QStringLiteral("left-after-swipe"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_x.key(QStringLiteral("Right")));
    waitForPageOf(beforePages, last, QStringLiteral("right-after-swipe"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_x.key(QStringLiteral("Home")));
    waitForPageOf(beforePages, 1, QStringLiteral("home-after-swipe"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_x.key(QStringLiteral("End")));
    waitForPageOf(beforePages, last, QStringLiteral("end-after-swipe"));
    if (QTest::currentTestFailed())
        return;
    // A swipe on past the last page comes back to the bought chapter.
    m_x.drag(QPoint(850, 400), QPoint(150, 400), 300);
    waitForPage(1, QStringLiteral("swiped-on"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_x.key(QStringLiteral("Right")));
    waitForPage(2, QStringLiteral("right-after-swipe-on"));
    if (QTest::currentTestFailed())
        return;
    // Back where the reading stopped, for the read history the road keeps.
    for (int p = 3; p <= m_turnedTo && !QTest::currentTestFailed(); ++p) {
        QVERIFY(m_x.key(QStringLiteral("Right")));
        waitForPage(p, QStringLiteral("back-to-%1").arg(p));
    }
    if (QTest::currentTestFailed())
        return;
    leaveReader();
}
