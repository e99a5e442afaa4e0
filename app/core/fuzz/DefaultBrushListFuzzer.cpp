#include "app/core/DefaultBrushList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any text: no crash, and no entry names a file outside the brushes folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ns::ErrorPtr error;
    auto entries = parseDefaultBrushList({reinterpret_cast<const char*>(data), size}, &error);
    for (const auto& entry : entries) {
        if (entry.file.empty() || entry.file.find('/') != std::string::npos || entry.file[0] == '.' ||
            entry.file.find('\0') != std::string::npos)
            std::abort();
        if (entry.guid.size() > entry.file.size())
            std::abort();
    }
    if (error && !entries.empty())
        std::abort();
    return 0;
}
