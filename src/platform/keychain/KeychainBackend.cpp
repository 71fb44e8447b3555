// The keychain library: QtKeychain (the Secret Service) behind the one call
// the secret store makes. Loaded by the secret store at its first use.

#include "platform/KeychainCall.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// Builds the unstarted job for the operation, and only a write carries the secret; a value outside
// the three cases gives null, so the answer stays as it was reset.
QKeychain::Job* makeJob(platform::KeychainOperation operation, const QString& service, const QString& secret)
{
    switch (operation) {
    case platform::KeychainOperation::Read:
        return new QKeychain::ReadPasswordJob(service);
    case platform::KeychainOperation::Write: {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setTextData(secret);
        return job;
    }
    case platform::KeychainOperation::Remove:
        return new QKeychain::DeletePasswordJob(service);
    }
    return nullptr;
}

} // namespace

// Runs one keychain job to its end or to the time-out, blocking the caller in a nested event loop
// that skips user input. Only the finished handler fills the answer, so after a time-out it stays
// as reset.
extern "C" Q_DECL_EXPORT void inkfox_run_keychain_operation(platform::KeychainOperation operation,
    const QString& service, const QString& key, const QString& secret, int timeoutMs, platform::KeychainAnswer* answer)
{
    using Status = platform::KeychainAnswer::Status;
    *answer = {};
    QKeychain::Job* job = makeJob(operation, service, secret);
    if (!job)
        return;
    bool finished = false;
    QEventLoop loop;
    // The job deletes itself when it finishes, also after a time-out.
    job->setAutoDelete(true);
    job->setKey(key);
    // The loop is the connection's context. A job that finishes after a time-out, once this call
    // has returned and the loop is gone, writes nothing into the answer.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [answer, &finished, &loop](QKeychain::Job* done) {
        finished = true;
        if (done->error() == QKeychain::NoError) {
            answer->status = Status::Done;
            if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                answer->secret = reader->textData();
        } else if (done->error() == QKeychain::EntryNotFound) {
            answer->status = Status::NotFound;
        } else {
            answer->status = Status::Refused;
            answer->error = int(done->error());
        }
        loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    job->start();
    // A job that finished during start() has already set the answer. Entering the loop then would
    // only wait for the time-out, since quit() before exec() does nothing.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}
