#pragma once

#include <optional>
#include <string>

namespace sec {

// The device's identifier for this vendor's applications (identifierForVendor): a random UUID made on
// first use and kept in the application's Library folder, so it stays the same across launches. None
// when it can be neither read nor kept.
std::optional<std::string> vendorIdentifier();

} // namespace sec
