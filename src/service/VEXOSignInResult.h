#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What a sign-in or registration reply says: its code (1 success, below 0 a
// refusal whose message is shown, 0 when the reply was not a JSON object),
// the message, the login key and the user object.
struct VEXOSignInResult {
    int code = 0;
    QString message;
    QString key;
    std::optional<QJsonObject> data;

    // The older form: "code", "message", "key" and "user" at the top level,
    // all read whatever the code is.
    void readOlderForm(const QJsonObject& reply);
    // The newer form: "data" holds "stateCode", "message" and "returnData"
    // with "key" and "user". The key and the user are read only for
    // stateCode 1 unless `whateverCode`; otherwise they keep what they held.
    void readNewerForm(const QJsonObject& reply, bool whateverCode);

    // A usable sign-in: code 1 with a login key that is not empty.
    bool isSignedIn() const { return code == 1 && !key.isEmpty(); }
};
