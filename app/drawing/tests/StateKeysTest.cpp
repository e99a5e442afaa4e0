/*
 * Runs a table of state keys through parseStateKey and compares the success, position and name it
 * gives with the expected ones, then checks that stateKeyPrefix builds the matching front part of
 * a key.
 */
#include "app/drawing/state/StateKeys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(StateKeysTest, KeysSplitIntoPositionAndName)
{
    struct Case {
        const char* key;
        // Empty for a key that must be refused, such as one whose number is missing, signed, led
        // by a space or too large for 64 bits.
        std::optional<std::uint64_t> position;
        const char* name;
    } cases[] = {
        {"state_3_color.tiff.zimg", 3, "color.tiff.zimg"},
        {"state_12_", 12, ""},
        {"state_7_color.tiff_extra", 7, "color.tiff"},
        {"state_12", std::nullopt, ""},
        {"image_x_y", std::nullopt, ""},
        {"state__color.tiff", std::nullopt, ""},
        {"state_-1_color.tiff", std::nullopt, ""},
        {"state_ 4_color.tiff", std::nullopt, ""},
        {"state_99999999999999999999999_color.tiff", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        std::uint64_t position = 0;
        std::string name;
        const bool parsed = parseStateKey(c.key, position, name);
        EXPECT_EQ(parsed, c.position.has_value()) << c.key;
        if (parsed && c.position) {
            EXPECT_EQ(position, *c.position) << c.key;
            EXPECT_EQ(name, c.name) << c.key;
        }
    }
    EXPECT_EQ(stateKeyPrefix(12), "state_12_");
}

} // namespace
