// The chapter access rule as pure functions, the whole-book set and the
// routing of the rule's alerts; the alerts' texts and buttons as shown.

#include "common/VEXOChapterAccessRule.h"
#include "common/VEXOChapterAlerts.h"
#include "model/VEXOChapterInfoDTO.h"
#include "model/VEXODownloadChapterDTO.h"
#include "platform/AlertView.h"

#include <QTest>

// Declares these types to Qt's meta-type system so QTest::addColumn and QFETCH can carry them as
// table columns; without it the typed columns below do not compile.
Q_DECLARE_METATYPE(VEXOChapterAccess)
Q_DECLARE_METATYPE(VEXOChapterAccessChapter)
Q_DECLARE_METATYPE(VEXOChapterAccessViewer)
Q_DECLARE_METATYPE(VEXOChapterAlertAction)

namespace {

// A fixed clock in seconds, handed to every rule call as the current time, so the results never
// depend on when the test runs.
constexpr qint64 kNow = 1700000000;
// Seconds in a day; 7 * kDay = 604800 is the boundary the seal rows test.
constexpr qint64 kDay = 86400;

// Arguments follow the field order is_view, type, buyed, price. Age means how long ago the chapter
// was released: passTime = kNow - age, so 2 * kDay gives kNow - 172800. The 30-day default keeps a
// chapter well past the seven-day seal unless a row asks for a shorter age.
VEXOChapterAccessChapter chapter(int isView, int type, int buyed, int price, qint64 age = 30 * kDay)
{
    VEXOChapterAccessChapter c;
    c.is_view = isView;
    c.type = type;
    c.buyed = buyed;
    c.price = price;
    c.passTime = kNow - age;
    return c;
}

// purchasesOff defaults to false, so only the rows that name it test that switch.
VEXOChapterAccessViewer viewer(bool isLogin, bool isVip, int coins, bool purchasesOff = false)
{
    VEXOChapterAccessViewer v;
    v.isLogin = isLogin;
    v.isVipMember = isVip;
    v.coins = coins;
    v.purchasesOff = purchasesOff;
    return v;
}

// Three stock viewers: a guest with no sign-in and no coins, a signed-in non-member with 100
// coins, and a member with 100 coins.
const VEXOChapterAccessViewer kGuest = viewer(false, false, 0);
const VEXOChapterAccessViewer kReader = viewer(true, false, 100);
const VEXOChapterAccessViewer kMember = viewer(true, true, 100);

// Builds a download-list record for wholeBookSet; isView defaults to 0, so a row is not readable
// unless it says so.
VEXODownloadChapterDTO row(const QString& id, int type, int buyed, int price, int isView = 0)
{
    VEXODownloadChapterDTO r;
    r.setChapterId(id);
    r.setType(type);
    r.setBuyed(buyed);
    r.setPrice(price);
    r.setIs_view(isView);
    return r;
}

} // namespace

