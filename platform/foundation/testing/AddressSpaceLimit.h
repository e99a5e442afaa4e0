#pragma once

#include <cstdint>

namespace ns::testing {

// Caps the calling process's address space at what it maps now plus the given bytes, for a forked child that
// must stay within bounds. The cap counts from the current size: under the address sanitizer the process
// already maps terabytes of shadow, which an absolute cap would count as well.
[[nodiscard]] bool limitAddressSpaceGrowth(std::uint64_t bytes);

} // namespace ns::testing
