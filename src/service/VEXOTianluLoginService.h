#pragma once

#include "service/VEXOHttpBaseWebService.h"
#include "service/VEXOSignInResult.h"

// Exchanges a partner account ticket for a site sign-in:
// "v3/app/ios/pad/member/tlulogin", GET, "session_id" = the ticket. The
// reply is the newer form; the key and the user are read whatever the
// stateCode (the caller signs in only on 1).
class VEXOTianluLoginService : public VEXOHttpBaseWebService {
public:
    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString& sessionId) { m_sessionId = sessionId; }

    const VEXOSignInResult& result() const { return m_result; }
    int code() const { return m_result.code; }
    QString message() const { return m_result.message; }
    QString key() const { return m_result.key; }
    const std::optional<QJsonObject>& data() const { return m_result.data; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_sessionId;
    VEXOSignInResult m_result;
};
