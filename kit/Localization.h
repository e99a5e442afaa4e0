#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ns {
class Bundle;
}

namespace twk {

// Resolves a keyed localisable string ("$$$/Area/Name=Default text") through the bundle's strings
// (the main bundle when none is given), so translations and downloaded language packs apply; any other
// text comes back unchanged. Safe on any thread.
std::string LocalizeZString(std::string_view text, const std::shared_ptr<ns::Bundle>& bundle = nullptr);
// The same for a text that may be nil (nil stays nil).
std::optional<std::string> LocalizeOptionalZString(const std::optional<std::string>& text,
                                                   const std::shared_ptr<ns::Bundle>& bundle = nullptr);

} // namespace twk
