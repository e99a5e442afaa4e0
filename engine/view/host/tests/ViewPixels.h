#pragma once

#include "engine/base/tests/TestSupport.h"
#include "platform/ca/Compositor.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/kernel/View.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace host::testing {

inline void keepPng(const std::string& path, const std::string& name)
{
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        std::filesystem::copy_file(path, std::filesystem::path(dir) / (name + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
}

// The view composited at scale 1, written as PNG and read back by libpng.
inline cg::testing::PngPixels composite(ui::View& view, const std::string& name)
{
    base::testing::TemporaryDirectory dir;
    const std::string path = dir.file("view.png");
    cg::writeImageFile(ca::Compositor::renderImage(*view.layer(), 1), path, cg::ImageType::PNG);
    keepPng(path, name);
    return cg::testing::PngPixels::read(path);
}

// A reference drawn straight with cairo, read back the same way.
template <class Draw> cg::testing::PngPixels reference(int width, int height, const std::string& name, Draw&& draw)
{
    base::testing::TemporaryDirectory dir;
    const std::string path = dir.file("reference.png");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    keepPng(path, name);
    return cg::testing::PngPixels::read(path);
}

// The largest difference of premultiplied channels between two pictures of one size (the colour of a
// transparent pixel does not count), -1 when the sizes differ.
inline int maxDifference(const cg::testing::PngPixels& a, const cg::testing::PngPixels& b)
{
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size())
        return -1;
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        const int alphaA = a.rgba[i + 3], alphaB = b.rgba[i + 3];
        worst = std::max(worst, std::abs(alphaA - alphaB));
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(a.rgba[i + c] * alphaA - b.rgba[i + c] * alphaB) / 255);
    }
    return worst;
}

inline int countWhere(const cg::testing::PngPixels& p, bool (*test)(std::array<int, 4>))
{
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            n += test(p.at(x, y));
    return n;
}

} // namespace host::testing
