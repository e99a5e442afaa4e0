#include "platform/foundation/testing/RemoveTree.h"

namespace ns::testing {

std::error_code removeTree(const std::filesystem::path& dir)
{
    std::error_code failure;
    for (int i = 0; i < 3 && std::filesystem::exists(dir); ++i) {
        failure.clear();
        std::filesystem::remove_all(dir, failure);
    }
    return std::filesystem::exists(dir) ? failure : std::error_code();
}

} // namespace ns::testing
