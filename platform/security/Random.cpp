/*
 * Takes bytes from OpenSSL's RAND_bytes and throws rather than return an unfilled vector.
 */
#include "platform/security/Random.h"

#include <openssl/rand.h>

#include <climits>
#include <stdexcept>

namespace sec {

std::vector<std::uint8_t> randomBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    // RAND_bytes takes its length as an int, so a larger count is refused before the cast.
    if (count > std::size_t(INT_MAX) || (count > 0 && RAND_bytes(bytes.data(), int(count)) != 1))
        throw std::runtime_error("no random bytes available");
    return bytes;
}

} // namespace sec
