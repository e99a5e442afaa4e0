#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ns {

// The preferred MIME type of a file name extension (without the dot, in any case), from a compiled table in
// place of the platform's type identifiers; none for an extension it does not know.
std::optional<std::string> mimeTypeForExtension(std::string_view extension);

} // namespace ns
