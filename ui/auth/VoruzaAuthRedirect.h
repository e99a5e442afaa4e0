#pragma once

#include "platform/foundation/urls/URL.h"

#include <optional>
#include <string>
#include <string_view>

// The checks a desktop sign-in's redirect passes before its code is exchanged.
namespace voruza::auth {

// The same bytes, in time that depends only on the lengths.
bool constantTimeEquals(std::string_view a, std::string_view b);
// Scheme and host (without regard to case), port and path equal.
bool sameRedirectAddress(const ns::URL& request, const ns::URL& redirect);

enum class RedirectVerdict { OtherPath, WrongState, Accepted };
// A request target ("/complete?code=…&state=…") as the loopback listener gets it, against the attempt's path
// and state: another path, a missing or different state, or the one the attempt waits for.
RedirectVerdict checkRedirectTarget(std::string_view target, std::string_view path, std::string_view state);

// A fresh random value for a sign-in attempt: 32 random bytes in unpadded base64url (43 characters), fit for
// a state and a PKCE verifier.
std::string freshAttemptValue();

} // namespace voruza::auth
