/*
 * Sets up a VEXOGetTucaoService the same way for every comment fetch. request() only forms that
 * request. requestOnce sends it, blocking, and builds the list from the reply. fetchTucaoList
 * repeats requestOnce until a send yields a list, passing each send through the caller's gate.
 */
#include "service/VEXOTucaoFetch.h"

#include "service/VEXOGetTucaoService.h"

namespace VEXOTucaoFetch {

namespace {

void setUp(VEXOGetTucaoService& service, const VEXOHttpBaseWebService::CommonItems& items, const QString& pageId,
    int pageSize)
{
    service.setCommonItems(items);
    service.setPageId(pageId);
    service.setLastId(QString::fromLatin1(kLastId));
    service.setPageSize(pageSize);
    // The fixed last id together with the next flag asks for the page's comments from the start.
    service.setIsNext(true);
}

} // namespace

std::optional<platform::HttpRequest> request(const VEXOHttpBaseWebService::CommonItems& items, const QString& pageId,
    int pageSize)
{
    VEXOGetTucaoService service;
    setUp(service, items, pageId, pageSize);
    return service.getRequest();
}

std::optional<QList<VEXOTucao>> requestOnce(const VEXOHttpBaseWebService::CommonItems& items, const QString& pageId,
    int pageSize)
{
    VEXOGetTucaoService service;
    setUp(service, items, pageId, pageSize);
    service.synchronousRequest();
    // A transfer error and a reply that is not an object both give none, and the loop treats none
    // as a failed send to be tried again.
    if (!service.error().isEmpty() || !service.jsonTucao().isObject())
        return std::nullopt;
    return VEXOTucao::listFromTucaoReply(service.jsonTucao());
}

Result fetchTucaoList(const VEXOHttpBaseWebService::CommonItems& items, const QString& pageId, int pageSize,
    const SendGate& gate)
{
    std::optional<QList<VEXOTucao>> list;
    // The loop stops at the first list, even an empty one. If the first send fails and the second
    // succeeds, no third send is made.
    for (int send = 0; send < kSends && !list; ++send) {
        const auto once = [&] { list = requestOnce(items, pageId, pageSize); };
        if (gate) {
            // A refusing gate ends the fetch at once, even after earlier failed sends, with
            // Stopped and no list.
            if (!gate(once))
                return { Outcome::Stopped, {} };
        } else {
            once();
        }
    }
    // Reached only after all kSends sends gave none.
    if (!list)
        return { Outcome::Failed, {} };
    return { Outcome::Fetched, *list };
}

} // namespace VEXOTucaoFetch
