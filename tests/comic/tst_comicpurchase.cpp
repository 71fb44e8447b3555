// The chapter access rule on the comic page, place by place, and chapter
// purchases from the page against the stand-in site: what each way into a
// chapter does for each outcome of the rule, the answers of the rule's
// alerts, the purchase notices after the reload, and what happens to a
// sign-in that the server no longer knows.

#include "ComicPageFixture.h"

#include "common/VEXOChapterAccessRule.h"
#include "common/VEXOChapterAlerts.h"
#include "common/VEXOChapterPurchase.h"
#include "platform/NotificationCenter.h"
#include "support/Person.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>

using namespace comictest;

namespace {

// Where a chapter is asked for.
enum Place { Row, StartButton, OneDownload, DownloadAll };
// The situations that give each outcome of the rule on devsite's content.
enum Situation { FreeChapter, PaidSignedOut, PaidOffer, PaidShort, PaidPurchasesOff, SealedVip, SealedPurchasesOff };
// What the page does.
enum Effect { Reader, Jump, Alert, Notice, Queued, Skipped, NothingHappens };

// Returns the same id from comicId(), chapterId() and pageId(), so setHistory can pass one bare
// string in each comic, chapter or page argument of the history calls.
struct IdOnly {
    QString id;
    QString comicId() const { return id; }
    QString chapterId() const { return id; }
    QString pageId() const { return id; }
};

} // namespace

// Each test opens the comic page through m_f, acts by tapping buttons or answering alerts, then
// checks what the fixture recorded: readers opened, root switches, shell messages, the alert on
// top and the site's coins and purchases. cleanup() resets those records after every test and data
// row.
class TestComicPurchase : public QObject {
    Q_OBJECT
    Fixture m_f;
    // A QPointer turns null if the page is destroyed, and cleanup() deletes it unconditionally;
    // deleting a null pointer does nothing, so a test that stopped before opening a page still
    // cleans up.
    QPointer<VEXOComicHomePageView> m_page;

    // The comic and chapter of a situation, with the user signed in as it
    // needs.
    std::pair<QString, devsite::ChapterRef> arrange(int situation)
    {
        // Matches a chapter of type 2 with isView 0 whose price is above 5; a chapter priced
        // exactly 5 does not match, while buyWholeBook's own filter accepts any price above 0.
        const auto locked = [](const devsite::ChapterRef& c) { return c.type == 2 && c.isView == 0 && c.price > 5; };
        // Read once, so every sealed check in this call compares against the same site time.
        const qint64 now = m_f.site->now();
        // A chapter counts as sealed when isView is 0 and the page's own rule finds the later of
        // its release and pass times sealed at now; a missing pass time counts as 0, so release
        // 100 with no pass time tests isSealed(100, now).
        const auto sealed = [now](const devsite::ChapterRef& c) {
            return c.isView == 0 && VEXOChapterAccessRule::isSealed(qMax(c.releaseTime, c.passTime.value_or(0)), now);
        };
        // Every situation starts signed out, so a sign-in or user left by the previous data row
        // cannot carry into FreeChapter or PaidSignedOut.
        m_f.signOut();
        // Each case dereferences the first match from m_f.find for the listed values and filter,
        // so the site's data must hold a matching chapter for every situation.
        switch (situation) {
        case FreeChapter:
            return *m_f.find({ 0 }, [](const devsite::ChapterRef&) { return true; });
        case PaidSignedOut:
            return *m_f.find({ 1, 2 }, locked);
        case PaidOffer:
        case PaidPurchasesOff:
            m_f.signIn(QStringLiteral("reader"));
            // The app-store flag is 1 only for PaidPurchasesOff and 0 for PaidOffer; cleanup()
            // sets it back to 0 after each row.
            VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(situation == PaidPurchasesOff ? 1 : 0);
            // An offer needs a locked chapter the reader has not bought yet, because other tests
            // buy chapters on the same site during the run.
            return *m_f.find({ 1, 2 }, [&](const devsite::ChapterRef& c) {
                return locked(c) && !m_f.site->hasBought(m_f.user().userId(), c.chapterId);
            });
        case PaidShort:
            // PaidShort signs in as "poor" and takes the first locked chapter, with no check of
            // what that user has bought.
            m_f.signIn(QStringLiteral("poor"));
            return *m_f.find({ 1, 2 }, locked);
        case SealedVip:
        case SealedPurchasesOff:
            m_f.signIn(QStringLiteral("reader"));
            // As for the paid pair, the flag is 1 only for SealedPurchasesOff, and the chapter
            // comes from the values {3} filtered by sealed.
            VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(situation == SealedPurchasesOff ? 1 : 0);
            return *m_f.find({ 3 }, sealed);
        }
        // Reached only for a value outside the Situation enum; it gives an empty comic id and a
        // default chapter.
        return {};
    }

