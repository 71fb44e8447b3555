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
    // The fault for a request to `path`, counting it against the fault's count.
    std::optional<FaultRule> take(const QString& path);

private:
    QMap<QString, FaultRule> m_faults;
};

// Changes a finished answer as the fault asks (not Delay or Reset, which the
// server applies around the answer).
void applyFault(const FaultRule& fault, SiteReply& reply);

std::optional<Fault> faultFromName(const QString& name);

} // namespace devsite
