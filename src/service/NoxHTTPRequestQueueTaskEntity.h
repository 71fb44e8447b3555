#pragma once

#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"
#include "service/NoxHTTPRequestQueueDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// Callback functions of the request queue. They are shared objects so that
// the same function can be recognised again for removal; make them with
// makeNoxHTTPRequestBlock().
using NoxHTTPRequestResultFunction
    = std::function<void(const platform::HttpRequest& request, const platform::HttpResult& result)>;
using NoxHTTPRequestProcessFunction
    = std::function<void(const platform::HttpRequest& request, double fraction)>;
using NoxHTTPRequestResultBlock = std::shared_ptr<const NoxHTTPRequestResultFunction>;
using NoxHTTPRequestProcessBlock = std::shared_ptr<const NoxHTTPRequestProcessFunction>;

inline NoxHTTPRequestResultBlock makeNoxHTTPRequestBlock(NoxHTTPRequestResultFunction f)
{
    return std::make_shared<const NoxHTTPRequestResultFunction>(std::move(f));
}
inline NoxHTTPRequestProcessBlock makeNoxHTTPRequestProcessBlock(NoxHTTPRequestProcessFunction f)
{
    return std::make_shared<const NoxHTTPRequestProcessFunction>(std::move(f));
}

// A listener held without ownership; reads as none once a QObject listener
// has been destroyed.
class NoxHTTPRequestQueueDelegateEntity {
public:
    explicit NoxHTTPRequestQueueDelegateEntity(NoxHTTPRequestQueueDelegate* delegate)
        : m_delegate(delegate)
        , m_guard(dynamic_cast<QObject*>(delegate))
        , m_guarded(!m_guard.isNull())
    {
    }

    NoxHTTPRequestQueueDelegate* delegate() const
    {
        return m_guarded && m_guard.isNull() ? nullptr : m_delegate;
    }
    bool holds(const NoxHTTPRequestQueueDelegate* d) const { return d && delegate() == d; }

private:
    NoxHTTPRequestQueueDelegate* m_delegate;
    QPointer<QObject> m_guard;
    bool m_guarded;
};

// One queued identifier.
struct NoxHTTPRequestQueueTaskEntity {
    platform::HttpRequest request;
    QString identifier;
    QList<NoxHTTPRequestQueueDelegateEntity> requestQueueDelegateArr;
    QList<NoxHTTPRequestResultBlock> requestQueueFailureCallbackBlockArr;
    QList<NoxHTTPRequestResultBlock> requestQueueFinishedCallbackBlockArr;
    QList<NoxHTTPRequestProcessBlock> requestQueueProcessCallbackBlockArr;

    // The running transfer of `request` (0 while none). Callbacks of any
    // other transfer (an earlier run of a restarted identifier) are ignored.
    platform::HttpClient::RequestId transfer = 0;
    // Progress book-keeping of the running transfer.
    qint64 resumedFrom = 0;
    qint64 received = 0;
    qint64 sent = 0;
    qint64 downloadSize = 0;
    qint64 uploadSize = 0;
};