    // Updates the comic's existing history entry when there is one and adds one otherwise, so the
    // start-button rows of outcomeByPlace can expect exactly the page id passed here.
    void setHistory(const QString& comicId, const QString& chapterId, const QString& pageId)
    {
        if (ReadHistory* history = m_f.db().getReadHistoryWithComic(comicId))
            m_f.db().updateReadHistory(history, IdOnly { chapterId }, IdOnly { pageId });
        else
            m_f.db().addReadHistoryWithComic(IdOnly { comicId }, IdOnly { chapterId }, IdOnly { pageId });
    }

    // Clears the comic's download rows in the database and empties the engine's queue and begun
    // lists, so the queued check in outcomeByPlace sees only what the current tap started.
    void forgetDownloads(const QString& comicId)
    {
        m_f.db().deleteDownloadChapterList(m_f.db().getDownloadChapterWithComicId(comicId));
        m_f.engine.queue.clear();
        m_f.engine.begun.clear();
    }

    // Answers the alert on screen with a tap on a button; false when there
    // is none with that tag.
    bool answer(int tag, int button)
    {
        platform::AlertView* alert = topAlert();
        if (!alert || alert->tag() != tag)
            return false;
        // The result is whatever person::tap reports for the button at that index.
        return person::tap(alert->button(button));
    }

    // A tap on a chapter row's read button (the row's way into the rule)
    // or on its download button.
    [[nodiscard]] bool tapRead(const QString& chapterId)
    {
        // chapterCell can give null when no row shows that chapter; tap then receives null and its
        // result becomes the return value.
        VEXOChapterCell* cell = Fixture::chapterCell(m_page, chapterId);
        return person::tap(cell ? cell->readButton() : nullptr);
    }
    [[nodiscard]] bool tapDownload(const QString& chapterId)
    {
        VEXOChapterCell* cell = Fixture::chapterCell(m_page, chapterId);
        return person::tap(cell ? cell->downButton() : nullptr);
    }
// Ends the calling test function when the tap reports false; the do/while(false) wrapper keeps the
// macro a single statement inside a case or after an if.
#define TAP_READ(id) \
    do {             \
        if (!tapRead(id)) \
            return;  \
    } while (false)
#define TAP_DOWNLOAD(id) \
    do {                 \
        if (!tapDownload(id)) \
            return;      \
    } while (false)

    // An alert of the page's with a tag, answered with a button.
    void answerSynthetic(int tag, int button)
    {
        // Builds a fresh alert parented to the page, with a cancel title and buttons "1" and "2",
        // then sets the tag, shows it and clicks at once, so the page reacts to that tag and
        // button without the rule ever raising the alert.
        auto* alert = new platform::AlertView(QStringLiteral("提示"), QString(), m_page.data(), QStringLiteral("取消"),
            { QStringLiteral("1"), QStringLiteral("2") });
        alert->setTag(tag);
        alert->show();
        alert->clickButton(button);
    }

    // Waits for the page's reload after a purchase answer.
    bool waitForPurchaseAndReload()
    {
        // Both spies exist before any waiting; the result is true only when finished arrives
        // within 10 seconds and then chapterRowsShown arrives within a further 10.
        QSignalSpy purchased(m_page->chapterPurchase(), &VEXOChapterPurchase::finished);
        QSignalSpy shown(m_page.data(), &VEXOComicHomePageView::chapterRowsShown);
        return purchased.wait(10000) && shown.wait(10000);
    }

private slots:
    // QVERIFY here aborts the whole run when the fixture fails to start, since every test needs
    // the site and the page.
    void initTestCase() { QVERIFY(m_f.start()); }
    void cleanupTestCase() { m_f.stop(); }

