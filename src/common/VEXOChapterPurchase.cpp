/*
 * Runs one coin purchase of chapters at a time. buy() sends the comic's integer id and the chapter
 * ids as a compact JSON array, keeps the ids and a price lookup, and shows the busy indicator. The
 * answer reaches requestDidFinishWithService, which reads the reply, lowers and saves the local
 * balance or shows a notice, and then emits finished. The lookup is called only when the answer
 * arrives. Both kept values are cleared after each answer.
 */
#include "common/VEXOChapterPurchase.h"

#include "common/VEXOChapterAlerts.h"
#include "common/VEXOCoinRefresh.h"
#include "common/VEXORootScreen.h"
#include "model/VEXOReplyValue.h"
#include "service/VEXOBuyChapterService.h"
#include "state/VEXOAppGlobalData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

QString failedText()
{
    return QStringLiteral("购买失败");
}

} // namespace

VEXOChapterPurchase::VEXOChapterPurchase(QObject* parent)
    : QObject(parent)
    , m_coinRefresh(new VEXOCoinRefresh(this))
{
}

VEXOChapterPurchase::~VEXOChapterPurchase()
{
    // Cancels a pending request before m_service is destroyed along with this object.
    if (m_service)
        m_service->cancelRequest();
}

bool VEXOChapterPurchase::buy(const QString& comicId, const QStringList& chapterIds, PriceLookup prices)
{
    bool isNumber = false;
    const int comicNumber = comicId.toInt(&isNumber);
    if (chapterIds.isEmpty() || !isNumber)
        return false;
    // The earlier purchase is cancelled, and its ids and lookup are overwritten below, so only the
    // newest purchase is reported.
    if (m_service)
        m_service->cancelRequest();
    m_service = std::make_unique<VEXOBuyChapterService>();
    m_service->setComic_id(comicNumber);
    m_service->setChapter(
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(chapterIds)).toJson(QJsonDocument::Compact)));
    m_chapterIds = chapterIds;
    m_prices = std::move(prices);
    VEXOApplicationShell::shared().showOrvoProgressHUD(QStringLiteral("购买中"));
    m_service->asynchronousRequestWithDelegate(this);
    return true;
}

bool VEXOChapterPurchase::isRunning() const
{
    return m_service && m_service->isRunning();
}

void VEXOChapterPurchase::cancel()
{
    if (!isRunning())
        return;
    m_service->cancelRequest();
    // Closes the indicator here because the cancelled request brings no answer to close it.
    VEXOApplicationShell::shared().closeOrvoProgressHUD();
}

int VEXOChapterPurchase::coinsFor(const QStringList& chapterIds, const QList<VEXOChapterPrice>& prices)
{
    int coins = 0;
    QSet<QString> counted;
    for (const QString& id : chapterIds) {
        // A repeated id is charged once: ids "a","a","b" priced 10 and 5 cost 15.
        if (counted.contains(id))
            continue;
        counted.insert(id);
        for (const VEXOChapterPrice& p : prices) {
            if (p.chapterId == id) {
                // A negative price counts as 0, and only the first entry matching the id is used.
                coins += qMax(0, p.price);
                break;
            }
        }
    }
    return coins;
}

VEXOChapterPurchase::Outcome VEXOChapterPurchase::outcomeOfReply(const QJsonObject& reply)
{
    Outcome outcome;
    const QJsonObject data = VEXOReplyValue::object(reply, QStringLiteral("data"));
    const QString message = VEXOReplyValue::text(data, QStringLiteral("message"));
    // Both the top-level code and data's stateCode must be 1; anything else is a refusal.
    if (VEXOReplyValue::integer(reply, QStringLiteral("code")) == 1
        && VEXOReplyValue::integer(data, QStringLiteral("stateCode")) == 1) {
        outcome.result = Result::Bought;
        return outcome;
    }
    // A refusal always says something: the server's words when it gave any.
    outcome.result = Result::Refused;
    outcome.message = message;
    // The message comes from data.message first, then the top-level message, and "购买失败" last.
    if (outcome.message.isEmpty())
        outcome.message = VEXOReplyValue::text(reply, QStringLiteral("message"));
    if (outcome.message.isEmpty())
        outcome.message = failedText();
    return outcome;
}

void VEXOChapterPurchase::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    auto* buy = static_cast<VEXOBuyChapterService*>(service);
    VEXOApplicationShell::shared().closeOrvoProgressHUD();
    Outcome outcome;
    if (!error.isEmpty()) {
        outcome.result = Result::TransferFailed;
        outcome.message = failedText();
    } else {
        // A missing body becomes an empty object, which reads as a refusal with the fallback text.
        outcome = outcomeOfReply(buy->data().value_or(QJsonObject()));
    }
    // The ids are moved into the outcome before clearing, so the slot learns what was bought.
    outcome.chapterIds = m_chapterIds;
    m_chapterIds.clear();
    if (outcome.result == Result::Bought) {
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        VEXOUser& user = global.user();
        const int coins = coinsFor(outcome.chapterIds, m_prices ? m_prices() : QList<VEXOChapterPrice>());
        // The amount deducted is capped at the balance: a cost of 10 against 6 coins reports 6 and
        // leaves 0.
        outcome.coinsDeducted = qMin(coins, qMax(0, user.userCoin()));
        user.setUserCoin(qMax(0, user.userCoin() - coins));
        global.saveUserLater();
        // The server's balance is asked for only while signed in; otherwise the estimate stays.
        if (user.isLogin())
            m_coinRefresh->refresh();
    } else {
        VEXOChapterAlerts::showNotice(outcome.message, QStringLiteral("提示"));
    }
    // The lookup is dropped before emitting, so a new buy() from the slot starts clean and sees
    // the updated balance.
    m_prices = {};
    emit finished(outcome);
}
