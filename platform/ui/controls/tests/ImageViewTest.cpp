/*
 * Draws image views, buttons and layers off screen and compares the pixels with pictures made by
 * the graphics context or by cairo alone, accepting a difference of at most 1. Helper functions
 * build small source pictures whose pixels reveal a shift, a wrong scale or a swapped part, and
 * others draw the expected result from plain rectangles. The animation test compares the address
 * of the layer's contents instead, and moves the clock by hand. Each test opens its own
 * ApplicationScope before it creates a view, and no state passes from one test to the next.
 */
#include "platform/ui/controls/ImageView.h"

#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <cairo.h>
#include <gtest/gtest.h>

using namespace ui;
using ui::testing::maxDifference;
using ui::testing::pixel;

namespace {

// A picture whose every pixel differs from its neighbours, so a misplaced or resampled draw shows.
cg::Image pattern(int w, int h)
{
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red grows to the right and green downwards, both from 40. At width 20 the step is
            // 200 / 20 = 10, so red runs from 40 to 230. Blue mixes both directions.
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(40 + 200 * x / w), p[1] = std::uint8_t(40 + 200 * y / h),
            p[2] = std::uint8_t((x * 7 + y * 13) % 256);
            // Opaque, so the colours are valid as premultiplied values and transparent pixels in a
            // render are places the picture does not cover.
            p[3] = 255;
        }
    return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(rgba));
}

// The reference: the same picture drawn by cairo into a rectangle of a 60 x 50 canvas, cut at the view's
// frame when it clips.
cg::Image reference(const cg::Image& image, const Rect& rect, std::optional<Rect> clip)
{
    // The origin is at the top left, as in the views, so rectangles carry over without flipping.
    auto ctx = cg::BitmapContext::create(60, 50, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft);
    // Scaled cases depend on the filter: with another quality the blended pixels would differ from
    // the view's by more than the tolerance.
    ctx->setInterpolationQuality(cg::InterpolationQuality::Medium);
    // Without a clip the picture may run past the view's frame, and only the canvas edge cuts it.
    // The tall aspect fill, for one, reaches from -15 to 65 on a canvas 50 high.
    if (clip)
        ctx->clipToRect(*clip);
    ctx->drawImage(image, rect);
    return ctx->makeImage();
}

} // namespace

// Runs each case with and without clipping, inside a canvas larger than the view, so that what
// spills over the frame is compared as well.
TEST(ImageViewTest, ContentModesPlaceTheImageAsThePlatformDoes)
{
    ui::testing::ApplicationScope scope;
    struct Case {
        ViewContentMode mode;
        Size image;
        Rect rect; // in the 40 x 30 view
    };
    const Size wide{20, 10}, tall{10, 20};
    // In the 40 x 30 view, fit takes the smaller ratio and fill the larger, and what remains is
    // split evenly. Wide: ratios 2 and 3, so fit is 40 x 20 at y = (30 - 20) / 2 = 5 and fill is
    // 60 x 30 at x = (40 - 60) / 2 = -10. Tall: ratios 4 and 1.5, so fit is 15 x 30 at x = 12.5
    // and fill is 40 x 80 at y = -25. The other modes keep the picture's size and only move it.
    const Case cases[] = {
        {ViewContentMode::ScaleToFill, wide, {0, 0, 40, 30}},
        {ViewContentMode::ScaleAspectFit, wide, {0, 5, 40, 20}},
        {ViewContentMode::ScaleAspectFill, wide, {-10, 0, 60, 30}},
        {ViewContentMode::Center, wide, {10, 10, 20, 10}},
        {ViewContentMode::Top, wide, {10, 0, 20, 10}},
        {ViewContentMode::Bottom, wide, {10, 20, 20, 10}},
        {ViewContentMode::Left, wide, {0, 10, 20, 10}},
        {ViewContentMode::Right, wide, {20, 10, 20, 10}},
        {ViewContentMode::TopLeft, wide, {0, 0, 20, 10}},
        {ViewContentMode::TopRight, wide, {20, 0, 20, 10}},
        {ViewContentMode::BottomLeft, wide, {0, 20, 20, 10}},
        {ViewContentMode::BottomRight, wide, {20, 20, 20, 10}},
        {ViewContentMode::ScaleAspectFit, tall, {12.5, 0, 15, 30}},
        {ViewContentMode::ScaleAspectFill, tall, {0, -25, 40, 80}},
        {ViewContentMode::Center, tall, {15, 5, 10, 20}},
    };
    for (const auto& c : cases) {
        for (bool clips : {false, true}) {
            SCOPED_TRACE(std::to_string(int(c.mode)) + (c.image == wide ? " wide" : " tall") +
                         (clips ? " clipped" : ""));
            const cg::Image image = pattern(int(c.image.width), int(c.image.height));
            auto canvas = View::create({0, 0, 60, 50});
            auto view = ImageView::create(image);
            view->setFrame({10, 10, 40, 30});
            view->setContentMode(c.mode);
            view->setClipsToBounds(clips);
            canvas->addSubview(view);
            // The case is given in the view's coordinates; adding the view's origin of 10, 10
            // moves it onto the canvas.
            const Rect expected{c.rect.minX() + 10, c.rect.minY() + 10, c.rect.width(), c.rect.height()};
            const auto clip = clips ? std::optional<Rect>(Rect{10, 10, 40, 30}) : std::nullopt;
            EXPECT_LE(maxDifference(ui::testing::render(*canvas), reference(image, expected, clip)), 1);
        }
    }
    // Aspect fill spills out of a view that does not clip.
    auto canvas = View::create({0, 0, 60, 50});
    auto view = ImageView::create(pattern(20, 10));
    view->setFrame({10, 10, 40, 30});
    view->setContentMode(ViewContentMode::ScaleAspectFill);
    canvas->addSubview(view);
    // The point (2, 20) lies left of the view, which starts at x = 10, but inside the filled
    // picture, which covers x from 0 to 60. It is opaque when the picture spills over and empty
    // once the view clips.
    EXPECT_EQ(pixel(ui::testing::render(*canvas), 2, 20)[3], 255);
    view->setClipsToBounds(true);
    EXPECT_EQ(pixel(ui::testing::render(*canvas), 2, 20)[3], 0);
}

