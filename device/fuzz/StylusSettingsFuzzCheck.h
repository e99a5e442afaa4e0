#pragma once

#include "device/STYStylusManager.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/archives/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the fuzz target and the test suite's run over mutated inputs: stored application state from
// a file reaches the stylus manager's settings reader. A crash, a count outside 0…60 or settings that no
// longer write as a property list abort.
namespace device::fuzz {

inline void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "stylus settings check failed: %s\n", what);
        std::abort();
    }
}

inline void checkSettings(const ns::DictionaryPtr& settings)
{
    auto manager = std::make_shared<STYStylusManager>();
    manager->fromDictionary(settings);
    auto written = manager->toDictionary();
    for (const auto& [uuid, count] : *written->objectForKey("stylusPressCountData").dictionary()) {
        require(count.isInteger(), "counts are integers");
        require(manager->getPressCountForUUID(uuid) >= 0 && manager->getPressCountForUUID(uuid) <= 60,
                "counts in 0...60");
    }
    require(written->objectForKey("enablePalmRejectionIfSupported").isBool(), "switches are booleans");
    require(ns::PropertyListSerialization::dataWithPropertyList(ns::Value(written), ns::PropertyListFormat::Binary)
                .has_value(),
            "settings write as a property list");
}

inline void checkInput(const std::uint8_t* data, std::size_t size)
{
    auto value = ns::PropertyListSerialization::propertyListWithData(ns::Data(data, size));
    if (!value)
        return;
    if (auto state = value->dictionary()) {
        checkSettings(state);
        if (auto stylus = state->objectForKey("stylusManagerData").dictionary())
            checkSettings(stylus);
    }
}

} // namespace device::fuzz
