#pragma once

#include "model/VEXOTucao.h"
#include "service/VEXOHttpBaseWebService.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Fetching one page's comments the way the page loader and the download
// engine both do it: the page-comment request with last id "100000000" and
// "next_page", sent again after a failed send, three sends at most, then the
// list built from the reply. Blocking: worker threads only.
namespace VEXOTucaoFetch {

inline constexpr int kSends = 3;
inline constexpr char kLastId[] = "100000000";

// What a caller wraps around each send: it runs `send` (holding whatever the
// send needs, such as a transfer slot) and answers true, or answers false
// without running it to stop the fetch (cancelled, chapter stopped).
using SendGate = std::function<bool(const std::function<void()>& send)>;

enum class Outcome {
    Fetched, // `list` holds the page's comments (perhaps none)
    Failed,  // every send failed: the page has no comment list
    Stopped, // the gate stopped the fetch
};

struct Result {
    Outcome outcome = Outcome::Failed;
    QList<VEXOTucao> list;
};

// One send: none when the transfer failed or the reply was not a JSON object
// (an error page is not an empty list); an object without "list" is a page
// without comments.
std::optional<QList<VEXOTucao>> requestOnce(const VEXOHttpBaseWebService::CommonItems& items, const QString& pageId,
    int pageSize);

// The request of one send (none when it cannot be formed): what requestOnce
// sends.
std::optional<platform::HttpRequest> request(const VEXOHttpBaseWebService::CommonItems& items, const QString& pageId,
    int pageSize);

// Up to kSends sends of requestOnce, each through `gate` (none: sent as is).
Result fetchTucaoList(const VEXOHttpBaseWebService::CommonItems& items, const QString& pageId, int pageSize,
    const SendGate& gate = {});

} // namespace VEXOTucaoFetch
