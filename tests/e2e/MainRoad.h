#pragma once

// The road's fixture: the three processes, the driver and what the road
// learns on the way, with the moves the steps share (MainRoadMoves.cpp).

#include "ScreenPictures.h"
#include "Stage.h"
#include "XDriver.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace road {

// Places on the 1024x768 landscape screen, from the screens' fixed frames.
// The dock lies at (0, 20) and slides 58 to the left while a comic page is
// open; the content panel's frame is (195, 42, 511, 694) (content panel at
// (185, 30), its frame inset by 9.5/11.5); its head bar is 14..61 of it.
inline const QRect kScreen(0, 0, 1024, 768);
inline const QRect kContent(195, 42, 511, 694);
inline const QRect kContentHead(195, 56, 511, 47);
// The home table below the head bar, and the banner (its 200-high table
// header) at its top before any scrolling.
inline const QRect kHomeTable(195, 104, 511, 632);
inline const QRect kBanner(196, 104, 509, 190);
// The dock's user header (20, 48) + dock origin; its face button (6, 8, 50,
// 50) opens the user panel, as does the "求登录" button (66, 35, 60, 25).
inline const QPoint kHeaderFace(20 + 6 + 25, 20 + 48 + 8 + 25);
inline const QPoint kHeaderLoginButton(20 + 66 + 30, 20 + 48 + 35 + 12);
inline const QRect kHeaderName(20 + 60, 20 + 48, 110, 40);
// The user panel opens at (242.5, 73, 539, 622); sign-in rows are 300 wide
// at x 119 of it, the fields 100 in, below the logo.
inline const QRect kUserPanel(243, 73, 539, 622);
inline const QPoint kPanelClose(243 + 37, 73 + 22);
inline const QPoint kNameField(243 + 119 + 100 + 95, 263);
inline const QPoint kPasswordField(243 + 119 + 100 + 95, 313);
inline const QPoint kLoginButton(243 + 119 + 150, 405);
// "忘记密码?" in the panel's title bar, left of "注册".
inline const QPoint kForgetPasswordButton(243 + 425, 73 + 22);
// The comic page fills x 363..1024 in landscape. Its read and shelf buttons
// (94x32, 44 apart) sit right of the cover; the chapter rows below.
inline const QRect kComicPage(363, 0, 661, 768);
inline const QRect kComicName(550, 30, 400, 50);
inline const QRect kReadButton(563, 168, 94, 32);
inline const QRect kShelfButton(701, 168, 94, 32);
inline const QRect kChapterRows(409, 300, 615, 468);
inline constexpr int kChapterDownloadX = 925;
// The reader's menu: a top bar 70 high with the back button (0, 0, 60, 60),
// a bottom bar 50 high with five 80-wide buttons from x 312: turn, light,
// add bookmark, bookmarks, help.
inline const QPoint kReaderBack(30, 30);
inline const QPoint kReaderAddBookmark(312 + 2 * 80 + 40, 768 - 25);
inline const QRect kReaderTopBar(0, 0, 1024, 70);
// Alerts are centred on the screen, 298 wide; their title and message.
inline const QRect kAlertText(362, 250, 300, 150);
// Where a passing notice of the reader shows its text: the screen's centre.
inline const QRect kHudText(312, 334, 400, 100);
// The welcome pager's last page is one button; its drawn "开始阅读" lies at
// the bottom centre.
inline const QPoint kWelcomeStart(512, 675);

// A text drawn by the app in our face scores about 1; a different number of
// the same length below 0.6. The dock's entries are pictures with their
// word drawn in and scaled, 0.84 to 0.9; the other entries' words score
// far below that.
inline constexpr double kTextLikeness = 0.85;
inline constexpr double kDockWordLikeness = 0.78;

inline QString sourcePath(const QString& relative)
{
    return QStringLiteral(INKFOX_SOURCE_DIR "/") + relative;
}

} // namespace road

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
    void step5b_pageComments();
    void step6_downloadAndReadOffline();
    void step7_shelfSurvivesRestart();
    void step7b_readerKeys();
    void step8_buyVip();

private:
    // Screens ----------------------------------------------------------------
    QImage shot(const QString& label);
    QImage screen() const { return m_x.screenshot(); }
    // Waits until text shows in region; its place on screen, or nothing.
    std::optional<QRect> waitForText(const QRect& region, const QString& text, int timeoutMs,
        int minSize = 12, int maxSize = 20, double likeness = road::kTextLikeness);
    // Waits until prefix + number + suffix shows in region and looks more
    // like it than like the texts with the numbers next to it, so that a
    // wrong number is not taken for the right one.
    bool waitForNumber(const QRect& region, const QString& prefix, int number, const QString& suffix, int timeoutMs,
        int minSize, int maxSize);
    bool waitForChange(const QRect& region, const QImage& before, int timeoutMs, double threshold = 6);
    // Waits until region holds still over two looks a little apart, so that
    // a slide or a fade has ended.
    bool waitForStill(const QRect& region, int timeoutMs);
    void tapText(const QRect& region, const QString& text, int timeoutMs = 15000, double likeness = road::kTextLikeness);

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
    // The comic's page from home, then its chapter's row: the reader at page
    // 1, its picture saved as `label`.
    void openChapterFromHome(const QString& label);
    void openUserCentre();
    void closeUserPanel();
    void openShelfTab(const QString& tab);
    QImage pageImage(int position);
    int pageOnScreen(int expected, const QImage& shot);
    void waitForPage(int position, const QString& label);
    // The same for a page of another chapter, by its page list.
    QImage pageImageOf(const QJsonArray& pages, int position);
    int pageOnScreenOf(const QJsonArray& pages, int expected, const QImage& shot);
    void waitForPageOf(const QJsonArray& pages, int position, const QString& label);
    // The reader's keys, after touches (ReaderKeys.cpp).
    void tapReaderPage(QPoint at);
    void leaveReader();
    void dismissAlertIfShown(const QString& button);
    // Step 8's end: back in the user centre before the payment's return is
    // handed over; the return confirmed there shows the member's badge.
    void vipReturnSeenInUserCentre(const QString& orderId, int monthly);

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
    // Page pictures by their address, as the site gives them and as the
    // reader fits them to the screen, with the height they take there.
    QHash<QString, QImage> m_pageImages;
    QHash<QString, ScreenPictures::Thumb> m_pageThumbs;
    QHash<QString, int> m_pageShownHeights;
    int m_coinsBefore = 0;
    QString m_nickname;
    bool m_signedIn = false;
    int m_turnedTo = 0; // position of the page the reading ended on
};
