/*
 * Writes and reads the keys under which raster states are stored, so that a name without
 * underscores appended to stateKeyPrefix comes back from parseStateKey with the same position.
 */
#include "app/drawing/state/StateKeys.h"

#include <charconv>
#include <cstdio>

std::string stateKeyPrefix(std::uint64_t position)
{
    char key[48];
    std::snprintf(key, sizeof key, "state_%lu_", static_cast<unsigned long>(position));
    return key;
}

bool parseStateKey(const std::string& key, std::uint64_t& position, std::string& name)
{
    const std::size_t first = key.find('_');
    if (first == std::string::npos)
        return false;
    const std::size_t second = key.find('_', first + 1);
    if (second == std::string::npos)
        return false;
    const char* begin = key.data() + first + 1;
    const char* end = key.data() + second;
    std::uint64_t value = 0;
    // Digits only: no sign, no spaces, nothing that wraps around.
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (begin == end || error != std::errc() || stop != end)
        return false;
    // For state_12_wet_old the underscores stand at 5, 8 and 12, so 12 - 8 - 1 = 3 characters
    // remain: wet.
    const std::size_t third = key.find('_', second + 1);
    // The outputs are written only after the last check, so a rejected key leaves the caller's
    // variables untouched.
    position = value;
    name = key.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
    return true;
}
