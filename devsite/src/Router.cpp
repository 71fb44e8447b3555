/*
 * Registers routes and resolves a path to one. Plain handlers are wrapped into the asynchronous
 * form, so every stored route has one handler type. Exact paths live in a hash, and prefixes live
 * in a list kept sorted longest first, so find can take the first prefix that matches.
 */
#include "Router.h"

namespace devsite {

void Router::add(const QString& path, int methods, Envelope env, Handler handler)
{
    addAsync(path, methods, env, [handler = std::move(handler)](const SiteRequest& r, ReplyFn done) {
        done(handler(r));
    });
}

void Router::addAsync(const QString& path, int methods, Envelope env, AsyncHandler handler)
{
    // A second registration of the same path replaces the earlier route.
    m_exact.insert(path, Route{methods, env, std::move(handler)});
}

void Router::addPrefix(const QString& prefix, int methods, Envelope env, AsyncHandler handler)
{
    m_prefixes.append({prefix, Route{methods, env, std::move(handler)}});
    std::sort(m_prefixes.begin(), m_prefixes.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

const Route* Router::find(const QString& path) const
{
    const auto it = m_exact.constFind(path);
    if (it != m_exact.constEnd())
        return &it.value();
    for (const auto& p : m_prefixes) {
        if (path.startsWith(p.first))
            return &p.second;
    }
    return nullptr;
}

} // namespace devsite
