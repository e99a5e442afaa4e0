/*
 * Checks that the tool bar's pictures exist in the build's output at both scales with something
 * drawn in them, and that looking one up by file name gives null when there is none. The first
 * test reads the PNG files straight from disk, while the second goes through toolImage and the
 * main bundle.
 */
#include "app/tools/ToolImages.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/testing/PngPixels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Every picture the tool bar shows, as the build renders it at 1x and 2x, read back by libpng: the 2x one
// twice the size, neither empty.
TEST(ToolImagesTest, EveryIconOfTheBarIsRenderedAtBothScalesAndIsNotBlank)
{
    // Names are paths below the built resources, without scale or extension; the last one lies in
    // a nested bundle.
    const char* names[] = {
        "tools_pencil",          "tools_pen",           "tools_eraser",
        "tools_copic_chisel",    "tools_copic_brush",   "tools_watercolor",
        "tools_color_outline",   "tools_share",         "tools_image",
        "tools_fullscreen",      "tools_showtools",     "pelloc_stroke_size",
        "pelloc_stroke_opacity", "pelloc_down_arrow",   "history_scrub",
        "pelloc_rejection_off",  "pelloc_rejection_on", "VoruzaCirraneKitDeviceResources.bundle/device_pen_button"};
    const std::filesystem::path built = ns::Bundle::builtResourcesPath();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto one = cg::testing::PngPixels::read((built / (std::string(name) + ".png")).string());
        const auto two = cg::testing::PngPixels::read((built / (std::string(name) + "@2x.png")).string());
        // Both widths are checked first, because 0 equals 2 * 0 and would satisfy the scale check
        // below.
        ASSERT_GT(one.width, 0);
        ASSERT_GT(two.width, 0);
        EXPECT_EQ(two.width, 2 * one.width);
        EXPECT_EQ(two.height, 2 * one.height);
        for (const auto* png : {&one, &two}) {
            int inked = 0;
            for (int y = 0; y < png->height; ++y)
                for (int x = 0; x < png->width; ++x)
                    inked += png->at(x, y)[3] > 0;
            // More than a fiftieth of the pixels must have some alpha: over 50 of the 2500 in a 50
            // x 50 picture.
            EXPECT_GT(inked, png->width * png->height / 50) << "a picture, not a blank";
        }
    }
}

TEST(ToolImagesTest, AMissingImageIsNull)
{
    // Set before the lookups, since toolImage is given a bare file name.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    EXPECT_TRUE(toolImage("tools_share.png"));
    EXPECT_FALSE(toolImage("no_such_tool.png"));
    ns::Bundle::setMainBundlePath("");
}

} // namespace
