#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <optional>
#include <string>

// How the account popover reads the portfolio network's answers: the profile document and the address of
// its avatar, and which avatar addresses may be fetched with the service's credentials.
namespace voruza::account {

// After a profile answer: stop (a 200 or 304 without a body: what is cached was shown), or go on with the
// profile, which is the answer's parsed body for a 200 or 304 with one (none when it is no JSON object), and
// the cached profile otherwise (no answer, or another status). The profile is a copy of its own.
struct ProfileOutcome {
    bool stop = false;
    ns::DictionaryPtr profile;
};
ProfileOutcome profileAfterAnswer(std::optional<int> status, const std::optional<ns::Data>& body,
                                  const ns::DictionaryPtr& cached);

// "user" → "images" → "115" of the profile, when it is a text that reads as an absolute address.
std::optional<ns::URL> avatarAddress(const ns::DictionaryPtr& profile);

// An avatar address gets the bearer token and API key only on the service's own https origin; another
// https host is asked without them; any other address is not asked at all.
enum class AvatarRoute { WithCredentials, WithoutCredentials, Refused };
AvatarRoute avatarRoute(const ns::URL& avatar, const std::optional<ns::URL>& serviceBase);

// The avatar an answer's bytes make, decoded off the main thread under the key (the address and its tag): `done`
// gets it on the main thread, or none when they are no image the decoders read.
void avatarImage(const std::string& key, const ns::Data& bytes,
                 std::function<void(const std::optional<cg::Image>&)> done);

} // namespace voruza::account
