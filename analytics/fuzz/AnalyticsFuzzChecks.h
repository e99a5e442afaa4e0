#pragma once

#include "analytics/RVQAcquisition.h"
#include "analytics/RVQCohortia.h"
#include "analytics/RVQMobileConfig.h"
#include "analytics/RVQMobileCore.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/files/UserDefaults.h"

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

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

// An acquisition answer: complete referrer data of the known fields only, or a reason why not.
inline void checkAcquisitionAnswer(std::string_view body)
{
    std::vector<std::string> messages;
    ns::DictionaryPtr data = RVQReferrerDataFromAnswer(body, "voruza.test", messages);
    if (data) {
        if (!messages.empty() || !data->objectForKey("utm_campaign").isString() ||
            !data->objectForKey("utm_source").isString() || data->count() > 6)
            std::abort();
    } else if (messages.empty()) {
        std::abort();
    }
    // Whatever decodes encodes back to text that decodes to the same bytes.
    if (auto decoded = RVQDecodeBase64(body)) {
        auto again = RVQDecodeBase64(decoded->base64EncodedString());
        if (!again || again->view() != decoded->view())
            std::abort();
    }
}

// An audience answer: a profile whenever it parses, and partner URLs fetched only over https or to loopback.
inline void checkAudienceAnswer(std::string_view body)
{
    std::string failure;
    auto answer = RVQCohortiaParseAnswer(body, &failure);
    if (!answer)
        return;
    if (!answer->profile)
        std::abort();
    for (const std::string& dest : answer->dests) {
        if (!RVQCohortiaMayFetchPartner(dest))
            continue;
        auto url = ns::URL::URLWithString(dest);
        if (!url || (url->scheme() != "https" && !(url->scheme() == "http" && RVQIsLoopbackHost(url->host()))))
            std::abort();
    }
}

} // namespace analyticsfuzz
