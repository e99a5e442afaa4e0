#pragma once

#include "platform/ca/Compositor.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/View.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ui::testing {

// Straight RGBA of one pixel of a premultiplied BGRA or RGBA image.
// Only that pixel is converted: tests read pictures pixel by pixel, and a whole screen each time cost seconds.
inline std::array<int, 4> pixel(const cg::Image& image, int x, int y)
{
    const int size = cg::bytesPerPixel(image.format());
    const std::uint8_t* at = image.row(y) + std::size_t(size) * std::size_t(x);
    const cg::Image rgba = cg::Image::create(1, 1, image.format(), std::vector<std::uint8_t>(at, at + size))
                               .converted(cg::PixelFormat::RGBA8Premultiplied);
    const std::uint8_t* p = rgba.row(0);
    return {p[0], p[1], p[2], p[3]};
}

inline void writeTestPng(const cg::Image& image, const std::string& name)
{
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(image, std::string(dir) + "/" + name + ".png", cg::ImageType::PNG);
}

// The largest difference of any channel between two pictures of one size.
inline int maxDifference(const cg::Image& a, const cg::Image& b)
{
    const cg::Image x = a.converted(cg::PixelFormat::RGBA8Premultiplied);
    const cg::Image y = b.converted(cg::PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(x.width(), y.width());
    EXPECT_EQ(x.height(), y.height());
    int worst = 0;
    for (int row = 0; row < std::min(x.height(), y.height()); ++row)
        for (int i = 0; i < 4 * std::min(x.width(), y.width()); ++i)
            worst = std::max(worst, std::abs(int(x.row(row)[i]) - int(y.row(row)[i])));
    return worst;
}

// A picture of a view's tree at a scale, as the window shows it.
inline cg::Image render(View& view, double scale = 1)
{
    return ca::Compositor::renderImage(*view.layer(), scale);
}

} // namespace ui::testing
