#include "platform/foundation/testing/RemoveTree.h"

namespace ns::testing {

std::error_code removeTree(const std::filesystem::path& dir)
{
    // remove_all stops at the first entry a worker deleted under it. Such a failure is progress (the entry is
    // gone), so the removal goes again for as long as that is the only failure; any other failure is tried a
    // few times and then returned. The bound only keeps a worker that keeps creating files from spinning us.
    std::error_code failure;
    int otherFailures = 0;
    for (int i = 0; i < 10000 && otherFailures < 3 && std::filesystem::exists(dir); ++i) {
        failure.clear();
        std::filesystem::remove_all(dir, failure);
        if (failure && failure != std::errc::no_such_file_or_directory)
            ++otherFailures;
    }
    return std::filesystem::exists(dir) ? failure : std::error_code();
}

} // namespace ns::testing
