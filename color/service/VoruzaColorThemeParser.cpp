/*
 * Turns the theme service's answers into theme models without touching the local store.
 * readExploreThemesFromDictionary walks the answer's list and has packageTheme build each model,
 * with small converters for ids, rule names, dates and hexadecimal colours. Absent fields get
 * defaults, so one incomplete theme does not stop the rest. The date formatter is made on first
 * use and then shared by later calls.
 */
#include "color/service/VoruzaColorThemeParser.h"

#include "color/model/VoruzaColor.h"
#include "platform/foundation/dates/DateFormatter.h"

#include <array>
#include <cstdlib>

namespace {

// Accepts a number or its decimal text. strtoll stops at the first character that does not fit, so
// "42" gives 42 and text without leading digits gives 0. The store steps treat an id of 0 as no
// id.
std::int64_t integerOf(const ns::Value& value)
{
    if (value.isNumber())
        return value.integerValue();
    if (const std::string* text = value.string())
        return std::strtoll(text->c_str(), nullptr, 10);
    return 0;
}

} // namespace

std::int32_t VoruzaColorThemeParser::ruleNumberForName(const std::string& name)
{
    // The position in this table is the number kept in models and store records, so reordering it
    // would change the meaning of themes already saved.
    static const std::array<const char*, 6> names = {"analogous",     "monochromatic", "triad",
                                                     "complementary", "compound",      "shades"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name == names[i])
            return std::int32_t(i);
    return 6;
}

std::optional<unsigned long> VoruzaColorThemeParser::hexValue(const std::string& text)
{
    std::string_view digits = text;
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    // Eight digits need at most 32 bits, which unsigned long can hold, so the loop cannot
    // overflow. A bare "0x" is empty by now and gives nullopt.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    unsigned long value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // For "1A" the value goes from 1 to 1 * 16 + 10 = 26.
        value = value * 16 + unsigned(d);
    }
    return value;
}

std::optional<ns::Date> VoruzaColorThemeParser::dateFromDateString(const std::string& text)
{
    static ns::DateFormatter* const formatter = [] {
        auto* made = new ns::DateFormatter();
        made->setDateFormat("yyyy-MM-dd'T'HH:mm:ssZZZZZ");
        return made;
    }();
    return formatter->dateFromString(text);
}

VoruzaColorThemeModelPtr VoruzaColorThemeParser::packageTheme(const ns::Dictionary& theme, bool isMyThemes) const
{
    auto model = VoruzaColorThemeModel::create();
    model->setThemeID(integerOf(theme.objectForKey("id")));
    model->setLabel(theme.objectForKey("name").stringOr());
    if (auto author = theme.objectForKey("author").dictionary())
        model->setAuthorName(author->objectForKey("name").stringOr());
    // Only the exact visibility "private" makes a theme private; without an "access" object it
    // counts as public.
    bool isPublic = true;
    if (auto access = theme.objectForKey("access").dictionary())
        isPublic = access->objectForKey("visibility").stringOr() != "private";
    model->setIsPublic(isPublic);
    std::int32_t rule = 6;
    std::uint64_t base = 0;
    if (auto harmony = theme.objectForKey("harmony").dictionary()) {
        rule = ruleNumberForName(harmony->objectForKey("rule").stringOr());
        base = harmony->objectForKey("baseSwatchIndex").unsignedValue();
    }
    model->setHarmonyRule(rule);
    model->setBaseColorIndex(base);
    // Stays 0 when the date does not parse or there is no "view" object; recordExploreTheme
    // replaces a 0 with the current time.
    double sortOrder = 0;
    if (isMyThemes) {
        if (auto date = dateFromDateString(theme.objectForKey("editedAt").stringOr()))
            sortOrder = date->timeIntervalSince1970();
    } else if (auto view = theme.objectForKey("view").dictionary()) {
        sortOrder = view->objectForKey("count").doubleValue();
    }
    model->setSort_order(sortOrder);
    auto colors = std::make_shared<std::vector<std::shared_ptr<VoruzaColor>>>();
    if (auto swatches = theme.objectForKey("swatches").array())
        for (const auto& swatch : *swatches) {
            auto object = swatch.dictionary();
            // A swatch without readable hexadecimal text is black.
            auto hex = object ? hexValue(object->objectForKey("hex").stringOr()) : std::nullopt;
            // Each swatch adds one colour, readable or not, so positions still agree with
            // baseSwatchIndex. The mask keeps the low 24 bits: "FF336699" becomes 0x336699.
            colors->push_back(VoruzaColor::initWithHex(hex.value_or(0) & 0xFFFFFF));
        }
    model->setColors(colors);
    return model;
}

// Appends and leaves earlier entries alone. parseExploreThemesFromDictionary relies on this: it
// notes the size beforehand to tell the new models from the old. An answer without a "themes"
// array adds nothing.
void VoruzaColorThemeParser::readExploreThemesFromDictionary(const ns::Value& answer,
                                                             std::vector<VoruzaColorThemeModelPtr>& into) const
{
    auto object = answer.dictionary();
    if (!object)
        return;
    auto themes = object->objectForKey("themes").array();
    if (!themes)
        return;
    for (const auto& theme : *themes)
        if (auto dictionary = theme.dictionary())
            into.push_back(packageTheme(*dictionary, false));
}
