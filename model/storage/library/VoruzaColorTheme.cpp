/*
 * Turns stored swatch data into a list of colours and maps stored rule and mood strings to
 * numbers. Swatches go through colorOfSwatch one by one, which accepts several layouts and drops
 * entries it cannot read. Both string lookups share lookUp and differ in their tables.
 */
#include "model/storage/library/VoruzaColorTheme.h"

#include <map>

namespace {

// The colour of one swatch entry, or none.
std::optional<cg::Color> colorOfSwatch(const ns::Value& entry)
{
    // Stays null until a usable dictionary is found. An entry is either an array of modes or a
    // single dictionary, and the single form is taken without looking at its "mode".
    ns::DictionaryPtr color;
    if (auto modes = entry.array()) {
        // Of the several modes of one colour the last RGB one is taken.
        for (const ns::Value& mode : modes->values()) {
            auto dictionary = mode.dictionary();
            if (!dictionary)
                continue;
            const std::string* name = dictionary->objectForKey("mode").string();
            if (name && *name == "RGB")
                color = dictionary;
        }
    } else {
        color = entry.dictionary();
    }
    if (!color)
        return std::nullopt;
    // Both key names are accepted, and "values" is consulted when "value" is null.
    ns::Value components = color->objectForKey("value");
    if (components.isNull())
        components = color->objectForKey("values");
    // Dictionary channels use a 0 to 255 scale: r = 255, g = 51 with no b gives 1.0, 0.2, 0.0. A
    // channel that is missing or not a number counts as 0 and does not reject the swatch.
    if (auto channels = components.dictionary()) {
        auto channel = [&](const char* key) {
            const ns::Value value = channels->objectForKey(key);
            return value.isNumber() ? double(value.integerValue()) / 255.0 : 0.0;
        };
        return cg::Color{channel("r"), channel("g"), channel("b"), 1.0};
    }
    // Array components are taken as they are, without dividing by 255. Fewer than three items or a
    // non-number among the first three rejects the swatch, and items after the third are ignored.
    if (auto list = components.array()) {
        if (list->count() < 3)
            return std::nullopt;
        for (std::size_t i = 0; i < 3; ++i)
            if (!list->values()[i].isNumber())
                return std::nullopt;
        return cg::Color{list->values()[0].doubleValue(), list->values()[1].doubleValue(),
                         list->values()[2].doubleValue(), 1.0};
    }
    return std::nullopt;
}

unsigned long lookUp(const std::map<std::string, unsigned long>& table, const std::optional<std::string>& text)
{
    if (!text)
        return 1;
    // The match is exact, case included, so "Triad" gives 0 while "triad" gives 5. Table values
    // start at 2 to stay distinct from the results 0 and 1.
    auto found = table.find(*text);
    return found == table.end() ? 0 : found->second;
}

} // namespace

std::shared_ptr<VoruzaColorTheme> VoruzaColorTheme::initWithUIColors(std::vector<cg::Color> colors)
{
    // Name, author and tags stay empty, and rule and mood stay 0.
    auto theme = std::make_shared<VoruzaColorTheme>();
    theme->colors_ = std::move(colors);
    return theme;
}

std::shared_ptr<VoruzaColorTheme> VoruzaColorTheme::initWithDCXSwatches(const ns::Value& swatches)
{
    auto theme = std::make_shared<VoruzaColorTheme>();
    // Data that is not an array ends up as an empty colour list, so here it looks the same as an
    // empty array.
    theme->colors_ = swatchesToUIColorArray(swatches).value_or(std::vector<cg::Color>{});
    return theme;
}

std::optional<std::vector<cg::Color>> VoruzaColorTheme::swatchesToUIColorArray(const ns::Value& swatches)
{
    auto entries = swatches.array();
    if (!entries)
        return std::nullopt;
    std::vector<cg::Color> colors;
    // Unreadable entries leave no gap: if the second of three swatches is dropped, the third
    // becomes index 1.
    for (const ns::Value& entry : entries->values())
        if (auto color = colorOfSwatch(entry))
            colors.push_back(*color);
    return colors;
}

unsigned long VoruzaColorTheme::themeRuleWithString(const std::optional<std::string>& rule)
{
    static const std::map<std::string, unsigned long> table = {
        {"analogous", 2}, {"complimentary", 3}, {"monochromatic", 4}, {"triad", 5}, {"custom", 6}, {"shades", 7},
    };
    return lookUp(table, rule);
}

unsigned long VoruzaColorTheme::themeMoodWithString(const std::optional<std::string>& mood)
{
    static const std::map<std::string, unsigned long> table = {
        {"colorful", 2}, {"bright", 3}, {"muted", 4}, {"dark", 5}, {"custom", 6},
    };
    return lookUp(table, mood);
}
