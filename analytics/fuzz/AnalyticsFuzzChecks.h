#pragma once

#include "analytics/RVQMobileConfig.h"
#include "analytics/RVQMobileCore.h"
#include "platform/foundation/UserDefaults.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

// The readers of what the analytics client takes from outside. None may crash or throw, and what they accept
// must be usable as it stands.
namespace analyticsfuzz {

// A configuration file's text, read into the client's settings over empty stored defaults.
inline void checkConfiguration(std::string_view text)
{
    static ns::UserDefaults defaults("/nonexistent/pelloc-analytics-fuzz.plist");
    RVQMobileConfig config(RVQMobileConfig::parseConfig(text), defaults);
    unsigned status = config.privacyStatus();
    if (status < 1 || status > 3 || (status == 3 && !config.offlineTrackingEnabled()))
        std::abort();
    if (std::isnan(config.lifecycleTimeout()) || std::isnan(config.referrerTimeout()))
        std::abort();
    if (config.usingAnalytics() != (config.reportSuiteIDs() && !config.reportSuiteIDs()->empty()))
        std::abort();
    for (const char* host : {"127.0.0.1:1", "collect.example"})
        if (config.schemeForHost(host) != "https" && config.schemeForHost(host) != "http")
            std::abort();
}

// A "/id" answer: an identifier only when it is a text of 33 characters.
inline void checkVisitorAnswer(std::string_view body)
{
    auto id = RVQVisitorIdentifierFromAnswer(body);
    if (id && id->empty())
        std::abort();
}

} // namespace analyticsfuzz
