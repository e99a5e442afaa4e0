// Saved-state keys come from a page's component names, which a shared or synced page supplies.
#include "app/drawing/state/StateKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string key(reinterpret_cast<const char*>(data), size);
    std::uint64_t position = 0;
    std::string name;
    if (!parseStateKey(key, position, name))
        return 0;
    // A name never carries a separator, and the key it came from starts with its own position's prefix
    // once the first part is put back.
    if (name.find('_') != std::string::npos)
        std::abort();
    const std::string rebuilt = stateKeyPrefix(position) + name;
    const std::size_t first = key.find('_');
    std::string normalised = "state" + key.substr(first);
    if (normalised.compare(0, rebuilt.size(), rebuilt) != 0) {
        // Leading zeros are the only other spelling of a position.
        std::uint64_t again = 0;
        std::string name2;
        if (!parseStateKey(rebuilt, again, name2) || again != position || name2 != name)
            std::abort();
    }
    return 0;
}
