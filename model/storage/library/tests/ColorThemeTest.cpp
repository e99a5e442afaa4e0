/*
 * Checks how VoruzaColorTheme turns stored swatch JSON into colours, and how it maps rule and mood
 * strings to numbers. Both tests are table-driven and share no state, so they can run in any
 * order. The swatch test parses each literal first and then compares the resulting theme channel
 * by channel.
 */
#include "model/storage/library/VoruzaColorTheme.h"

#include "platform/foundation/archives/JSON.h"

#include <gtest/gtest.h>

namespace {

ns::Value json(const std::string& text)
{
    // A parse failure is recorded with its text but does not stop the test; the default ns::Value
    // keeps the empty result from being dereferenced.
    auto value = ns::JSONSerialization::JSONObjectWithData(ns::Data::fromString(text));
    EXPECT_TRUE(value) << text;
    return value ? *value : ns::Value();
}

} // namespace

TEST(ColorThemeTest, SwatchesAsLibrariesStoreThem)
{
    // An inner array holds alternatives for one swatch, and the RGB one supplies the colour;
    // without one the swatch gives none. Channels under "value" are divided by 255, so 51 becomes
    // 0.2, after the fraction is cut: 127.9 gives 127 / 255. Numbers under "values" are taken as
    // they are.
    struct Case {
        const char* label;
        const char* swatches;
        std::vector<cg::Color> expected;
    } cases[] = {
        {"RGB per swatch",
         R"([[{"mode":"RGB","value":{"r":255,"g":0,"b":0}}],[{"mode":"RGB","value":{"r":0,"g":0,"b":255}}]])",
         {{1, 0, 0, 1}, {0, 0, 1, 1}}},
        {"CMYK then RGB",
         R"([[{"mode":"CMYK","value":{"c":0,"m":1,"y":1,"k":0}},{"mode":"RGB","value":{"r":0,"g":255,"b":0}}]])",
         {{0, 1, 0, 1}}},
        {"CMYK only", R"([[{"mode":"CMYK","value":{"c":0,"m":1,"y":1,"k":0}}]])", {}},
        {"LAB and grey beside RGB",
         R"([[{"mode":"Lab","value":{"L":50,"a":0,"b":0}},{"mode":"Gray","value":{"gray":0.5}},{"mode":"RGB","value":{"r":51,"g":102,"b":153}}]])",
         {{0.2, 0.4, 0.6, 1}}},
        {"single CMYK dictionary reads black", R"([{"mode":"CMYK","value":{"c":1}}])", {{0, 0, 0, 1}}},
        {"fractions under values", R"([{"values":[0.5,0.25,1]}])", {{0.5, 0.25, 1, 1}}},
        {"two numbers are no colour", R"([{"values":[0.5,0.25]}])", {}},
        {"fractions are cut", R"([{"value":{"r":127.9,"g":0,"b":0}}])", {{127 / 255.0, 0, 0, 1}}},
        {"non-dictionaries skipped",
         R"([[1,"x",{"mode":"RGB","value":{"r":255,"g":255,"b":255}}],"text",7])",
         {{1, 1, 1, 1}}},
    };
    for (const auto& c : cases) {
        auto theme = VoruzaColorTheme::initWithDCXSwatches(json(c.swatches));
        // This must be an ASSERT, because the loop below indexes colors() up to the expected size.
        ASSERT_EQ(theme->colors().size(), c.expected.size()) << c.label;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(theme->colors()[i].red, c.expected[i].red, 1e-9) << c.label;
            EXPECT_NEAR(theme->colors()[i].green, c.expected[i].green, 1e-9) << c.label;
            EXPECT_NEAR(theme->colors()[i].blue, c.expected[i].blue, 1e-9) << c.label;
            EXPECT_EQ(theme->colors()[i].alpha, 1.0) << c.label;
        }
        EXPECT_TRUE(theme->name().empty());
        EXPECT_EQ(theme->rule(), 0u);
    }
    // A dictionary at the top level is not a swatch list: the conversion yields nothing, yet the
    // initialiser still returns a theme, with no colours.
    EXPECT_FALSE(VoruzaColorTheme::swatchesToUIColorArray(json(R"({"r":1})")));
    EXPECT_TRUE(VoruzaColorTheme::initWithDCXSwatches(json(R"({"r":1})"))->colors().empty());
}

TEST(ColorThemeTest, RuleAndMoodTables)
{
    // A missing string gives 1 and an unrecognised one 0, so the two stay distinct. Matching is
    // case-sensitive: "triad" is 5, "Triad" is 0.
    const std::pair<std::optional<std::string>, unsigned long> rules[] = {
        {std::nullopt, 1}, {"analogous", 2}, {"complimentary", 3}, {"monochromatic", 4}, {"triad", 5},
        {"custom", 6},     {"shades", 7},    {"complementary", 0}, {"Triad", 0},         {"", 0},
    };
    for (const auto& [text, value] : rules)
        EXPECT_EQ(VoruzaColorTheme::themeRuleWithString(text), value) << text.value_or("nil");
    const std::pair<std::optional<std::string>, unsigned long> moods[] = {
        {std::nullopt, 1}, {"colorful", 2}, {"bright", 3}, {"muted", 4},
        {"dark", 5},       {"custom", 6},   {"Dark", 0},   {"shades", 0},
    };
    for (const auto& [text, value] : moods)
        EXPECT_EQ(VoruzaColorTheme::themeMoodWithString(text), value) << text.value_or("nil");
}
