#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RVQMobileCore;

// The setting (an AppConfiguration key) naming the maker's cookie domain: the acquisition answer's entry
// must carry it.
inline constexpr const char kRVQMakerCookieDomainKey[] = "AnalyticsMakerCookieDomain";

// Asks the acquisition service, on the default-priority concurrent queue, which campaign brought the user,
// and hands a complete answer in time to the lifecycle context data and to the oldest queued hit. Held
// hits are released whatever happens.
void RVQAcquisitionProcessReferrer(RVQMobileCore& core);

// The referrer data in an acquisition answer's body: the campaign fields of the first "referrer" entry of
// `cookieDomain`, or nullptr with the debug messages that say why not (appended to `messages`).
// A complete answer has "utm_campaign" and "utm_source".
ns::DictionaryPtr RVQReferrerDataFromAnswer(std::string_view body, const std::string& cookieDomain,
                                            std::vector<std::string>& messages);

// Standard Base64 with "=" padding; tab, line feed, form feed, carriage return and blank are skipped and any
// other character outside the alphabet fails.
std::optional<ns::Data> RVQDecodeBase64(std::string_view text);
