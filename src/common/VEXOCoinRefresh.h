#pragma once

#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QObject>

#include <memory>
#include <optional>

class QJsonObject;
class VEXOAutoLoginService;

// Asks the server for the signed-in user's coin balance (the auto-login
// request) and keeps it on the current user: after a purchase, whose local
// deduction is only an estimate, and after a failed comic load. Failures
// and answers without a user record change nothing. Main thread; the
// request dies with the object.
class VEXOCoinRefresh : public QObject, public VEXOHttpBaseWebServiceDelegate {
    Q_OBJECT
public:
    explicit VEXOCoinRefresh(QObject* parent = nullptr);
    ~VEXOCoinRefresh() override;

    // Sends the request (a running one is replaced).
    void refresh();
    bool isRunning() const;

    // The coins of an auto-login reply: "code" 1 and a "user" object under
    // "data"."returnData"; none otherwise.
    static std::optional<int> coinsOfReply(const QJsonObject& reply);

    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

signals:
    // The user's coins were set from the server's answer and saved.
    void coinsRefreshed(int coins);

private:
    std::unique_ptr<VEXOAutoLoginService> m_service;
};
