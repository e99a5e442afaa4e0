// The tiled view drawn into the platform's bitmap context and compared pixel by pixel with the same tile drawn
// apart by cairo as a repeating pattern at the expected phase.
#include "publish/viewers/zoom/GXTiledImageView.h"

#include "platform/graphics/ImageIO.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A tile whose every pixel differs from its neighbours', so a shifted grid shows.
std::uint32_t tileColour(int x, int y, int w, int h)
{
    const std::uint32_t r = 40 + 200 * x / w, g = 40 + 200 * y / h, b = (x * 7 + y * 13) % 256;
    return 0xff000000u | (r << 16) | (g << 8) | b;
}

cg::Image tile(int w, int h)
{
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = tileColour(x, y, w, h);
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = (c >> 16) & 0xff;
            p[1] = (c >> 8) & 0xff;
            p[2] = c & 0xff;
            p[3] = 0xff;
        }
    }
    return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(px));
}

// The view's drawing at scale 1.
cg::Image draw(GXTiledImageView& view)
{
    const ui::Size s = view.bounds().size;
    ui::graphicsBeginImageContextWithOptions(s, true, 1);
    view.drawRect(view.bounds());
    cg::Image image = ui::graphicsGetImageFromCurrentImageContext();
    ui::graphicsEndImageContext();
    return image;
}

// Cairo's repeating pattern of the tile with its origin at the phase, as 0xAARRGGBB per pixel.
std::vector<std::uint32_t> reference(int W, int H, int w, int h, double px, double py)
{
    cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(t);
    auto* tp = cairo_image_surface_get_data(t);
    const int ts = cairo_image_surface_get_stride(t);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            *reinterpret_cast<std::uint32_t*>(tp + y * ts + x * 4) = tileColour(x, y, w, h);
        }
    }
    cairo_surface_mark_dirty(t);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(out);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(t);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -px, -py);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_surface_flush(out);
    std::vector<std::uint32_t> pixels(std::size_t(W) * H);
    auto* op = cairo_image_surface_get_data(out);
    const int os = cairo_image_surface_get_stride(out);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            pixels[std::size_t(y) * W + x] = *reinterpret_cast<std::uint32_t*>(op + y * os + x * 4);
        }
    }
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(out);
    cairo_surface_destroy(t);
    return pixels;
}

