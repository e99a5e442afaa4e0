/*
 * Makes a temporary folder the application's root and undoes this when the scope ends.
 */
#include "device/pen/testing/TemporaryDefaults.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace device_testing {

TemporaryDefaults::TemporaryDefaults()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pelloc-pen-XXXXXX").string();
    // mkdtemp writes the unique name over the six X characters in place, so the string must be
    // writable, and root_ is taken afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder for the user defaults");
    root_ = pattern;
    // Dropped on both sides of the switch, so that a defaults object tied to one root is not used
    // with the other.
    ns::UserDefaults::resetStandardUserDefaults();
    ns::testing::FileRoots::use(root_);
    ns::UserDefaults::resetStandardUserDefaults();
}

TemporaryDefaults::~TemporaryDefaults()
{
    ns::UserDefaults::resetStandardUserDefaults();
    ns::testing::FileRoots::use("");
    ns::UserDefaults::resetStandardUserDefaults();
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
}

std::string TemporaryDefaults::path() const
{
    return ns::UserDefaults::standardUserDefaults()->path();
}

void TemporaryDefaults::reopen()
{
    ns::UserDefaults::resetStandardUserDefaults();
}

} // namespace device_testing