    // Alerts are dismissed before the page is deleted; the site's faults, the reader list, root
    // switches, the refurbish flag, shell messages and the app-store flag are all reset so each
    // row starts alike.
    void cleanup()
    {
        dismissAlerts();
        delete m_page;
        m_f.site->clearFaults();
        m_f.readers.clear();
        m_f.root.switched.clear();
        m_f.root.refurbish = false;
        m_f.shell.shown.clear();
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
    }

    // Seven situations times four places give 28 rows; detail holds the expected page id, jump
    // target, alert tag or notice text, according to effect, and is empty for the other effects.
    void outcomeByPlace_data()
    {
        QTest::addColumn<int>("situation");
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("effect");
        QTest::addColumn<QString>("detail");
        const QString kFirst = QStringLiteral("kFirstPage");
        const QString paidOff = QStringLiteral("本章节是付费章节，苹果支付功能正在研发中……");
        const QString vipNotice = QStringLiteral("本章节是VIP章节，VIP用户可以立即阅读。请前去网站充值，苹果支付功能正在研发中……");
        const QString vipOff = QStringLiteral("本章节是VIP章节，苹果支付功能正在研发中……");
        // Names each row as situation then place, for example "offer, one download"; places is
        // indexed by the Place value, so its order must match the enum.
        auto add = [](const char* name, int situation, int place, int effect, const QString& detail) {
            static const char* places[] = { "row", "start", "one download", "all downloads" };
            QTest::addRow("%s, %s", name, places[place]) << situation << place << effect << detail;
        };
        add("allowed", FreeChapter, Row, Reader, kFirst);
        // "history" is a marker: the reader must open at the page set by setHistory, not at a
        // literal page id.
        add("allowed", FreeChapter, StartButton, Reader, QStringLiteral("history"));
        add("allowed", FreeChapter, OneDownload, Queued, {});
        add("allowed", FreeChapter, DownloadAll, Queued, {});
        add("sign-in", PaidSignedOut, Row, Jump, QStringLiteral("109"));
        add("sign-in", PaidSignedOut, StartButton, Jump, QStringLiteral("109"));
        add("sign-in", PaidSignedOut, OneDownload, Jump, QStringLiteral("109"));
        add("sign-in", PaidSignedOut, DownloadAll, Skipped, {});
        add("offer", PaidOffer, Row, Alert, QStringLiteral("10002"));
        add("offer", PaidOffer, StartButton, Alert, QStringLiteral("10002"));
        add("offer", PaidOffer, OneDownload, Alert, QStringLiteral("10006"));
        add("offer", PaidOffer, DownloadAll, Skipped, {});
        add("coins short", PaidShort, Row, Alert, QStringLiteral("10001"));
        add("coins short", PaidShort, StartButton, Alert, QStringLiteral("10001"));
        add("coins short", PaidShort, OneDownload, Alert, QStringLiteral("10001"));
        add("coins short", PaidShort, DownloadAll, Skipped, {});
        add("purchases off", PaidPurchasesOff, Row, NothingHappens, {});
        add("purchases off", PaidPurchasesOff, StartButton, Notice, paidOff);
        add("purchases off", PaidPurchasesOff, OneDownload, NothingHappens, {});
        add("purchases off", PaidPurchasesOff, DownloadAll, Skipped, {});
        add("vip", SealedVip, Row, Alert, QStringLiteral("10000"));
        add("vip", SealedVip, StartButton, Notice, vipNotice);
        add("vip", SealedVip, OneDownload, Alert, QStringLiteral("10000"));
        add("vip", SealedVip, DownloadAll, Skipped, {});
        add("vip, purchases off", SealedPurchasesOff, Row, NothingHappens, {});
        add("vip, purchases off", SealedPurchasesOff, StartButton, Notice, vipOff);
        add("vip, purchases off", SealedPurchasesOff, OneDownload, NothingHappens, {});
        add("vip, purchases off", SealedPurchasesOff, DownloadAll, Skipped, {});
    }
    void outcomeByPlace()
    {
        QFETCH(int, situation);
        QFETCH(int, place);
        QFETCH(int, effect);
        QFETCH(QString, detail);
        // The structured binding takes the comic id and chapter from arrange, which also signs the
        // right user in.
        const auto [comicId, chapter] = arrange(situation);
        forgetDownloads(comicId);
        // The chapter id with "03" appended, so chapter "5001" gives history page "500103".
        const QString historyPage = chapter.chapterId + QStringLiteral("03");
        setHistory(comicId, chapter.chapterId, historyPage);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        // The chapter's row must be on the page, or the row is not checked; the copy stays valid
        // even if the page rebuilds its rows.
        const VEXODownloadChapterDTO* row = Fixture::row(m_page, chapter.chapterId);
        QVERIFY(row);
        const VEXODownloadChapterDTO target = *row;

        Q_UNUSED(target);
        switch (place) {
        case Row: TAP_READ(chapter.chapterId); break;
        case StartButton: PERSON_TAP(m_page->readButton()); break;
        case OneDownload: TAP_DOWNLOAD(chapter.chapterId); break;
        case DownloadAll:
            // The size question first; its "确定" starts the downloads.
            PERSON_TAP(m_page->chapterView()->allDownOrAllCancelButton());
            QVERIFY(topAlert());
            PERSON_TAP(topAlert()->button(0));
            break;
        }

        // Searches every batch the engine began for the chapter; a match in any batch counts.
        bool queued = false;
        for (const auto& list : m_f.engine.begun) {
            for (const VEXODownloadChapterInfoDTO& c : list)
                queued = queued || c.chapterId() == chapter.chapterId;
        }
        platform::AlertView* alert = topAlert();
        // Together these four checks make effects exclusive: a Queued row must also open no
        // reader, switch nowhere and leave no alert, and Skipped or NothingHappens must leave all
        // four empty.
        QCOMPARE(queued, effect == Queued);
        QCOMPARE(m_f.readers.size(), effect == Reader ? 1 : 0);
        // For Jump, detail is the target as text, so "109" expects the switched list to be exactly
        // {109}.
        QCOMPARE(m_f.root.switched, effect == Jump ? QList<int> { detail.toInt() } : QList<int> {});
        QCOMPARE(alert != nullptr, effect == Alert || effect == Notice);
        switch (effect) {
        case Reader:
            QCOMPARE(m_f.readers.first().comicId, comicId);
            QCOMPARE(m_f.readers.first().chapterId, chapter.chapterId);
            // For a Row tap detail is "kFirstPage", compared literally with the page id the reader
            // got.
            QCOMPARE(m_f.readers.first().pageId, detail == QLatin1String("history") ? historyPage : detail);
            break;
        case Alert:
            QCOMPARE(alert->tag(), detail.toInt());
            break;
        case Notice:
            QCOMPARE(alert->message(), detail);
            QCOMPARE(alert->title(), QStringLiteral("温馨提醒"));
            // Notices carry tag 0, which sets them apart from the rule's tagged alerts checked in
            // the Alert case.
            QCOMPARE(alert->tag(), 0);
            break;
        case Jump:
            // A jump must also set refurbish and leave the user with jump type 1 and top-up type
            // 2.
            QVERIFY(m_f.root.refurbish);
            QCOMPARE(m_f.user().userViewJumpType(), 1);
            QCOMPARE(m_f.user().userViewJumpIsTopupType(), 2);
            break;
        default:
            break;
        }
        // An offer holds the offered chapter, and only then.
        QCOMPARE(m_page->comicChapter_Array(),
            effect == Alert && (detail == "10002" || detail == "10006") ? QStringList { chapter.chapterId }
                                                                       : QStringList {});
        // Downloads are cleared again here because cleanup() does not touch the database rows or
        // the engine lists.
        forgetDownloads(comicId);
    }