std::uint32_t pixelAt(const cg::Image& image, int x, int y)
{
    const std::uint8_t* p = image.row(y) + x * 4;
    if (image.format() == cg::PixelFormat::BGRA8Premultiplied) {
        return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    }
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

// The count of pixels that differ from cairo's pattern, and the first of them.
std::string compare(const cg::Image& drawn, const std::vector<std::uint32_t>& expected, int W, int H)
{
    int wrong = 0;
    std::string first;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (pixelAt(drawn, x, y) != expected[std::size_t(y) * W + x]) {
                if (!wrong++) {
                    first = " first at " + std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
    }
    return std::to_string(wrong) + first;
}

void save(const cg::Image& image, const std::string& name)
{
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR")) {
        cg::writeImageFile(image, std::string(dir) + "/" + name, cg::ImageType::PNG);
    }
}

TEST(GXTiledImageViewTest, TheContentModeAnchorsTheGridAndTheDrawingMatchesCairosPattern)
{
    ui::testing::ApplicationScope scope;
    const int W = 230, H = 170, w = 60, h = 50;
    struct Case {
        ui::ViewContentMode mode;
        double ax, ay;
        const char* name;
    };
    const Case cases[] = {
        {ui::ViewContentMode::TopRight, 1, 0, "top-right"},
        {ui::ViewContentMode::ScaleToFill, 0, 0, "scale-to-fill"},
        {ui::ViewContentMode::Center, 0.5, 0.5, "center"},
        {ui::ViewContentMode::Top, 0.5, 0, "top"},
        {ui::ViewContentMode::Bottom, 0.5, 1, "bottom"},
        {ui::ViewContentMode::Left, 0, 0.5, "left"},
        {ui::ViewContentMode::Right, 1, 0.5, "right"},
        {ui::ViewContentMode::TopLeft, 0, 0, "top-left"},
        {ui::ViewContentMode::BottomLeft, 0, 1, "bottom-left"},
        {ui::ViewContentMode::BottomRight, 1, 1, "bottom-right"},
        {ui::ViewContentMode::ScaleAspectFit, 0, 0, "aspect-fit"},
        {ui::ViewContentMode::ScaleAspectFill, 0, 0, "aspect-fill"},
        {ui::ViewContentMode::Redraw, 0, 0, "redraw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = GXTiledImageView::create({0, 0, double(W), double(H)});
        view->setImage(tile(w, h));
        view->setAnchorPoint({0.3, 0.7}); // the mode replaces it
        view->setContentMode(c.mode);
        EXPECT_EQ(view->anchorPoint(), (ui::Point{c.ax, c.ay}));
        const double px = std::ceil(c.ax * (W - w)), py = std::ceil(c.ay * (H - h));
        const cg::Image drawn = draw(*view);
        EXPECT_EQ(compare(drawn, reference(W, H, w, h, px, py), W, H), "0");
        if (c.mode == ui::ViewContentMode::TopRight || c.mode == ui::ViewContentMode::Center ||
            c.mode == ui::ViewContentMode::ScaleToFill) {
            save(drawn, std::string("tiled-") + c.name + ".png");
        }
    }
    // Top right: a tile ends on the right edge and one starts on the top edge.
    auto view = GXTiledImageView::create({0, 0, double(W), double(H)});
    view->setImage(tile(w, h));
    view->setContentMode(ui::ViewContentMode::TopRight);
    const cg::Image drawn = draw(*view);
    EXPECT_EQ(pixelAt(drawn, W - 1, 0), tileColour(w - 1, 0, w, h));
    EXPECT_EQ(pixelAt(drawn, W - w, 0), tileColour(0, 0, w, h));
}

TEST(GXTiledImageViewTest, ThePhaseIsRoundedUpAndGoesNegativeForATileWiderThanTheView)
{
    ui::testing::ApplicationScope scope;
    struct Case {
        double viewWidth;
        int tileWidth;
        double anchor;
        double phase;
    };
    const Case cases[] = {
        {768, 100, 0.5, 334}, {768, 100, 1, 668}, {101, 100, 0.5, 1}, {80, 100, 0.5, -10}, {80, 100, 1, -20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.viewWidth) + " / " + std::to_string(c.tileWidth));
        auto view = GXTiledImageView::create({0, 0, c.viewWidth, 40});
        view->setImage(tile(c.tileWidth, 40));
        view->setAnchorPoint({c.anchor, 0});
        EXPECT_EQ(view->patternPhase().x, c.phase);
        const int W = int(c.viewWidth);
        EXPECT_EQ(compare(draw(*view), reference(W, 40, c.tileWidth, 40, c.phase, 0), W, 40), "0");
    }
    // A view given neither a mode nor an anchor tiles from its top left.
    auto plain = GXTiledImageView::create({0, 0, 90, 40});
    plain->setImage(tile(60, 25));
    EXPECT_EQ(compare(draw(*plain), reference(90, 40, 60, 25, 0, 0), 90, 40), "0");
}

TEST(GXTiledImageViewTest, ANewImageOrAnchorWaitsForTheNextDrawAndNoImageDrawsNothing)
{
    ui::testing::ApplicationScope scope;
    auto view = GXTiledImageView::create({0, 0, 120, 60});
    view->setNeedsDisplay();
    view->layer()->displayIfNeeded();
    ASSERT_FALSE(view->layer()->needsDisplay());
    view->setImage(tile(30, 30));
    EXPECT_FALSE(view->layer()->needsDisplay());
    view->setAnchorPoint({0.5, 0.5});
    EXPECT_FALSE(view->layer()->needsDisplay());

    auto empty = GXTiledImageView::create({0, 0, 20, 20});
    const cg::Image drawn = draw(*empty);
    EXPECT_EQ(pixelAt(drawn, 10, 10) & 0x00ffffffu, 0u) << "nothing drawn over the opaque black start";
}

} // namespace
