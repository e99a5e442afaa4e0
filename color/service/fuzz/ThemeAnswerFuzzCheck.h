#pragma once

#include "color/model/VoruzaColor.h"
#include "color/service/VoruzaColorThemeParser.h"

#include "platform/foundation/archives/JSON.h"

#include <cstdlib>
#include <string_view>
#include <vector>

// Shared by the fuzz target and the suite's run over mutated seeds: the theme service's answers come from
// outside. Nothing may crash; every theme object gives one model with one colour per swatch, each colour
// within 24 bits, and a rule between 0 and 6.
namespace colorservicefuzz {

inline void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

inline void checkAnswer(std::string_view bytes)
{
    auto json = ns::JSONSerialization::JSONObjectWithDataLimitingDepth(bytes, 64, nullptr);
    if (!json) {
        return;
    }
    VoruzaColorThemeParser parser;
    std::vector<VoruzaColorThemeModelPtr> themes;
    parser.readExploreThemesFromDictionary(*json, themes);
    std::size_t objects = 0;
    if (auto answer = json->dictionary()) {
        if (auto list = answer->objectForKey("themes").array()) {
            for (const auto& item : *list) {
                auto object = item.dictionary();
                if (!object) {
                    continue;
                }
                const auto& model = themes.at(objects++);
                auto swatches = object->objectForKey("swatches").array();
                require(model->colors()->size() == (swatches ? swatches->count() : 0));
                for (const auto& color : *model->colors()) {
                    require(color->hex() <= 0xFFFFFF);
                }
                require(model->harmonyRule() >= 0 && model->harmonyRule() <= 6);
                // The my-themes form reads the same object.
                (void)parser.packageTheme(*object, true);
            }
        }
    }
    require(themes.size() == objects);
}

} // namespace colorservicefuzz