namespace {

// 9 x 9: four corner colours, the edges and the centre striped so tiling and stretching differ.
cg::Image capped()
{
    std::vector<std::uint8_t> rgba(9 * 9 * 4);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            std::uint8_t* p = &rgba[(y * 9 + x) * 4];
            // Sorts the pixel into one of three columns and three rows, each 3 pixels wide.
            const int col = x < 3 ? 0 : x < 6 ? 1 : 2, row = y < 3 ? 0 : y < 6 ? 1 : 2;
            if (col != 1 && row != 1) {
                const std::uint8_t corner[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
                // In a corner, row and col are 0 or 2, so halving gives 0 or 1. The top right
                // corner has row 0 and col 2, index 1, green; the bottom left has index 2, blue.
                const auto* c = corner[(row / 2) * 2 + col / 2];
                p[0] = c[0], p[1] = c[1], p[2] = c[2];
            } else {
                // Red and green take the values 0, 60 and 120 across a part. Repeated, they give
                // steps that start over every 3 pixels; stretched, one slow ramp.
                p[0] = std::uint8_t(60 * (x % 3)), p[1] = std::uint8_t(60 * (y % 3)), p[2] = 200;
            }
            p[3] = 255;
        }
    return cg::Image::create(9, 9, cg::PixelFormat::RGBA8Premultiplied, std::move(rgba));
}

// Cairo alone: each of the nine parts from a sub-surface, repeated or scaled into its place on a 40 x 20
// canvas.
cg::Image ninePartReference(const cg::Image& image, bool tile)
{
    // On a little-endian machine cairo's ARGB32 lies in memory as premultiplied BGRA. The surface
    // below uses these pixels without copying them, so bgra has to outlive it.
    const cg::Image bgra = image.converted(cg::PixelFormat::BGRA8Premultiplied);
    cairo_surface_t* src = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(bgra.data()),
                                                               CAIRO_FORMAT_ARGB32, 9, 9, int(bgra.bytesPerRow()));
    auto ctx = cg::BitmapContext::create(40, 20, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft);
    cairo_t* cr = ctx->cairo();
    // Edges of the parts in the source (s) and on the canvas (d). The caps stay 3 wide, and the
    // middle grows from 3 x 3 to 34 x 14.
    const double sx[4] = {0, 3, 6, 9}, sy[4] = {0, 3, 6, 9}, dx[4] = {0, 3, 37, 40}, dy[4] = {0, 3, 17, 20};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // A sub-surface makes the repeat or padding work on this part alone, so the filter
            // does not pick up colours from its neighbours.
            cairo_surface_t* part = cairo_surface_create_for_rectangle(src, sx[c], sy[r], 3, 3);
            cairo_pattern_t* p = cairo_pattern_create_for_surface(part);
            cairo_matrix_t m;
            const bool corner = c != 1 && r != 1;
            if (tile && !corner) {
                cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
                cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
                // A pattern matrix maps canvas to source, so the offset is negative: canvas point
                // dx, dy reads source point 0, 0. Tiles keep their size, and 34 pixels take eleven
                // of them and one pixel more.
                cairo_matrix_init_translate(&m, -dx[c], -dy[r]);
            } else {
                // Padding repeats the outermost pixels, so the filter does not blend the rim of a
                // part with transparency.
                cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
                cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
                // Canvas to source again, so the factor is source over target: 3 / 34 across the
                // middle and 3 / 3 = 1 for a cap.
                cairo_matrix_init_scale(&m, 3 / (dx[c + 1] - dx[c]), 3 / (dy[r + 1] - dy[r]));
                // Cairo applies this translation before the scale set above, so the part's left
                // edge lands on source 0.
                cairo_matrix_translate(&m, -dx[c], -dy[r]);
            }
            cairo_pattern_set_matrix(p, &m);
            cairo_save(cr);
            // Both repeat and padding go on without end, so each part is cut to its own place.
            cairo_rectangle(cr, dx[c], dy[r], dx[c + 1] - dx[c], dy[r + 1] - dy[r]);
            cairo_clip(cr);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_pattern_destroy(p);
            cairo_surface_destroy(part);
        }
    // Released once the parts are drawn and while bgra still holds the pixels.
    cairo_surface_destroy(src);
    return ctx->makeImage();
}

} // namespace