// Each private slot runs as one test, and a slot ending in _data supplies the rows for the slot of
// the same name.
class TestChapterAccessRule : public QObject {
    Q_OBJECT
private slots:
    // Every line of the rule, first match winning, with the download of all
    // chapters alongside: it takes only what the rule lets through, and
    // skips paid chapters whatever their price.
    void rule_data()
    {
        // kind is the comic's kind, passed as the first argument of access and
        // downloadAllIncludes; c and v are the chapter and the viewer.
        QTest::addColumn<int>("kind");
        QTest::addColumn<VEXOChapterAccessChapter>("c");
        QTest::addColumn<VEXOChapterAccessViewer>("v");
        QTest::addColumn<VEXOChapterAccess>("expected");
        QTest::addColumn<bool>("inDownloadAll");
        using A = VEXOChapterAccess;
        // Two days old, which is inside the seven-day seal.
        const qint64 sealedAge = 2 * kDay;

        // is_view 1 opens the chapter before anything else is looked at, even for a guest whose
        // purchase state is -1.
        QTest::newRow("readable paid chapter, guest") << 1 << chapter(1, 2, -1, 20) << kGuest << A::Allowed << true;
        // A readable chapter also gets past the seal, even for a guest.
        QTest::newRow("readable sealed chapter, guest")
            << 3 << chapter(1, 0, -1, 0, sealedAge) << kGuest << A::Allowed << true;
        // A chapter of type 0 is not treated as paid, so its price of 20 is ignored even in a
        // kind-2 comic.
        QTest::newRow("paid comic, free type") << 2 << chapter(0, 0, -1, 20) << kGuest << A::Allowed << true;
        // State -1 on a locked paid chapter asks for sign-in, whether or not the viewer is signed
        // in locally.
        QTest::newRow("paid, state -1, guest") << 1 << chapter(0, 2, -1, 20) << kGuest << A::SignIn << false;
        QTest::newRow("paid, state -1, signed in") << 1 << chapter(0, 2, -1, 20) << kReader << A::SignIn << false;
        // SignIn still wins with purchases off, so the -1 check comes before the purchasesOff
        // check.
        QTest::newRow("paid, state -1, purchases off")
            << 2 << chapter(0, 2, -1, 20) << viewer(true, false, 100, true) << A::SignIn << false;
        // With buyed 0 and purchases off, the rule offers nothing.
        QTest::newRow("paid, not bought, purchases off")
            << 1 << chapter(0, 2, 0, 20) << viewer(true, false, 100, true) << A::Nothing << false;
        // 20 coins against a price of 20 still brings the offer, so enough means coins >= price;
        // 19 falls to CoinsShort.
        QTest::newRow("paid, coins equal the price")
            << 1 << chapter(0, 2, 0, 20) << viewer(true, false, 20) << A::Offer << false;
        QTest::newRow("paid, one coin short")
            << 2 << chapter(0, 2, 0, 20) << viewer(true, false, 19) << A::CoinsShort << false;
        // Any buyed value other than 0 and -1 counts as bought; the value 7 opens the chapter even
        // for a guest.
        QTest::newRow("paid, bought") << 1 << chapter(0, 2, 1, 20) << kReader << A::Allowed << true;
        QTest::newRow("paid, other bought mark") << 1 << chapter(0, 2, 7, 20) << kGuest << A::Allowed << true;
        // Price 0 makes access Allowed, yet downloadAllIncludes returns false, so the download of
        // all chapters is not simply access == Allowed.
        QTest::newRow("paid, price 0 opens but is not downloaded with all")
            << 1 << chapter(0, 2, 0, 0) << kReader << A::Allowed << false;
        // Seven days old equals 604800 seconds, which is past the seal, so a guest reads it.
        QTest::newRow("sealed comic, chapter out of its seal")
            << 3 << chapter(0, 0, -1, 0, 7 * kDay) << kGuest << A::Allowed << true;
        // Inside the seal, a guest with state -1 is asked to sign in; a member reads, even with
        // purchases off and 0 coins.
        QTest::newRow("sealed, guest") << 3 << chapter(0, 0, -1, 0, sealedAge) << kGuest << A::SignIn << false;
        QTest::newRow("sealed, member") << 3 << chapter(0, 0, 0, 0, sealedAge) << kMember << A::Allowed << true;
        QTest::newRow("sealed, member while purchases off")
            << 3 << chapter(0, 0, 0, 0, sealedAge) << viewer(true, true, 0, true) << A::Allowed << true;
        // A non-member inside the seal gets nothing with purchases off, and the VIP offer
        // otherwise.
        QTest::newRow("sealed, non-member, purchases off")
            << 3 << chapter(0, 0, 0, 0, sealedAge) << viewer(true, false, 0, true) << A::Nothing << false;
        QTest::newRow("sealed, non-member") << 3 << chapter(0, 0, 0, 0, sealedAge) << kReader << A::VipOffer << false;
        // Kind 0 opens every chapter whatever its fields; kinds 5 and -1 fall through to Allowed,
        // even for a chapter inside its seal.
        QTest::newRow("free comic, paid-looking chapter") << 0 << chapter(0, 2, 0, 20) << kGuest << A::Allowed << true;
        QTest::newRow("unknown kind 5") << 5 << chapter(0, 2, -1, 20) << kGuest << A::Allowed << true;
        QTest::newRow("unknown kind -1") << -1 << chapter(0, 2, 0, 20, sealedAge) << kGuest << A::Allowed << true;
    }
    // Compares both functions at the same kNow, then checks the invariant in the comment below on
    // every row.
    void rule()
    {
        QFETCH(int, kind);
        QFETCH(VEXOChapterAccessChapter, c);
        QFETCH(VEXOChapterAccessViewer, v);
        QFETCH(VEXOChapterAccess, expected);
        QFETCH(bool, inDownloadAll);
        QCOMPARE(VEXOChapterAccessRule::access(kind, c, v, kNow), expected);
        QCOMPARE(VEXOChapterAccessRule::downloadAllIncludes(kind, c, v, kNow), inDownloadAll);
        // The download of all chapters never takes what the rule holds back.
        if (expected != VEXOChapterAccess::Allowed)
            QVERIFY(!VEXOChapterAccessRule::downloadAllIncludes(kind, c, v, kNow));
    }