    // The jumps of the rule's alerts to the user panel.
    void alertJumps_data()
    {
        // Button 1 on 10000 switches to 111 and on 10001 or 10004 to 112; button 0 on any listed
        // tag, 10005 included, switches nowhere.
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("button");
        QTest::addColumn<QList<int>>("switched");
        QTest::newRow("10000 成为VIP") << 10000 << 1 << QList<int> { 111 };
        QTest::newRow("10001 购买") << 10001 << 1 << QList<int> { 112 };
        QTest::newRow("10004 购买") << 10004 << 1 << QList<int> { 112 };
        QTest::newRow("10000 取消") << 10000 << 0 << QList<int> {};
        QTest::newRow("10001 拒绝") << 10001 << 0 << QList<int> {};
        QTest::newRow("10004 取消") << 10004 << 0 << QList<int> {};
        QTest::newRow("10005 暂时等等") << 10005 << 0 << QList<int> {};
    }
    void alertJumps()
    {
        QFETCH(int, tag);
        QFETCH(int, button);
        QFETCH(QList<int>, switched);
        m_f.signIn(QStringLiteral("reader"));
        // Jump type starts at 0, so reading 1 afterwards shows the answer set it.
        m_f.user().setUserViewJumpType(0);
        // Any comic from the values {0} serves, since the alert is built directly and no chapter
        // is tapped.
        m_page = m_f.openPage(m_f.find({ 0 }, [](const devsite::ChapterRef&) { return true; })->first);
        QVERIFY(m_page);
        answerSynthetic(tag, button);
        QCOMPARE(m_f.root.switched, switched);
        QCOMPARE(m_f.root.refurbish, !switched.isEmpty());
        if (!switched.isEmpty()) {
            // Checked on the user that loadUser() gives, not on m_f.user(), with the same values
            // as the jump case of outcomeByPlace.
            QCOMPARE(VEXOAppGlobalData::loadUser()->userViewJumpType(), 1);
            QCOMPARE(VEXOAppGlobalData::loadUser()->userViewJumpIsTopupType(), 2);
        }
        QVERIFY(m_f.readers.isEmpty());
        // The answered alert is gone and no follow-up alert opened.
        QVERIFY(!topAlert());
    }

