#pragma once

#include <cstdint>
#include <functional>

// The identity environment that the keychain stores file their items under (1 QA1, 2 QA2, 3 stage,
// 4 production; 0 while none is set). The identity client installs the provider, so the stores never
// depend on it.
class VoruzaAuthEnvironment {
public:
    static std::int64_t current();
    // nullptr removes the provider (0 from then on).
    static void setProvider(std::function<std::int64_t()> provider);
};