    // The seven days, counted from the later of the two release times, in
    // 64-bit seconds: dates after 2038 behave like any other.
    void seal_data()
    {
        // The release time passed to isSealed is now - age, so a negative age puts the release in
        // the future.
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("sealed");
        QTest::newRow("released now") << kNow << qint64(0) << true;
        // 604799 is still sealed and 604800 is not, so the seal covers seconds 0 to 604799 after
        // release.
        QTest::newRow("604799 s ago") << kNow << qint64(604799) << true;
        QTest::newRow("604800 s ago") << kNow << qint64(604800) << false;
        // A release up to 86399 seconds ahead counts as sealed; one a full day or more ahead does
        // not.
        QTest::newRow("86399 s ahead") << kNow << qint64(-86399) << true;
        QTest::newRow("86400 s ahead") << kNow << qint64(-86400) << false;
        QTest::newRow("a year ago") << kNow << 365 * kDay << false;
        // Both now values are beyond 2147483647. In the last row, release = 2147483647 -
        // (2147483647 + 10) = -10, a time before 1970, and the gap no longer fits in 32 bits.
        QTest::newRow("after 2038, a day ago") << qint64(4102444800) << kDay << true;
        QTest::newRow("after 2038, 8 days ago") << qint64(4102444800) << 8 * kDay << false;
        QTest::newRow("release before 1970 seen from 2038") << qint64(2147483647) << qint64(2147483647) + 10
                                                            << false;
    }
    // The same seal is also checked through access with kind 3 and a non-member: inside it, buyed
    // 0 brings VipOffer; outside, Allowed.
    void seal()
    {
        QFETCH(qint64, now);
        QFETCH(qint64, age);
        QFETCH(bool, sealed);
        QCOMPARE(VEXOChapterAccessRule::isSealed(now - age, now), sealed);
        VEXOChapterAccessChapter c = chapter(0, 0, 0, 0);
        // The builder counts from kNow, so passTime is set again from this row's own now.
        c.passTime = now - age;
        QCOMPARE(VEXOChapterAccessRule::access(3, c, kReader, now),
            sealed ? VEXOChapterAccess::VipOffer : VEXOChapterAccess::Allowed);
    }

    // The chapter's own fields reach the rule from either record.
    void chapterFromRecords()
    {
        // The info record stores its pass time as a QDateTime; of() has to return it as seconds,
        // here kNow - 5.
        VEXOChapterInfoDTO info;
        info.setIs_view(0);
        info.setType(2);
        info.setBuyed(0);
        info.setPrice(12);
        info.setPass_time(QDateTime::fromSecsSinceEpoch(kNow - 5));
        const VEXOChapterAccessChapter a = VEXOChapterAccessChapter::of(info);
        // The second record is the download record made from the same info, so both paths must
        // give the same fields.
        const VEXOChapterAccessChapter b = VEXOChapterAccessChapter::of(VEXODownloadChapterDTO::fromChapterInfo(info));
        for (const VEXOChapterAccessChapter& c : { a, b }) {
            QCOMPARE(c.type, 2);
            QCOMPARE(c.buyed, 0);
            QCOMPARE(c.price, 12);
            QCOMPARE(c.passTime, kNow - 5);
        }
        // An info record with no pass time set gives passTime 0.
        QCOMPARE(VEXOChapterAccessChapter::of(VEXOChapterInfoDTO()).passTime, qint64(0));
    }

