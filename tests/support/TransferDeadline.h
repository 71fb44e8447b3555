#pragma once

#include "platform/HttpClient.h"

namespace testsupport {

// A shorter whole-request deadline while it lives, so that a dripping answer
// ends within seconds instead of a minute; the default is back when it
// goes. Keep it to the dripping answer: every other answer, bad or good,
// comes under the default, so that a slow build's (a sanitizer's, a loaded
// machine's) good answer is not cut short with it, nor a reload after the
// site answers again.
class DeadlineOverride {
public:
    explicit DeadlineOverride(int ms) { platform::HttpClient::setTransferDeadline(ms); }
    ~DeadlineOverride() { platform::HttpClient::setTransferDeadline(0); }
    DeadlineOverride(const DeadlineOverride&) = delete;
    DeadlineOverride& operator=(const DeadlineOverride&) = delete;
};

} // namespace testsupport
