#pragma once

#include <cstdint>
#include <string>

// "1 Drawing", "1,234 Drawings": the count in the locale's decimal style with grouping, in the browser's one-page
// or several-pages format, filled by the checked formatter.
std::string OGQGroupedPageCountText(std::uint64_t count);
