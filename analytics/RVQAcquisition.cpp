/*
 * Asks the acquisition service which campaign led to the install and feeds the answer to the
 * lifecycle context data and the hit worker. The request and its parsing run on a global
 * concurrent queue; the result then moves to the core's processing queue, where the worker decides
 * whether it still counts. The answer is unwrapped in layers: outer JSON, matching cookie entry,
 * prefix, Base64, inner JSON and last a fixed set of text fields. A failure in any layer gives
 * nullptr, and the worker is still kicked so that held hits can go.
 */
#include "analytics/RVQAcquisition.h"

#include "analytics/RVQAnalyticsWorker.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQLifecycle.h"
#include "analytics/RVQLog.h"
#include "analytics/RVQMobileConfig.h"
#include "analytics/RVQMobileCore.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/urls/URL.h"
#include "platform/net/SynchronousRequest.h"

#include <array>
#include <cctype>

namespace {

constexpr const char kDecodeFailed[] = "Analytics - Failed to decode referrer cookie";

// Gives -1 for '=' and whitespace as well, so the decoder must handle those before it calls this.
// 'a' gives 26 and '0' gives 52.
int base64Digit(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Narrower than std::isspace: a vertical tab is not skipped and therefore makes the decoding fail.
bool isSkipped(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// The pointer may be null, which callers treat as an absent field. It is not owned, so the parsed
// dictionary has to stay alive while it is used.
const std::string* text(const ns::Dictionary& entry, const char* key)
{
    return entry.objectForKey(key).string();
}

} // namespace

// Gathers six bits per digit and writes three bytes per four digits: "TWFu" is 19, 22, 5, 46 and
// gives "Man". Empty or all-blank input gives empty data, not a failure.
std::optional<ns::Data> RVQDecodeBase64(std::string_view text)
{
    std::string bytes;
    unsigned bits = 0;
    int count = 0;   // digits in the current group of four
    int padding = 0; // "=" seen; only more "=" (or skipped characters) may follow
    for (unsigned char c : text) {
        if (isSkipped(c))
            continue;
        // For "TQ==" the sum is 2 and then 3, so both signs pass and a third would fail at 4.
        // After no digit or a single one, the first "=" already fails.
        if (c == '=') {
            // Padding completes a group of two or three digits.
            if (count + padding < 2 || count + padding >= 4)
                return std::nullopt;
            ++padding;
            continue;
        }
        int digit = base64Digit(c);
        // A digit after padding is refused, so two padded texts joined together fail as a whole
        // instead of being decoded in part.
        if (digit < 0 || padding > 0)
            return std::nullopt;
        bits = (bits << 6) | unsigned(digit);
        if (++count == 4) {
            bytes.push_back(char((bits >> 16) & 0xff));
            bytes.push_back(char((bits >> 8) & 0xff));
            bytes.push_back(char(bits & 0xff));
            bits = 0;
            count = 0;
        }
    }
    // Whole groups of four only: a short last group needs its padding.
    if (count != 0 && count + padding != 4)
        return std::nullopt;
    // Two digits hold 12 bits, enough for one byte, and three hold 18, enough for two; the low 4
    // or 2 bits are dropped whatever they hold. "TQ==" is 19 and 16, so bits is 1232, and 1232 >>
    // 4 is 77, "M".
    if (count == 2) {
        bytes.push_back(char((bits >> 4) & 0xff));
    } else if (count == 3) {
        bytes.push_back(char((bits >> 10) & 0xff));
        bytes.push_back(char((bits >> 2) & 0xff));
    }
    return ns::Data::fromString(bytes);
}

// Works on its arguments alone and leaves the logging of the messages to requestReferrer. From the
// prefix check to the inner JSON, each specific message is followed by the general decode failure.
ns::DictionaryPtr RVQReferrerDataFromAnswer(std::string_view body, const std::string& cookieDomain,
                                            std::vector<std::string>& messages)
{
    ns::ErrorPtr error;
    auto parsed = ns::JSONSerialization::JSONObjectWithData(body, &error);
    ns::DictionaryPtr answer = parsed ? parsed->dictionary() : nullptr;
    if (!answer) {
        messages.push_back(ns::format("Analytics - Unable to parse acquisition service response (%@)",
                                      {error ? error->localizedDescription() : std::string("not an object")}));
        return nullptr;
    }
    ns::ArrayPtr stuff = answer->objectForKey("stuff").array();
    // An absent "stuff" or one of another type stops here, while an empty array goes on and ends
    // as a cookie that was not found.
    if (!answer->objectForKey("stuff").isArray() || !stuff) {
        messages.push_back("Analytics - Unable to parse acquisition service response (no stuff parameter in response)");
        return nullptr;
    }
    const std::string* value = nullptr;
    // Elements that are no dictionary or lack one of the three texts are passed over. The first
    // full match decides: if its value cannot be decoded later, no other entry is tried.
    for (const ns::Value& element : *stuff) {
        ns::DictionaryPtr entry = element.dictionary();
        if (!entry)
            continue;
        const std::string* domain = text(*entry, "dmn");
        const std::string* name = text(*entry, "cn");
        const std::string* cookie = text(*entry, "cv");
        if (domain && name && cookie && *name == "referrer" && *domain == cookieDomain) {
            value = cookie;
            break;
        }
    }
    if (!value) {
        messages.push_back("Analytics - Unable to find acquisition service cookie");
        return nullptr;
    }
    constexpr std::string_view prefix = "json=";
    // The size is tested first so that the loop cannot read past a short value. Only the value is
    // lowered, so "JSON=" matches as well.
    bool prefixed = value->size() >= prefix.size();
    for (std::size_t i = 0; prefixed && i < prefix.size(); ++i)
        prefixed = std::tolower((unsigned char)(*value)[i]) == prefix[i];
    if (!prefixed) {
        messages.push_back("Analytics - Invalid KWZ cookie value when attempting to process acquisition");
        messages.push_back(kDecodeFailed);
        return nullptr;
    }
    auto decoded = RVQDecodeBase64(std::string_view(*value).substr(prefix.size()));
    if (!decoded) {
        messages.push_back("Analytics - Unable to decode acquisition response data");
        messages.push_back(kDecodeFailed);
        return nullptr;
    }
    ns::ErrorPtr decodedError;
    auto object = ns::JSONSerialization::JSONObjectWithData(*decoded, &decodedError);
    if (!object) {
        messages.push_back(ns::format("Analytics - Unable to get json object from decoded acquisition data(%@)",
                                      {decodedError ? decodedError->localizedDescription() : std::string()}));
        messages.push_back(kDecodeFailed);
        return nullptr;
    }
    ns::DictionaryPtr fields = object->dictionary();
    if (!fields) {
        messages.push_back("Analytics - JSON response for decoded acquisition data is incorrect");
        messages.push_back(kDecodeFailed);
        return nullptr;
    }
    // Only these six fields are copied, and only as text, so other names the service may send
    // reach neither the hit nor the context data.
    auto data = ns::Dictionary::create();
    for (const char* field : {"trackingcode", "utm_campaign", "utm_content", "utm_medium", "utm_source", "utm_term"})
        if (const std::string* fieldText = text(*fields, field))
            data->setObject(*fieldText, field);
    // The other four fields are optional.
    if (!data->objectForKey("utm_campaign").isString() || !data->objectForKey("utm_source").isString()) {
        messages.push_back("Analytics - Acquisition referrer data was not complete, ignoring");
        return nullptr;
    }
    return data;
}

namespace {

// The lifecycle context-data keys of the referrer fields.
void updateLifecycleDictionary(RVQMobileCore& core, const ns::Dictionary& data)
{
    auto entries = ns::Dictionary::create();
    static constexpr std::array<std::pair<const char*, const char*>, 6> keys{{
        {"utm_campaign", "a.referrer.campaign.name"},
        {"utm_source", "a.referrer.campaign.source"},
        {"utm_medium", "a.referrer.campaign.medium"},
        {"utm_content", "a.referrer.campaign.content"},
        {"utm_term", "a.referrer.campaign.term"},
        {"trackingcode", "a.referrer.campaign.trackingcode"},
    }};
    // Missing fields are left out instead of being set to an empty text.
    for (const auto& [field, key] : keys)
        if (const std::string* value = data.objectForKey(field).string())
            entries->setObject(*value, key);
    core.lifecycle().updateContextData(*entries);
}

// Blocks its thread until the request ends, so it must stay off the processing queue, where hits
// are built.
ns::DictionaryPtr requestReferrer(RVQMobileCore& core)
{
    const RVQMobileConfig& config = core.config();
    const std::string server = config.acquisitionServer().value_or("");
    auto url = ns::URL::URLWithString(
        ns::format("%@://%@/%@", {RVQServiceScheme(server), server, config.acquisitionAppIdentifier().value_or("")}));
    if (!url) {
        RVQLogDebugFormat("Analytics - Unable to retrieve acquisition service response (%@)", {"bad address"});
        return nullptr;
    }
    // The timeout is the same setting after which kick stops holding hits back, so a slower answer
    // would come too late anyway.
    ns::URLRequest request(*url, ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, config.referrerTimeout());
    request.setValue(core.device().defaultUserAgent(), "User-Agent");
    ns::SynchronousResponse answer = ns::sendSynchronousRequest(request);
    // The HTTP status is not looked at; an error page is left for the JSON parsing to turn down.
    if (!answer.response) {
        RVQLogDebugFormat("Analytics - Unable to retrieve acquisition service response (%@)",
                          {answer.error ? answer.error->localizedDescription() : std::string()});
        return nullptr;
    }
    std::vector<std::string> messages;
    auto data = RVQReferrerDataFromAnswer(answer.body.view(),
                                          ns::AppConfiguration::stringForKey(kRVQMakerCookieDomainKey), messages);
    for (const std::string& message : messages)
        RVQLogDebugFormat("%@", {message});
    return data;
}

} // namespace

void RVQAcquisitionProcessReferrer(RVQMobileCore& core)
{
    // Both closures carry this pointer, which keeps the core and its worker alive however long the
    // request takes.
    std::shared_ptr<RVQMobileCore> keep = core.shared_from_this();
    ns::dispatch::async(ns::dispatch::globalQueue(), [keep] {
        ns::DictionaryPtr data = requestReferrer(*keep);
        if (!data) {
            // Null data settles the referrer without touching any hit, and the kick releases what
            // was held.
            keep->onProcessingQueue([keep] { keep->worker().kickWithReferrerData(nullptr); });
            return;
        }
        // On the processing queue, after the start task that asked: the install hit is queued by then.
        keep->onProcessingQueue([keep, data] {
            // The first test finds a referrer already settled by the timer in kick; the second
            // covers a timer that fires between the two calls, since the worker checks again under
            // its lock. In both cases the lifecycle data stays as it was.
            if (keep->worker().referrerProcessed() || !keep->worker().kickWithReferrerData(data)) {
                RVQLogDebugFormat("Analytics - Acquisition referrer timed out");
                return;
            }
            RVQLogDebugFormat("Analytics - Received Referrer Data(%@)", {ns::Value(data)});
            updateLifecycleDictionary(*keep, *data);
        });
    });
}
