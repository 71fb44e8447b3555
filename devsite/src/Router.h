/*
 * Declares the route table. A Route pairs a bitmask of allowed methods with an envelope and an
 * asynchronous handler, which answers through a callback and may do so later.
 */
#pragma once

#include "Envelope.h"
#include "SiteRequest.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace devsite {

// These are bit flags: GetOrPost is Get | Post, and dispatch tests a route's methods with a
// bitwise and.
enum Methods { Get = 1, Post = 2, GetOrPost = 3 };

using ReplyFn = std::function<void(SiteReply)>;
using Handler = std::function<SiteReply(const SiteRequest&)>;
using AsyncHandler = std::function<void(const SiteRequest&, ReplyFn)>;

struct Route {
    int methods = Get;
    Envelope envelope = Envelope::C;
    AsyncHandler handler;
};

// Paths to handlers: exact paths first, then the longest matching prefix.
class Router {
public:
    void add(const QString& path, int methods, Envelope env, Handler handler);
    void addAsync(const QString& path, int methods, Envelope env, AsyncHandler handler);
    void addPrefix(const QString& prefix, int methods, Envelope env, AsyncHandler handler);
    const Route* find(const QString& path) const;

private:
    QHash<QString, Route> m_exact;
    // Re-sorted by descending prefix length on every insert.
    QList<QPair<QString, Route>> m_prefixes;
};

} // namespace devsite
