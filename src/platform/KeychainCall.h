#pragma once

#include <QString>

namespace platform {

// The system keychain is reached through a library of its own, loaded at
// the secret store's first use (after the first frame), so that a start
// never loads or relocates the keychain library and its own dependencies.
// This header is all the core and that library share.

enum class KeychainOperation { Read, Write, Remove };

struct KeychainAnswer {
    enum class Status {
        Done,
        // A read or removal of an entry the keychain does not hold.
        NotFound,
        // The keychain answered with an error (`error`, its own code).
        Refused,
        // No answer within the time.
        NoAnswer,
    };
    Status status = Status::NoAnswer;
    int error = 0;
    // What a read found.
    QString secret;
};

// Runs one keychain operation on the entry `key` of `service` to its end in a
// local event loop (user input excluded), or gives up after `timeoutMs`.
// `secret` is what a write stores.
using RunKeychainOperation = void (*)(KeychainOperation operation, const QString& service, const QString& key,
    const QString& secret, int timeoutMs, KeychainAnswer* answer);
inline constexpr char kRunKeychainOperationSymbol[] = "inkfox_run_keychain_operation";

} // namespace platform
