#pragma once

#include "platform/foundation/urls/URL.h"

#include <optional>
#include <string_view>

namespace ns {

// `text` resolved against `relativeToURL` by RFC 3986 (section 5.2), as URLWithString:relativeToURL:
// does; nullopt when the result is not a URL.
std::optional<URL> URLWithStringRelativeToURL(std::string_view text, const URL& relativeToURL);

} // namespace ns