TEST(ImageViewTest, ResizableImagesKeepTheirCaps)
{
    ui::testing::ApplicationScope scope;
    for (bool tile : {true, false}) {
        SCOPED_TRACE(tile ? "tiled" : "stretched");
        // Caps of 3 on each side match the thirds in which capped() is painted.
        const cg::Image image = capped().resizableImageWithCapInsets(
            {3, 3, 3, 3}, tile ? cg::ImageResizingMode::Tile : cg::ImageResizingMode::Stretch);
        auto view = ImageView::create(image);
        view->setFrame({0, 0, 40, 20});
        const cg::Image shown = ui::testing::render(*view);
        ui::testing::writeTestPng(shown, tile ? "images_nine_part_tiled" : "images_nine_part_stretched");
        const cg::Image expected = ninePartReference(capped(), tile);
        EXPECT_LE(maxDifference(shown, expected), 1);
        // The corners are the picture's own pixels.
        for (auto [x, y, sx, sy] : {std::array{0, 0, 0, 0}, {39, 0, 8, 0}, {0, 19, 0, 8}, {38, 18, 7, 7}})
            EXPECT_EQ(pixel(shown, x, y), pixel(capped(), sx, sy));

        // A button background draws it the same way.
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame({0, 0, 40, 20});
        button->setBackgroundImage(image, ControlStateNormal);
        button->layoutIfNeeded();
        EXPECT_LE(maxDifference(ui::testing::render(*button), expected), 1);
        // No image was set for the highlighted state, so the lookup must hand back the very one
        // set for normal.
        EXPECT_EQ(button->backgroundImageForState(ControlStateHighlighted).data(), image.data())
            << "falls back to normal";
    }
    // A layer's contents centre stretches its middle.
    auto layer = ca::Layer::create();
    layer->setBounds({0, 0, 40, 20});
    layer->setContents(capped());
    // The centre is given in fractions of the picture: it starts at 3/9 and is 3/9 wide, the same
    // middle third the caps leave over.
    layer->setContentsCenter({3 / 9.0, 3 / 9.0, 3 / 9.0, 3 / 9.0});
    EXPECT_LE(maxDifference(ca::Compositor::renderImage(*layer), ninePartReference(capped(), false)), 1);

    // Off the pixel grid the parts still meet without a seam: an opaque picture stays opaque between its edges.
    auto root = ca::Layer::create();
    root->setBounds({0, 0, 42, 22});
    // At scale 2 the layer covers 0.6 to 81.2 across and 0.6 to 41.2 down, so the parts meet
    // inside pixels. Two neighbours that each cover such a pixel only partly could leave its alpha
    // below 255.
    layer->setFrame({0.3, 0.3, 40.3, 20.3});
    root->addSublayer(layer);
    const cg::Image off = ca::Compositor::renderImage(*root, 2).converted(cg::PixelFormat::RGBA8Premultiplied);
    int seams = 0;
    // Stays clear of the layer's outer rim, where partly covered pixels are expected.
    for (int y = 2; y < 40; ++y)
        for (int x = 2; x < 80; ++x)
            seams += off.row(y)[x * 4 + 3] != 255;
    EXPECT_EQ(seams, 0);
}

