#pragma once

#include "platform/foundation/text/Data.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The texts of the clipboard's requests that come from outside (links from the pen, names from the server,
// names the user typed) and the one answer body it reads.
namespace clipboard {

// One path segment: every byte but letters, digits and "-._~" escaped, so "/", "?", "#" and ".." stay inside
// it. None for an empty text, "." or "..", or a text with control characters.
std::optional<std::string> pathSegment(std::string_view text);

// `serial;name="name"` (with the given suffix) with '"' and '\' escaped in the name; none when either holds
// a control character (CR or LF would start another header).
std::optional<std::string> deviceIdentity(std::string_view serial, std::string_view name, std::string_view suffix = {});

// The favourites listing: the "name" of each object under "children", in order (entries without a text name
// are skipped). None when the body is not a JSON object; an object without "children" lists nothing.
std::optional<std::vector<std::string>> favouriteNames(const ns::Data& body);

} // namespace clipboard