    // One chapter from its row: "购买中", the reload under "正在更新数据",
    // 10005, and "进去阅读" opens the chapter now bought.
    void buyOneChapter()
    {
        const auto [comicId, chapter] = arrange(PaidOffer);
        const QString userId = m_f.user().userId();
        // The balance is read from the site before the page opens, so the checks below can
        // subtract the price from it.
        const int before = m_f.site->coins(userId);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        TAP_READ(chapter.chapterId);
        // Button 1 of the 10002 offer buys this chapter alone, which sets buyType to BuyChapter
        // until the reload ends.
        QVERIFY(answer(10002, 1));
        QCOMPARE(m_page->buyType(), int(VEXOComicHomePageView::BuyChapter));
        QVERIFY(waitForPurchaseAndReload());
        // The shell must show exactly these two messages, in this order, and be idle afterwards.
        QCOMPARE(m_f.shell.shown, QStringList({ "购买中", "正在更新数据" }));
        QVERIFY(!m_f.shell.busy);
        // Site and local balances both drop by the price: 100 coins before and price 8 leave 92 on
        // each.
        QCOMPARE(m_f.site->coins(userId), before - chapter.price);
        QCOMPARE(m_f.user().userCoin(), before - chapter.price);
        QVERIFY(Fixture::row(m_page, chapter.chapterId)->buyed() != 0);
        QCOMPARE(m_page->buyType(), int(VEXOComicHomePageView::BuyNone));
        // After the reload the offered-chapter list is empty and buyType is back to BuyNone.
        QVERIFY(m_page->comicChapter_Array().isEmpty());
        QCOMPARE(topAlert()->message(), QStringLiteral("章节购买成功"));
        // Button 1 of 10005 opens the reader on the bought chapter at its first page.
        QVERIFY(answer(10005, 1));
        QCOMPARE(m_f.readers.size(), 1);
        QCOMPARE(m_f.readers.first().chapterId, chapter.chapterId);
        QCOMPARE(m_f.readers.first().pageId, QStringLiteral("kFirstPage"));
    }

    // The whole book, as a person buys it on comic 112 of the stand-in after
    // buying its first locked chapter: another locked chapter's read button,
    // "购买本书", then "购买". The total shown, the ids sent and the coins
    // taken are every paid chapter not bought yet, the one readable for now
    // included (73 coins, not 56); the site charges the same; the notice
    // follows the reload, and afterwards nothing is left to offer.
    void buyWholeBook()
    {
        m_f.signIn(QStringLiteral("reader"));
        const QString userId = m_f.user().userId();
        const QString comicId = QStringLiteral("112");
        const std::optional<devsite::ComicRef> listed = m_f.site->comic(comicId);
        // Only comics listed with kind 1 or 2 are used here.
        QVERIFY(listed && (listed->kind == 1 || listed->kind == 2));
        QStringList locked;
        for (const devsite::ChapterRef& c : listed->chapters) {
            // Unlike arrange's filter, any price above 0 counts here, and chapters this reader
            // already bought are left out.
            if (c.type == 2 && c.isView == 0 && c.price > 0 && !m_f.site->hasBought(userId, c.chapterId))
                locked << c.chapterId;
        }
        // Two are needed: the first is bought alone, and the second's read button leads to the
        // whole-book offer.
        QVERIFY(locked.size() >= 2);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);