TEST(ImageViewTest, AnimationImagesStepOnTheClock)
{
    ui::testing::ApplicationScope scope;
    std::vector<cg::Image> frames;
    // Each frame has a buffer of its own, so the address of the layer's contents tells which one
    // is showing.
    for (int i = 0; i < 24; ++i) {
        std::vector<std::uint8_t> rgba = {std::uint8_t(i * 10), 0, 0, 255};
        frames.push_back(cg::Image::create(1, 1, cg::PixelFormat::RGBA8Premultiplied, rgba));
    }
    const cg::Image still = cg::Image::create(1, 1, cg::PixelFormat::RGBA8Premultiplied, {0, 0, 255, 255});
    auto view = ImageView::create(still);
    view->setAnimationImages(frames);
    // One second for 24 frames gives each 1/24 s, so half a second lands on index 12.
    view->setAnimationDuration(1);
    view->startAnimating();
    EXPECT_TRUE(view->isAnimating());
    // The first frame is up as soon as the animation starts, before the clock moves.
    EXPECT_EQ(view->layer()->contents().data(), frames[0].data());
    scope.advance(0.5);
    EXPECT_EQ(view->layer()->contents().data(), frames[12].data()) << "the thirteenth frame at half time";
    view->stopAnimating();
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->layer()->contents().data(), still.data());

    // One run, then the image again.
    view->setAnimationRepeatCount(1);
    view->startAnimating();
    // 0.99 x 24 = 23.76, so the last frame is still showing. The next step brings the time to
    // 1.09, past the end of the single run.
    scope.advance(0.99);
    EXPECT_EQ(view->layer()->contents().data(), frames[23].data());
    scope.advance(0.1);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->layer()->contents().data(), still.data());

    // Without a duration each frame shows a thirtieth of a second.
    view->setAnimationDuration(0);
    // Undoes the single run asked for above, which would otherwise still apply.
    view->setAnimationRepeatCount(0);
    view->startAnimating();
    // Five thirtieths is exactly where frame 5 begins; the extra millisecond keeps rounding from
    // leaving frame 4 in place.
    scope.advance(5.0 / 30 + 0.001);
    EXPECT_EQ(view->layer()->contents().data(), frames[5].data());
}

TEST(ImageViewTest, ButtonImageShowsOverItsBackgroundWhicheverCameFirst)
{
    ui::testing::ApplicationScope scope;
    // All bytes are 0xff, so this is a solid white square that fills the button.
    cg::Image disc =
        cg::Image::create(20, 20, cg::PixelFormat::BGRA8Premultiplied, std::vector<std::uint8_t>(20 * 20 * 4, 0xff));
    // In BGRA order byte 2 is red and byte 3 is alpha, so the glyph is opaque red.
    std::vector<std::uint8_t> red(8 * 8 * 4, 0);
    for (std::size_t i = 0; i < red.size(); i += 4)
        red[i + 2] = red[i + 3] = 0xff;
    cg::Image glyph = cg::Image::create(8, 8, cg::PixelFormat::BGRA8Premultiplied, red);
    for (bool backgroundFirst : {true, false}) {
        SCOPED_TRACE(backgroundFirst);
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame({0, 0, 20, 20});
        if (backgroundFirst)
            button->setBackgroundImage(disc, ControlStateNormal);
        button->setImage(glyph, ControlStateNormal);
        if (!backgroundFirst)
            button->setBackgroundImage(disc, ControlStateNormal);
        button->layoutIfNeeded();
        // The centre lies under both pictures, as the 8 x 8 glyph covers 6 to 14 when centred in
        // 20. Red means the image is on top; white would mean the background covers it.
        EXPECT_EQ(pixel(ui::testing::render(*button), 10, 10), (std::array<int, 4>{255, 0, 0, 255}));
    }
}
