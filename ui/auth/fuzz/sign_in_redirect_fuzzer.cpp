// A request target as the sign-in's loopback listener gets it: only the attempt's path with the attempt's
// state is accepted, and the address then handed to the sign-in screen is the attempt's redirect.
#include "model/auth/ims/VoruzaAuthURLAdditions.h"
#include "ui/auth/VoruzaAuthRedirect.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const std::string kState = "Zm9vYmFyYmF6cXV4LXN0YXRlLW9mLXRoZS1hdHRlbXB0MQ";
const std::string kRedirect = "http://127.0.0.1:49152/complete";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string target(reinterpret_cast<const char*>(data), size);
    using voruza::auth::RedirectVerdict;
    const RedirectVerdict verdict = voruza::auth::checkRedirectTarget(target, "/complete", kState);
    // Without a state to wait for nothing is ever accepted.
    if (voruza::auth::checkRedirectTarget(target, "/complete", "") == RedirectVerdict::Accepted)
        __builtin_trap();
    if (verdict != RedirectVerdict::Accepted)
        return 0;
    // Accepted: the target's path is the attempt's, and its query carries exactly the attempt's state.
    const auto question = target.find('?');
    if (question == std::string::npos || target.substr(0, question) != "/complete")
        __builtin_trap();
    const auto address = ns::URL::URLWithString(kRedirect + target.substr(question));
    const auto redirect = ns::URL::URLWithString(kRedirect);
    if (!address || !redirect || !voruza::auth::sameRedirectAddress(*address, *redirect))
        __builtin_trap();
    const auto fields = voruza::auth::queries(*address);
    if (!fields || fields->objectForKey("state").stringOr() != kState)
        __builtin_trap();
    (void)fields->objectForKey("code").stringOr();
    (void)fields->objectForKey("device_token").stringOr();
    return 0;
}
