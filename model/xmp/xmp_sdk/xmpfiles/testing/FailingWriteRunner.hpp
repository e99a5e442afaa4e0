#pragma once

// Runs a body in a forked child whose files may not grow past a size (RLIMIT_FSIZE, with SIGXFSZ ignored),
// so its writes fail with EFBIG part-way, as on a full disk; or whose memory may not grow past a bound, so a
// reader that allocates what a damaged file declares fails there. The child reports back a text.

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

namespace xmpfiles::testing {

struct ChildReport {
    bool exitedNormally = false;
    std::string text;
};

// The body's answer, or exitedNormally false when the child crashed or was killed.
ChildReport RunWithFileSizeLimit(off_t maxFileBytes, const std::function<std::string()>& body);
ChildReport RunWithMemoryGrowthLimit(std::uint64_t growthBytes, const std::function<std::string()>& body);

} // namespace xmpfiles::testing
