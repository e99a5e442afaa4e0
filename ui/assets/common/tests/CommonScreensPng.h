#pragma once

#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/testing/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace commonscreens {

// Writes the view's picture at 1x and 2x ("name.png", "name@2x.png") into $PELLOC_TEST_PNG_DIR, or a temporary
// folder without one, and reads each back with libpng: the size it should have, and more than one colour.
inline void writeAndReadBack(ui::View& view, const std::string& name)
{
    const char* env = std::getenv("PELLOC_TEST_PNG_DIR");
    const std::filesystem::path dir =
        env && *env ? std::filesystem::path(env) : std::filesystem::path(::testing::TempDir()) / "common-screens";
    std::filesystem::create_directories(dir);
    for (const int scale : {1, 2}) {
        const cg::Image image = ui::testing::render(view, scale);
        const auto path = dir / (name + (scale == 2 ? "@2x" : "") + ".png");
        cg::writeImageFile(image, path.string(), cg::ImageType::PNG);
        const auto read = cg::testing::PngPixels::read(path.string());
        SCOPED_TRACE(path.string());
        ASSERT_EQ(read.width, int(view.bounds().width() * scale));
        ASSERT_EQ(read.height, int(view.bounds().height() * scale));
        std::set<std::array<int, 4>> colours;
        for (int y = 0; y < read.height && colours.size() < 2; y += 3)
            for (int x = 0; x < read.width && colours.size() < 2; x += 3)
                colours.insert(read.at(x, y));
        EXPECT_GE(colours.size(), 2u) << "not blank";
    }
}

} // namespace commonscreens
