#pragma once

#include "color/model/VoruzaColor.h"
#include "color/service/VoruzaColorDesignLibrary.h"

#include "platform/foundation/archives/JSON.h"

#include <cstdlib>
#include <string_view>

// Shared by the fuzz target and the suite's run over mutated seeds: colour and theme values come from design
// libraries that other devices and programs wrote. Nothing may crash; a swatch holds exactly one colour, a
// theme no more colours than it has entries, every colour within 24 bits, and a theme written back reads as
// the same colours.
namespace colorlibraryfuzz {

inline void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

inline void checkValue(std::string_view bytes)
{
    auto json = ns::JSONSerialization::JSONObjectWithDataLimitingDepth(bytes, 64, nullptr);
    if (!json) {
        return;
    }
    auto swatch = VoruzaColorDesignLibrary::packageSwatch(*json);
    require(swatch->colors->size() == 1);
    require((*swatch->colors)[0]->hex() <= 0xFFFFFF);

    auto theme = VoruzaColorDesignLibrary::packageTheme(*json);
    std::size_t entries = 0;
    if (auto object = json->dictionary()) {
        if (auto list = object->objectForKey("swatches").array()) {
            entries = list->count();
        }
    }
    require(theme->colors()->size() <= entries);
    for (const auto& color : *theme->colors()) {
        require(color->hex() <= 0xFFFFFF);
    }
    auto again = VoruzaColorDesignLibrary::packageTheme(
        ns::Value(VoruzaColorDesignLibrary::convertVoruzaColorThemeToDLFormat(*theme)));
    require(again->colors()->size() == theme->colors()->size());
    for (std::size_t i = 0; i < theme->colors()->size(); ++i) {
        require((*again->colors())[i]->hex() == (*theme->colors())[i]->hex());
    }
}

} // namespace colorlibraryfuzz
