#pragma once

#include "analytics/RVQMobile.h"
#include "platform/foundation/objects/Value.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RVQMobileCore;

// What an audience answer says: the visitor's identifier when it carries one as text, the segment profile
// from its "stuff" entries and the partner URLs of its "dests".
struct RVQCohortiaAnswer {
    std::optional<std::string> uuid;
    ns::DictionaryPtr profile;
    std::vector<std::string> dests;
};

// The answer in a body; nullopt (with the parser's description) when the body is not a JSON object.
std::optional<RVQCohortiaAnswer> RVQCohortiaParseAnswer(std::string_view body, std::string* failure = nullptr);

// Whether a partner URL of an answer may be fetched: https, or plain http to a loopback host.
bool RVQCohortiaMayFetchPartner(const std::string& url);

// Signals to the audience-data service: traits sent as "c_" parameters with the visitor's identifier and
// the data-provider values; the answer's identifier and profile are kept in memory and in the user
// defaults ("KWZUserId", "KWZUserProfile"), under one lock.
class RVQCohortia {
public:
    explicit RVQCohortia(RVQMobileCore& core) : core_(core) {}

    // RVQCohortiaSubmitSignal: built on the caller's thread, sent on a concurrent queue; the callback runs
    // on the main queue (at once on the caller's thread when no request can be made).
    void submitSignal(const ns::DictionaryPtr& traits, RVQAudienceCallback callback);
    // The URL of a signal (RVQCohortiaBuildSchemaRequest's text), or nullopt when none can be made.
    std::optional<std::string> signalURL(const ns::DictionaryPtr& traits);

    ns::DictionaryPtr visitorProfile();
    void setDpidAndDpuuid(const std::string& dpid, const std::string& dpuuid);
    std::optional<std::string> dpid();
    std::optional<std::string> dpuuid();

private:
    // Main queue: keeps the identifier and the profile of an answer and calls back.
    void handleAnswer(const RVQCohortiaAnswer& answer, const RVQAudienceCallback& callback);
    void setUuid(const std::optional<std::string>& uuid);
    void setVisitorProfile(const ns::DictionaryPtr& profile);
    std::string dataProviderText();

    RVQMobileCore& core_;
    std::mutex mutex_; // guards everything below
    std::once_flag prefixOnce_;
    std::string prefix_;
    bool uuidRead_ = false;
    std::optional<std::string> uuid_;
    ns::DictionaryPtr profile_;
    std::optional<std::string> dpid_, dpuuid_;
};

inline constexpr const char kRVQCohortiaUserIdKey[] = "KWZUserId";
inline constexpr const char kRVQCohortiaUserProfileKey[] = "KWZUserProfile";
