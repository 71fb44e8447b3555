// A chapter purchase against the stand-in site: the coins fall by exactly
// the site's prices, each chapter counted once and never below 0, the
// balance comes back from the site afterwards; refusals, failed transfers
// and unreadable answers tell the reader and change nothing.

#include "common/VEXOChapterPurchase.h"
#include "common/VEXOCoinRefresh.h"
#include "platform/AlertView.h"
#include "state/VEXOAppGlobalData.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The notice on screen now, answered and gone; empty when there is none.
QString takeNotice(QString* title = nullptr)
{
    const QList<platform::AlertView*> alerts = platform::AlertView::visibleAlerts();
    if (alerts.isEmpty())
        return {};
    platform::AlertView* alert = alerts.last();
    const QString message = alert->message();
    if (title)
        *title = alert->title();
    alert->clickButton(0);
    return message;
}

} // namespace

class TestChapterPurchase : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    QString m_comicId;
    QList<devsite::ChapterRef> m_locked; // paid, priced, not readable, not bought by "reader"

    VEXOUser& user() { return VEXOAppGlobalData::shareAppGlobalData().user(); }

    void signIn(const QString& role)
    {
        const devsite::DemoAccount account = m_site->account(role);
        user().setKey(m_site->loginKey(role));
        user().setUserId(account.userId);
        user().setUserCoin(m_site->coins(account.userId));
    }

    QList<VEXOChapterPrice> prices() const
    {
        QList<VEXOChapterPrice> list;
        const std::optional<devsite::ComicRef> listed = m_site->comic(m_comicId);
        for (const devsite::ChapterRef& c : listed->chapters)
            list.append({ c.chapterId, c.price });
        return list;
    }

    VEXOChapterPurchase::Outcome buy(VEXOChapterPurchase& purchase, const QStringList& ids)
    {
        QSignalSpy finished(&purchase, &VEXOChapterPurchase::finished);
        if (!purchase.buy(m_comicId, ids, [this]() { return prices(); }))
            return {};
        if (!finished.wait(10000))
            return {};
        return finished.first().first().value<VEXOChapterPurchase::Outcome>();
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY(m_site->start(1, true));
        // A paid comic with at least four chapters that cost coins.
        const QString reader = m_site->account(QStringLiteral("reader")).userId;
        for (const QString& id : m_site->comicIdsOfKind(1) + m_site->comicIdsOfKind(2)) {
            QList<devsite::ChapterRef> locked;
            const std::optional<devsite::ComicRef> listed = m_site->comic(id);
            for (const devsite::ChapterRef& c : listed->chapters) {
                if (c.type == 2 && c.price > 0 && c.isView == 0 && !m_site->hasBought(reader, c.chapterId))
                    locked.append(c);
            }
            if (locked.size() >= 4) {
                m_comicId = id;
                m_locked = locked;
                break;
            }
        }
        QVERIFY(!m_comicId.isEmpty());
        // The dearest first: the refusals use it, the purchases the others.
        std::stable_sort(m_locked.begin(), m_locked.end(), [](const auto& a, const auto& b) { return a.price > b.price; });
        QVERIFY(m_locked.first().price > m_site->coins(m_site->account(QStringLiteral("poor")).userId));
    }

    void cleanup()
    {
        m_site->clearFaults();
        while (!takeNotice().isEmpty()) { }
    }

    // Two chapters, one of them listed twice: the site charges each once and
    // so does the local balance; the balance then comes from the site.
    void boughtAtTheSitesPrices()
    {
        signIn(QStringLiteral("reader"));
        const QString userId = user().userId();
        const int before = m_site->coins(userId);
        const devsite::ChapterRef a = m_locked.at(1);
        const devsite::ChapterRef b = m_locked.at(2);

        VEXOChapterPurchase purchase;
        QSignalSpy refreshed(purchase.coinRefresh(), &VEXOCoinRefresh::coinsRefreshed);
        const VEXOChapterPurchase::Outcome outcome = buy(purchase, { a.chapterId, b.chapterId, a.chapterId });
        QCOMPARE(outcome.result, VEXOChapterPurchase::Result::Bought);
        QCOMPARE(outcome.coinsDeducted, a.price + b.price);
        QCOMPARE(m_site->coins(userId), before - a.price - b.price);
        QCOMPARE(user().userCoin(), before - a.price - b.price);
        QVERIFY(m_site->hasBought(userId, a.chapterId));
        QVERIFY(m_site->hasBought(userId, b.chapterId));
        QVERIFY(takeNotice().isEmpty());
        // Saved once with the new balance.
        QCOMPARE(VEXOAppGlobalData::loadUser()->userCoin(), before - a.price - b.price);

        QVERIFY(refreshed.wait(10000));
        QCOMPARE(user().userCoin(), m_site->coins(userId));
    }

    // The local balance never goes below 0; the site's balance follows.
    void balanceNeverBelowZero()
    {
        signIn(QStringLiteral("reader"));
        const devsite::ChapterRef c = m_locked.at(3);
        user().setUserCoin(c.price - 1);
        VEXOChapterPurchase purchase;
        QSignalSpy refreshed(purchase.coinRefresh(), &VEXOCoinRefresh::coinsRefreshed);
        const VEXOChapterPurchase::Outcome outcome = buy(purchase, { c.chapterId });
        QCOMPARE(outcome.result, VEXOChapterPurchase::Result::Bought);
        QCOMPARE(user().userCoin(), 0);
        QCOMPARE(outcome.coinsDeducted, c.price - 1);
        QVERIFY(refreshed.wait(10000));
        QCOMPARE(user().userCoin(), m_site->coins(user().userId()));
    }

    // What the site refuses, and answers that are no answer: the reader is
    // told, nothing is bought and the coins stay.
    void refusedOrFailed_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("notice");
        const int refused = int(VEXOChapterPurchase::Result::Refused);
        const int failed = int(VEXOChapterPurchase::Result::TransferFailed);
        QTest::newRow("coins short at the site") << "poor" << int(devsite::Fault::None) << refused
                                                 << "墨狐币余额不足，请充值";
        QTest::newRow("signed out at the site") << "" << int(devsite::Fault::None) << refused << "请先登录";
        QTest::newRow("connection reset") << "reader" << int(devsite::Fault::Reset) << failed << "购买失败";
        QTest::newRow("HTML error page") << "reader" << int(devsite::Fault::NotJson) << refused << "购买失败";
        QTest::newRow("server error") << "reader" << int(devsite::Fault::Http500) << refused << "购买失败";
    }
    void refusedOrFailed()
    {
        QFETCH(QString, role);
        QFETCH(int, fault);
        QFETCH(int, result);
        QFETCH(QString, notice);
        if (role.isEmpty()) {
            user().setKey(std::nullopt);
            user().setUserCoin(500);
        } else {
            signIn(role);
        }
        if (fault != int(devsite::Fault::None))
            m_site->setFault(QStringLiteral("v3/app/ios/pad/buyChapter/buy"), { devsite::Fault(fault), 0, 3 });
        const devsite::ChapterRef c = m_locked.at(0);
        const int localBefore = user().userCoin();
        const int siteBefore = role.isEmpty() ? 0 : m_site->coins(user().userId());

        VEXOChapterPurchase purchase;
        const VEXOChapterPurchase::Outcome outcome = buy(purchase, { c.chapterId });
        QCOMPARE(int(outcome.result), result);
        QCOMPARE(outcome.message, notice);
        QString title;
        QCOMPARE(takeNotice(&title), notice);
        QCOMPARE(title, QStringLiteral("提示"));
        QCOMPARE(user().userCoin(), localBefore);
        QVERIFY(!purchase.coinRefresh()->isRunning());
        // (A lost or unreadable answer may follow a purchase the site made:
        // only the site's own refusals are checked there.)
        if (!role.isEmpty() && fault == int(devsite::Fault::None)) {
            QCOMPARE(m_site->coins(user().userId()), siteBefore);
            QVERIFY(!m_site->hasBought(user().userId(), c.chapterId));
        }
    }

    // Nothing to send: no request leaves.
    void nothingSent()
    {
        signIn(QStringLiteral("reader"));
        VEXOChapterPurchase purchase;
        QVERIFY(!purchase.buy(m_comicId, {}, {}));
        QVERIFY(!purchase.buy(QStringLiteral("abc"), { m_locked.first().chapterId }, {}));
        QVERIFY(!purchase.isRunning());
    }

    void coinsFor()
    {
        const QList<VEXOChapterPrice> prices { { "1", 10 }, { "2", 20 }, { "2", 99 }, { "3", -5 } };
        QCOMPARE(VEXOChapterPurchase::coinsFor({ "1", "2" }, prices), 30);
        QCOMPARE(VEXOChapterPurchase::coinsFor({ "2", "2", "1", "1" }, prices), 30);
        QCOMPARE(VEXOChapterPurchase::coinsFor({ "4" }, prices), 0);
        QCOMPARE(VEXOChapterPurchase::coinsFor({ "3" }, prices), 0);
        QCOMPARE(VEXOChapterPurchase::coinsFor({}, prices), 0);
    }
};

QTEST_MAIN(TestChapterPurchase)
#include "tst_chapterpurchase.moc"
