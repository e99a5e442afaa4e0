/*
 * Decides whether a sign-in redirect belongs to the current attempt, and makes the random values
 * that identify one. The address and state checks are separate, so a caller can tell another path
 * from a wrong state.
 */
#include "ui/auth/VoruzaAuthRedirect.h"

#include "model/auth/ims/VoruzaAuthURLAdditions.h"
#include "model/network/base/Base64Encoding.h"
#include "platform/foundation/text/Data.h"
#include "platform/security/Random.h"

#include <algorithm>
#include <cctype>

namespace voruza::auth {

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Differences are collected without an early exit: for "ab" and "ac" the last XOR is 0x62 ^
    // 0x63 = 1, so diff ends non-zero. Two empty texts count as equal, so callers must rule out an
    // empty state themselves.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

bool sameRedirectAddress(const ns::URL& request, const ns::URL& redirect)
{
    // The query is left out because it carries the values that change per attempt. Paths are
    // compared with regard to case.
    return lower(request.scheme()) == lower(redirect.scheme()) && lower(request.host()) == lower(redirect.host()) &&
           request.port() == redirect.port() && request.path() == redirect.path();
}

RedirectVerdict checkRedirectTarget(std::string_view target, std::string_view path, std::string_view state)
{
    const auto question = target.find('?');
    // The raw path is tested before parsing because the target is joined directly to the host:
    // "@other/complete" would otherwise shift the host. Without a question mark the whole target
    // is compared.
    if (target.substr(0, question) != path)
        return RedirectVerdict::OtherPath;
    const auto url = ns::URL::URLWithString("http://127.0.0.1" + std::string(target));
    if (!url || url->path() != path)
        return RedirectVerdict::OtherPath;
    const auto fields = queries(*url);
    const bool given = fields && fields->objectForKey("state").isString();
    // An empty expected state accepts nothing, and the test of given comes before fields is
    // dereferenced.
    if (state.empty() || !given || !constantTimeEquals(fields->objectForKey("state").stringOr(), state))
        return RedirectVerdict::WrongState;
    return RedirectVerdict::Accepted;
}

std::string freshAttemptValue()
{
    // 32 bytes are 256 bits; at six bits a character that takes 43 characters, the shortest length
    // PKCE allows for a verifier.
    const auto bytes = sec::randomBytes(32);
    return ModifiedBase64FilenameEncoding::encode(ns::Data(bytes.data(), bytes.size()));
}

} // namespace voruza::auth
