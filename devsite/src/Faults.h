#pragma once

#include "SiteRequest.h"
#include "devsite/DevSite.h"

#include <QMap>
#include <QString>

#include <optional>

namespace devsite {

// Fault modes per path, for tests.
class FaultTable {
public:
    void set(const QString& path, const FaultRule& rule);
    void clear();
    // The fault for a request to `path` with `query`, counting it against
    // the fault's count: a rule set for "path?name=value" (one parameter of
    // the request) goes before one for the path, which goes before a
    // prefix's ("x/*").
    std::optional<FaultRule> take(const QString& path, const QMap<QString, QString>& query = {});

private:
    QMap<QString, FaultRule> m_faults;
};

// Changes a finished answer as the fault asks (not Delay or Reset, which the
// server applies around the answer).
void applyFault(const FaultRule& fault, SiteReply& reply);

std::optional<Fault> faultFromName(const QString& name);

} // namespace devsite