        // The first locked chapter, bought alone.
        PERSON_TAP(Fixture::chapterCell(m_page, locked.first())->readButton());
        QCOMPARE(topAlert()->tag(), 10002);
        PERSON_TAP(topAlert()->button(1)); // 购买此章节
        QVERIFY(waitForPurchaseAndReload());
        QCOMPARE(topAlert()->tag(), 10005);
        PERSON_TAP(topAlert()->button(0)); // 暂时等等

        // Totals every type 2 chapter not bought yet, whatever its isView, in the order the site
        // lists them; that order is the one the sent ids must follow.
        int total = 0;
        QStringList paid;
        bool readableLeft = false;
        for (const devsite::ChapterRef& c : listed->chapters) {
            if (c.type != 2 || m_f.site->hasBought(userId, c.chapterId))
                continue;
            total += c.price;
            paid << c.chapterId;
            readableLeft = readableLeft || (c.isView != 0 && c.price > 0);
        }
        QVERIFY(readableLeft);
        QCOMPARE(total, 73);
        const int before = m_f.site->coins(userId);
        // The site balance must cover the total.
        QVERIFY(before >= total);

        PERSON_TAP(Fixture::chapterCell(m_page, locked.at(1))->readButton());
        QCOMPARE(topAlert()->tag(), 10002);
        PERSON_TAP(topAlert()->button(2)); // 购买本书
        QCOMPARE(topAlert()->tag(), 10003);
        QCOMPARE(topAlert()->message(), VEXOChapterAlerts::wholeBookOfferMessage(total));
        // The log is cleared here so that only the whole-book purchase is searched below.
        m_f.site->clearRequestLog();
        PERSON_TAP(topAlert()->button(1)); // 购买
        QVERIFY(waitForPurchaseAndReload());
        QStringList sent;
        for (const devsite::RequestRecord& r : m_f.site->requestLog()) {
            // The chapter query value is parsed as a JSON array of id strings; ids from every
            // matching request are appended in order.
            if (r.path == QLatin1String("v3/app/ios/pad/buyChapter/buy")) {
                const QJsonArray ids = QJsonDocument::fromJson(r.query.value(QStringLiteral("chapter")).toUtf8()).array();
                for (const QJsonValue& id : ids)
                    sent << id.toString();
            }
        }
        QCOMPARE(sent, paid);
        QCOMPARE(m_f.site->coins(userId), before - total);
        QCOMPARE(m_f.user().userCoin(), before - total);
        for (const QString& id : paid) {
            QVERIFY2(m_f.site->hasBought(userId, id), qPrintable(id));
            QVERIFY2(Fixture::row(m_page, id)->buyed() != 0, qPrintable(id));
        }
        QCOMPARE(topAlert()->message(), QStringLiteral("漫画购买成功"));
        QCOMPARE(topAlert()->tag(), 0);
        // The success notice must go before the synthetic answers below, whose absence of any
        // alert is then checked.
        dismissAlerts();

