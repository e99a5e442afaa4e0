#pragma once

#include <filesystem>
#include <system_error>

namespace ns::testing {

// Removes a folder and everything under it. A worker of the code under test, such as a store's housekeeping,
// may still be deleting files in it: an entry gone between listing and removal is not a failure, so the
// removal goes again until the folder is gone. Returns the last failure; empty once the folder is gone.
std::error_code removeTree(const std::filesystem::path& dir);

} // namespace ns::testing
