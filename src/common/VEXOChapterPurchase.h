#pragma once

#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QJsonObject;
class VEXOBuyChapterService;
class VEXOCoinRefresh;

// A chapter id with the price its screen shows for it.
struct VEXOChapterPrice {
    QString chapterId;
    int price = 0;
};

// One chapter purchase with coins, as the comic page and the reader make it:
// sends the purchase request with the busy indicator "购买中", and on its
// answer closes the indicator, tells a failed transfer ("购买失败") or a
// refusal (the server's message) in a notice titled "提示", and after a
// purchase lowers the current user's coins by the bought chapters' prices
// (each chapter once, never below 0) on the main thread, saves the user
// once, and then asks the server for the real balance when the user is
// signed in. What follows a purchase (reloading the comic, the success
// notice) is the owner's. Main thread; the request dies with the object.
class VEXOChapterPurchase : public QObject, public VEXOHttpBaseWebServiceDelegate {
    Q_OBJECT
public:
    enum class Result {
        Bought,         // "code" 1, "data"."stateCode" 1
        TransferFailed, // no reply
        Refused,        // any other reply
    };
    struct Outcome {
        Result result = Result::TransferFailed;
        // The notice shown; empty after a purchase.
        QString message;
        QStringList chapterIds;
        // Coins taken off the local balance.
        int coinsDeducted = 0;
    };
    // The owner's chapters with their prices as they stand when the answer
    // arrives.
    using PriceLookup = std::function<QList<VEXOChapterPrice>()>;

    explicit VEXOChapterPurchase(QObject* parent = nullptr);
    ~VEXOChapterPurchase() override;

    // Sends the purchase of the chapters of the comic ("comicId" is the
    // comic id's integer value). False, with nothing sent, for an empty id
    // list or a comic id that is not a number. A purchase still running is
    // dropped (no answer follows for it).
    bool buy(const QString& comicId, const QStringList& chapterIds, PriceLookup prices);
    bool isRunning() const;
    // Drops a running purchase without an answer; closes the indicator.
    void cancel();

    // The coins a purchase of the ids takes: the price of the first listed
    // chapter of each id, each id once; ids without a chapter cost nothing.
    static int coinsFor(const QStringList& chapterIds, const QList<VEXOChapterPrice>& prices);
    // How the answer reads.
    static Outcome outcomeOfReply(const QJsonObject& reply);

    // Asks for the balance after a purchase (for tests: the refresh sent).
    VEXOCoinRefresh* coinRefresh() const { return m_coinRefresh; }

    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

signals:
    void finished(const VEXOChapterPurchase::Outcome& outcome);

private:
    std::unique_ptr<VEXOBuyChapterService> m_service;
    QStringList m_chapterIds;
    PriceLookup m_prices;
    VEXOCoinRefresh* m_coinRefresh = nullptr;
};

Q_DECLARE_METATYPE(VEXOChapterPurchase::Outcome)