    // A locally signed-in user whom the server did not know: only the
    // purchase state -1 of a locked paid chapter tells of an expired sign-in.
    void expiredSignIn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<VEXOChapterAccessChapter>("c");
        QTest::addColumn<VEXOChapterAccessViewer>("v");
        QTest::addColumn<bool>("expired");
        // Only this row is true: signed in, not readable, paid type, state -1. Each row below
        // changes one of these (or the kind) and turns false.
        QTest::newRow("signed in, state -1") << 1 << chapter(0, 2, -1, 20) << kReader << true;
        QTest::newRow("guest, state -1") << 1 << chapter(0, 2, -1, 20) << kGuest << false;
        QTest::newRow("signed in, readable chapter") << 1 << chapter(1, 2, -1, 20) << kReader << false;
        QTest::newRow("signed in, free type") << 2 << chapter(0, 0, -1, 0) << kReader << false;
        QTest::newRow("signed in, not bought") << 1 << chapter(0, 2, 0, 20) << kReader << false;
        // Kind 3 gives false even with a signed-in viewer, a paid type and state -1.
        QTest::newRow("sealed comic, state -1") << 3 << chapter(0, 2, -1, 0, kDay) << kReader << false;
    }
    void expiredSignIn()
    {
        QFETCH(int, kind);
        QFETCH(VEXOChapterAccessChapter, c);
        QFETCH(VEXOChapterAccessViewer, v);
        QFETCH(bool, expired);
        QCOMPARE(VEXOChapterAccessRule::isExpiredSignIn(kind, c, v), expired);
    }

    // Empty string means no badge.
    void badge_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<VEXOChapterAccessChapter>("c");
        QTest::addColumn<QString>("image");
        // A free comic shows no badge, whatever the chapter says.
        QTest::newRow("free comic") << 0 << chapter(0, 2, 0, 10) << QString();
        // is_view 1 shows comicbuyed; is_view 2, or buyed 1 on an unreadable chapter, shows
        // buyread.
        QTest::newRow("paid, readable 1") << 1 << chapter(1, 2, 0, 10) << QStringLiteral("comicbuyed");
        QTest::newRow("paid, readable 2") << 1 << chapter(2, 2, 0, 10) << QStringLiteral("buyread");
        QTest::newRow("paid, bought but not readable") << 2 << chapter(0, 2, 1, 10) << QStringLiteral("buyread");
        QTest::newRow("paid comic, free type") << 2 << chapter(1, 0, 0, 0) << QString();
        // Inside the seal, delayread is shown whether or not the chapter is readable; at nine days
        // old there is no badge.
        QTest::newRow("sealed") << 3 << chapter(0, 0, 0, 0, kDay) << QStringLiteral("delayread");
        QTest::newRow("sealed, readable") << 3 << chapter(1, 0, 0, 0, kDay) << QStringLiteral("delayread");
        QTest::newRow("sealed comic, old chapter") << 3 << chapter(0, 0, 0, 0, 9 * kDay) << QString();
        // An unknown kind shows no badge, even for a priced paid chapter inside the seal.
        QTest::newRow("unknown kind") << 4 << chapter(0, 2, 0, 10, kDay) << QString();
    }
    void badge()
    {
        QFETCH(int, kind);
        QFETCH(VEXOChapterAccessChapter, c);
        QFETCH(QString, image);
        QCOMPARE(VEXOChapterAccessRule::badgeImageName(kind, c, kNow), image);
    }

    // One set for the total shown, the ids sent and the coins deducted: the
    // paid chapters not bought yet, in list order, also one readable for
    // now; bought, free-type and unknown ones stay out.
    void wholeBookSet()
    {
        const QList<VEXODownloadChapterDTO> rows {
            row("1", 0, 0, 0),
            row("2", 2, 0, 10, 1), // readable anyway
            row("3", 2, 0, 12),
            row("4", 2, 1, 30), // bought
            row("5", 0, 0, 99), // not a paid chapter, though priced
            row("6", 2, -1, 7), // purchase state unknown
            row("7", 2, 0, 0),
            row("8", 2, 0, 15),
        };
        QStringList ids;
        int total = 0;
        // wholeBookChapters keeps paid-type rows with buyed 0 in list order: 2 is kept although
        // readable and 7 although priced 0, while 1 and 5 (type 0), 4 (bought) and 6 (state -1)
        // are dropped.
        for (const VEXODownloadChapterDTO& r : VEXOChapterAccessRule::wholeBookChapters(rows)) {
            ids << r.chapterId();
            total += r.price();
        }
        QCOMPARE(ids, QStringList({ "2", "3", "7", "8" }));
        // 10 + 12 + 0 + 15 = 37, the coins the whole-book purchase would take.
        QCOMPARE(total, 37);
        // An empty list gives an empty set.
        QVERIFY(VEXOChapterAccessRule::wholeBookChapters(QList<VEXODownloadChapterDTO> {}).isEmpty());
    }

    void alertRouting_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("button");
        QTest::addColumn<VEXOChapterAlertAction>("action");
        using A = VEXOChapterAlertAction;
        // Button 0 dismisses every tag from 10000 to 10006.
        for (int tag = 10000; tag <= 10006; ++tag)
            QTest::addRow("%d cancel", tag) << tag << 0 << A::Dismissed;
        QTest::newRow("10000 成为VIP") << 10000 << 1 << A::VipJump;
        // Tags 10001 and 10004 both send button 1 to the coin screen.
        QTest::newRow("10001 购买") << 10001 << 1 << A::CoinJump;
        QTest::newRow("10002 购买此章节") << 10002 << 1 << A::BuyChapter;
        // Only tags 10002 and 10006 have a third button (index 2), which leads to the whole-book
        // offer; on the other tags index 2 gives None.
        QTest::newRow("10002 购买本书") << 10002 << 2 << A::WholeBookOffer;
        QTest::newRow("10003 购买") << 10003 << 1 << A::BuyWholeBook;
        QTest::newRow("10004 购买") << 10004 << 1 << A::CoinJump;
        QTest::newRow("10005 进去阅读") << 10005 << 1 << A::ReadBought;
        QTest::newRow("10006 购买此章节") << 10006 << 1 << A::BuyChapter;
        QTest::newRow("10006 购买本书") << 10006 << 2 << A::WholeBookOffer;
        QTest::newRow("10000 no third button") << 10000 << 2 << A::None;
        QTest::newRow("10003 no third button") << 10003 << 2 << A::None;
        QTest::newRow("10005 no third button") << 10005 << 2 << A::None;
        // Tags outside 10000 to 10006, and an untagged notice, give None whatever button is
        // pressed.
        QTest::newRow("below the tags") << 9999 << 1 << A::None;
        QTest::newRow("above the tags") << 10007 << 1 << A::None;
        QTest::newRow("untagged notice") << 0 << 0 << A::None;
    }
    void alertRouting()
    {
        QFETCH(int, tag);
        QFETCH(int, button);
        QFETCH(VEXOChapterAlertAction, action);
        QCOMPARE(VEXOChapterAlerts::actionFor(tag, button), action);
    }

    // Each alert as the reader sees it: tag, title, text and buttons in
    // index order.
    void alertsAsShown_data()
    {
        // which picks the show function in alertsAsShown; tag, message and buttons are what that
        // alert must carry.
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("buttons");
        // Tags 10002 and 10006 share the same three buttons.
        const QStringList buyButtons { "取消", "购买此章节", "购买本书" };
        QTest::newRow("vip") << 0 << 10000 << "即将阅读的VIP章节暂时被封印啦,7天后解封,成为墨狐社会员即刻解封哦~"
                             << QStringList { "取消", "成为VIP" };
        // The message carries the price 25 and the balance 7 passed to showCoinsShort.
        QTest::newRow("short") << 1 << 10001
                               << "该章节为付费章节哦!请购买后进行阅读!阅读本章节需要25个墨狐币,您当前墨狐币余额为7,余额不足,请充值!"
                               << QStringList { "拒绝", "购买" };
        QTest::newRow("offer") << 2 << 10002 << "购买此章节需要25墨狐币" << buyButtons;
        // showWholeBook chooses the tag from its two arguments: 120 coins for 120 brings 10003 and
        // a plain price text, while 119 brings 10004 and a text that adds the balance, so equal
        // counts as enough.
        QTest::newRow("book, coins equal the total") << 3 << 10003 << "购买本书需要120个墨狐币"
                                                     << QStringList { "取消", "购买" };
        QTest::newRow("book, one coin short")
            << 4 << 10004 << "购买本书需要120个墨狐币,您当前的墨狐币为119,余额不足,请充值!"
            << QStringList { "取消", "购买" };
        QTest::newRow("bought") << 5 << 10005 << "章节购买成功" << QStringList { "暂时等等", "进去阅读" };
        QTest::newRow("download") << 6 << 10006 << "下载次章节需先购买此章节,购买此章节需要25墨狐币" << buyButtons;
    }
    void alertsAsShown()
    {
        QFETCH(int, which);
        QFETCH(int, tag);
        QFETCH(QString, message);
        QFETCH(QStringList, buttons);
        // Every show call gets a null parent.
        platform::AlertView* alert = nullptr;
        switch (which) {
        case 0: alert = VEXOChapterAlerts::showVipOffer(nullptr); break;
        case 1: alert = VEXOChapterAlerts::showCoinsShort(25, 7, nullptr); break;
        case 2: alert = VEXOChapterAlerts::showChapterOffer(25, nullptr); break;
        case 3: alert = VEXOChapterAlerts::showWholeBook(120, 120, nullptr); break;
        case 4: alert = VEXOChapterAlerts::showWholeBook(120, 119, nullptr); break;
        case 5: alert = VEXOChapterAlerts::showBought(nullptr); break;
        default: alert = VEXOChapterAlerts::showDownloadOffer(25, nullptr); break;
        }
        QVERIFY(alert);
        QCOMPARE(alert->tag(), tag);
        QCOMPARE(alert->title(), QStringLiteral("提示"));
        QCOMPARE(alert->message(), message);
        QCOMPARE(alert->buttonTitles(), buttons);
        // Answers the alert with its first button, which actionFor maps to Dismissed for every tag
        // shown here.
        alert->clickButton(0);
    }
};

// Builds main() to run every slot; the .moc include that follows is needed because this Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestChapterAccessRule)
#include "tst_chapteraccessrule.moc"