        // Nothing left: no alert and no purchase.
        answerSynthetic(10002, 2);
        answerSynthetic(10003, 1);
        QVERIFY(!topAlert());
        QVERIFY(!m_page->chapterPurchase()->isRunning());
        QVERIFY(!m_f.shell.busy);
    }

    // Coins short for the whole book: 10004 with the total and the coins.
    void wholeBookShort()
    {
        const auto [comicId, chapter] = arrange(PaidOffer);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        int total = 0;
        // The total is what the page's own rule counts for the whole book over the page's chapter
        // list.
        for (const VEXODownloadChapterDTO& r : VEXOChapterAccessRule::wholeBookChapters(m_page->chapterListDTOArray()))
            total += r.price();
        // The local balance is one coin short of the total, so a total of 73 gives 72, and 10004
        // must show both numbers.
        m_f.user().setUserCoin(total - 1);
        TAP_READ(chapter.chapterId);
        QVERIFY(answer(10002, 2));
        QCOMPARE(topAlert()->tag(), 10004);
        QCOMPARE(topAlert()->message(), VEXOChapterAlerts::wholeBookShortMessage(total, total - 1));
        // Button 1 of 10004 switches to 112, the same target as in alertJumps.
        QVERIFY(answer(10004, 1));
        QCOMPARE(m_f.root.switched, QList<int> { 112 });
    }

    // Bought before a download: "购买成功" after the reload.
    void buyBeforeDownload()
    {
        const auto [comicId, chapter] = arrange(PaidOffer);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        TAP_DOWNLOAD(chapter.chapterId);
        // Button 1 of the download offer 10006 sets buyType to BuyBeforeDownload until the reload
        // ends.
        QVERIFY(answer(10006, 1));
        QCOMPARE(m_page->buyType(), int(VEXOComicHomePageView::BuyBeforeDownload));
        QVERIFY(waitForPurchaseAndReload());
        QVERIFY(m_f.site->hasBought(m_f.user().userId(), chapter.chapterId));
        QCOMPARE(topAlert()->message(), QStringLiteral("购买成功"));
        QCOMPARE(topAlert()->title(), QStringLiteral("提示"));
    }

    // A purchase that did not go through leaves no notice for any later
    // reload; nor does a cancelled offer.
    void noStaleNotice_data()
    {
        // Four ways a purchase can end without its notice reaching a later reload: refused,
        // transfer failed, offer cancelled, and bought but reload failed.
        QTest::addColumn<QString>("how");
        QTest::newRow("refused by the site") << "refused";
        QTest::newRow("transfer failed") << "reset";
        QTest::newRow("offer cancelled") << "cancel";
        QTest::newRow("bought, reload failed") << "reload failed";
    }
    void noStaleNotice()
    {
        QFETCH(QString, how);
        const auto [comicId, chapter] = arrange(PaidOffer);
        // The chapter was chosen as unbought for "reader"; "poor" is signed in only after that
        // choice.
        if (how == QLatin1String("refused"))
            m_f.signIn(QStringLiteral("poor"));
        m_f.user().setUserCoin(1000); // the local balance lets the offer through
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        TAP_DOWNLOAD(chapter.chapterId);
        if (how == QLatin1String("cancel")) {
            QVERIFY(answer(10006, 0));
        } else {
            if (how == QLatin1String("reset"))
                m_f.site->setFault(QStringLiteral("v3/app/ios/pad/buyChapter/buy"), { devsite::Fault::Reset, 0, 3 });
            if (how == QLatin1String("reload failed"))
                m_f.site->setFault(QStringLiteral("ios/pad/comic_127.php"), { devsite::Fault::Reset, 0, 3 });
            QSignalSpy purchased(m_page->chapterPurchase(), &VEXOChapterPurchase::finished);
            QVERIFY(answer(10006, 1));
            QVERIFY(purchased.wait(10000));
            // When only the reload fails, the page shows its wartView, the shell is idle and no
            // alert appears at all.
            if (how == QLatin1String("reload failed")) {
                QTRY_VERIFY(m_page->wartView()->isVisible());
                QVERIFY(!m_f.shell.busy);
                QVERIFY(!topAlert());
            } else {
                QCOMPARE(topAlert()->message(),
                    how == QLatin1String("reset") ? QStringLiteral("购买失败") : QStringLiteral("墨狐币余额不足，请充值"));
                dismissAlerts();
            }
            // Faults are cleared before the manual reload below, so that reload can succeed.
            m_f.site->clearFaults();
        }
        // Every branch must end with buyType back to BuyNone before the reload is checked.
        QCOMPARE(m_page->buyType(), int(VEXOComicHomePageView::BuyNone));
        QVERIFY(m_f.reload(m_page));
        QVERIFY(!topAlert());
    }

    // The site no longer knows a sign-in kept here: the purchase state
    // comes back -1. The sign-in is dropped and the jump reaches the login
    // page; a second tap jumps again and nothing loops.
    void expiredSignIn()
    {
        // arrange leaves the user signed out; the key, coins and save below give a stored sign-in
        // for the site to reject.
        const auto [comicId, chapter] = arrange(PaidSignedOut);
        m_f.user().setKey(QStringLiteral("expired-key"));
        m_f.user().setUserCoin(100);
        QVERIFY(VEXOAppGlobalData::shareAppGlobalData().saveUser());
        QObject observer;
        int userPosts = 0;
        // Counts posts of UserViewPostInfo; observer is a local object and lives until the test
        // returns.
        platform::NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("UserViewPostInfo"),
            [&](const platform::Notification&) { ++userPosts; });
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        // The site reports -1 as the purchase state for this key.
        QCOMPARE(Fixture::row(m_page, chapter.chapterId)->buyed(), -1);
        TAP_READ(chapter.chapterId);
        // Both the in-memory user and the one from loadUser() are signed out, while the 100 local
        // coins remain.
        QVERIFY(!m_f.user().isLogin());
        QVERIFY(!VEXOAppGlobalData::loadUser()->isLogin());
        QCOMPARE(m_f.user().userCoin(), 100);
        // The user notice is posted exactly once, together with the switch to 109.
        QCOMPARE(userPosts, 1);
        QCOMPARE(m_f.root.switched, QList<int> { 109 });
        TAP_READ(chapter.chapterId);
        // A second tap switches to 109 again, yet posts nothing more.
        QCOMPARE(m_f.root.switched, QList<int>({ 109, 109 }));
        QCOMPARE(userPosts, 1);
    }

    // The page refreshed for the same comic (as after the user panel
    // closes): its rows keep their rule while the local state is read again.
    void refreshedPageKeepsTheRule()
    {
        const auto [comicId, chapter] = arrange(PaidSignedOut);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        // Re-reads the bookshelf and history on the same page; the tap after it must still jump to
        // 109 and open no reader.
        m_page->initBookshelfAndReadHistory();
        TAP_READ(chapter.chapterId);
        QVERIFY(m_f.readers.isEmpty());
        QCOMPARE(m_f.root.switched, QList<int> { 109 });
        QVERIFY(m_page->comicInfoDTO());
    }

    // A purchase in the reader: the page loads again, with no notice.
    void purchaseInTheReader()
    {
        const auto [comicId, chapter] = arrange(FreeChapter);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        QSignalSpy shown(m_page.data(), &VEXOComicHomePageView::chapterRowsShown);
        // A purchase made in the reader arrives as this notification; the page must reload its
        // rows with only the update message and no alert.
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("BuySuccessPost"));
        QVERIFY(shown.wait(10000));
        QCOMPARE(m_f.shell.shown, QStringList { "正在更新数据" });
        QVERIFY(!m_f.shell.busy);
        QVERIFY(!topAlert());
    }

    // The older purchase request, which nothing on the page sends: built
    // and answered as before, the indicator closed either way.
    void olderPurchase()
    {
        const auto [comicId, chapter] = arrange(PaidOffer);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        TAP_READ(chapter.chapterId);
        // The offer holds the chapter; button 0 of 10002 is then answered before the older request
        // is called directly.
        QCOMPARE(m_page->comicChapter_Array(), QStringList { chapter.chapterId });
        QVERIFY(answer(10002, 0));
        QSignalSpy shown(m_page.data(), &VEXOComicHomePageView::chapterRowsShown);
        // The older request is called directly, and the shell's last message must be its own.
        m_page->requestBuy_comicData();
        QCOMPARE(m_f.shell.shown.last(), QStringLiteral("正在购买..."));
        QVERIFY(shown.wait(10000));
        QVERIFY(!m_f.shell.busy);
        QVERIFY(m_f.site->hasBought(m_f.user().userId(), chapter.chapterId));
        QVERIFY(Fixture::row(m_page, chapter.chapterId)->buyed() != 0);
        // Takes the first logged request to ios/pad/buy_chapter.php; a default record comes back
        // when none was sent, and the method check fails then.
        const devsite::RequestRecord sent = [&] {
            for (const devsite::RequestRecord& r : m_f.site->requestLog()) {
                if (r.path == QLatin1String("ios/pad/buy_chapter.php"))
                    return r;
            }
            return devsite::RequestRecord {};
        }();
        QCOMPARE(sent.method, QStringLiteral("POST"));
        QCOMPARE(sent.form.value(QStringLiteral("comic_id")), comicId);
        // The chapter form field is a JSON array with one quoted id, so chapter 5001 gives
        // ["5001"].
        QCOMPARE(sent.form.value(QStringLiteral("chapter")), QStringLiteral("[\"%1\"]").arg(chapter.chapterId));
    }
};

// QTEST_MAIN provides main, which runs each private slot in turn with initTestCase first and
// cleanup after every test.
QTEST_MAIN(TestComicPurchase)
#include "tst_comicpurchase.moc"
