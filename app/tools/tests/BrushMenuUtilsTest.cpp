/*
 * Checks the preparing and tinting of brush pictures against results worked out independently of
 * BrushMenuUtils. One synthetic picture feeds both tests: the first predicts from a JPEG round
 * trip which pixels must turn transparent, and the second repeats the tinting with plain Cairo
 * calls and compares the two images. Images are brought to one pixel format before their bytes are
 * read, and small channel differences are tolerated where two routes may round differently.
 */
#include "app/tools/BrushMenuUtils.h"

#include "app/drawing/tests/ImageFixtures.h"
#include "platform/graphics/BitmapContext.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

// A brush picture: paper in near-white bands (some inside the masked range, some just outside), a dark
// stroke with soft edges, and a transparent corner.
cg::Image brushPicture()
{
    auto context = cg::BitmapContext::create(64, 32, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft);
    for (int x = 0; x < 64; ++x) {
        // The inner division is on integers, so each column gets a whole byte value: column 25
        // gives 200 + 21 = 221 and column 26 gives 200 + 22 = 222, which puts the test's paper
        // limit between them.
        const double level = (200 + x * 55 / 63) / 255.0; // 200 to 255 across
        context->setFillColor(cg::Color{level, level, level, 1});
        context->fillRect({double(x), 0, 1, 32});
    }
    context->setFillColor(cg::Color{0.15, 0.2, 0.3, 1});
    context->fillEllipse({8, 8, 48, 16});
    // Clear erases whatever the fill colour is, so the dark colour still set here does not matter.
    context->setBlendMode(cg::BlendMode::Clear);
    context->fillRect({0, 0, 6, 6});
    return context->makeImage();
}

// Returns the largest difference in any channel, alpha included. Pictures of unequal size give
// 255, which fails the small tolerances used here.
int maxDifference(const cg::Image& a, const cg::Image& b)
{
    const cg::Image x = a.converted(cg::PixelFormat::RGBA8Premultiplied);
    const cg::Image y = b.converted(cg::PixelFormat::RGBA8Premultiplied);
    if (x.width() != y.width() || x.height() != y.height())
        return 255;
    int worst = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int i = 0; i < x.width() * 4; ++i)
            worst = std::max(worst, std::abs(int(x.row(r)[i]) - int(y.row(r)[i])));
    return worst;
}

// Cairo on its own: the picture, a colour over it with the operator, then kept where the picture is.
cg::Image cairoColorized(const cg::Image& picture, const cg::Color& c, cairo_operator_t op)
{
    const cg::Image bgra = picture.converted(cg::PixelFormat::BGRA8Premultiplied);
    // Cairo does not copy these pixels, so bgra has to outlive the surface. It is declared before
    // the context, and so is destroyed after it.
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(bgra.data()), CAIRO_FORMAT_ARGB32, bgra.width(),
                                            bgra.height(), int(bgra.bytesPerRow()));
    auto context = cg::BitmapContext::create(bgra.width(), bgra.height(), cg::PixelFormat::BGRA8Premultiplied,
                                             cg::Origin::TopLeft);
    cairo_t* cr = context->cairo();
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, op);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_paint(cr);
    // Over transparent pixels the blend leaves the plain colour, so the whole canvas is tinted by
    // now. This step multiplies it by the picture's alpha, and the picture must be set as source
    // again because the colour replaced it.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(source);
    return context->makeImage();
}

TEST(BrushMenuUtilsTest, PreparingAGreyscaleBrushClearsItsNearWhitePaper)
{
    const cg::Image prepared = BrushMenuUtils::prepForColorization(brushPicture(), false);
    ASSERT_EQ(prepared.width(), 64);
    const cg::Image px = prepared.converted(cg::PixelFormat::RGBA8Premultiplied);
    const cg::Image jpeg = cg::decodeImage(cg::encodeImage(brushPicture(), cg::ImageType::JPEG, {1.0}))
                               .converted(cg::PixelFormat::RGBA8Premultiplied);
    int cleared = 0, kept = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t* j = jpeg.row(y) + 4 * x;
            // All three channels must reach 222: 222, 222, 222 is paper, while 222, 221, 222 is
            // kept.
            const bool paper = j[0] >= 222 && j[1] >= 222 && j[2] >= 222;
            const std::uint8_t alpha = px.row(y)[4 * x + 3];
            EXPECT_EQ(alpha, paper ? 0 : 255) << x << ", " << y;
            (paper ? cleared : kept)++;
        }
    // Both outcomes must be common, or a mask that clears everything or nothing could agree with a
    // lopsided picture.
    EXPECT_GT(cleared, 300);
    EXPECT_GT(kept, 300);
    // The corner the picture had cleared comes back black through the JPEG: it is no paper.
    EXPECT_EQ(px.row(1)[4 * 1 + 3], 255);
    // An RGB brush keeps its own pixels.
    EXPECT_LE(maxDifference(BrushMenuUtils::prepForColorization(brushPicture(), true), brushPicture()), 1);
}

TEST(BrushMenuUtilsTest, ColourisingMatchesCairosOverlayScreenAndDestinationIn)
{
    const cg::Image picture = BrushMenuUtils::prepForColorization(brushPicture(), false);
    const cg::Color colour{0.85, 0.25, 0.2, 1};
    // The first entry spells out std::tuple so that the list's type can be deduced; the second is
    // converted to it.
    for (const auto& [rgb, op, name] :
         {std::tuple{true, CAIRO_OPERATOR_OVERLAY, "overlay"}, {false, CAIRO_OPERATOR_SCREEN, "screen"}}) {
        SCOPED_TRACE(name);
        const cg::Image ours = BrushMenuUtils::colorizeBrushImage(picture, colour, rgb);
        const cg::Image theirs = cairoColorized(picture, colour, op);
        image_testing::writePng(ours, std::string("brush_colorized_") + name);
        EXPECT_LE(maxDifference(ours, theirs), 2);
        // Only the picture's opaque part keeps colour.
        const cg::Image rgba = ours.converted(cg::PixelFormat::RGBA8Premultiplied);
        // Column 62 was painted at 200 + 54 = 254 and lies right of the stroke, which ends at x =
        // 56. Column 32 is the stroke's middle.
        EXPECT_EQ(rgba.row(16)[4 * 62 + 3], 0) << "cleared paper stays clear";
        EXPECT_EQ(rgba.row(16)[4 * 32 + 3], 255);
    }
}

} // namespace
