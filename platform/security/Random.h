#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sec {

// Bytes from the system's cryptographic generator; throws std::runtime_error when it cannot give them.
std::vector<std::uint8_t> randomBytes(std::size_t count);

} // namespace sec
