/*
 * Checks the spinner in four steps: its frames and timing, the tinting of one frame, the effect of
 * successive tints on the frame order, and two tinted spinners drawn in a window. Frames are
 * compared with the PNG files on disk and tints with a separate drawing made by cairo, so the code
 * under test is not its own reference. Where a test asks which frame is shown or whether frames
 * were replaced, it compares pixel addresses instead of pixel values. Time moves only when a test
 * advances the application scope.
 */
#include "imagepanel/MYRActivityIndicatorView.h"

#include "imagepanel/MYRResources.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

const ui::Color kRed{0.9, 0.1, 0.2, 1};
// Translucent, so the tint test also covers a colour whose alpha scales the mask.
const ui::Color kBlue{0.1, 0.3, 0.9, 0.8};

class MYRActivityIndicatorViewTest : public ::testing::Test {
protected:
    // The resource path must be set before a test loads its first frame. The application scope is
    // a member of the fixture and therefore already exists here.
    void SetUp() override { ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources"); }

    // What the view shows now: its frames are not templates, so the layer holds the frame itself.
    static const std::uint8_t* shown(const MYRActivityIndicatorView& view) { return view.layer()->contents().data(); }

    // The frame's alpha as a mask over a fill of the colour, drawn by cairo.
    static std::vector<std::uint8_t> cairoMaskFill(const cg::Image& frame, const ui::Color& color)
    {
        const cg::Image rgba = frame.converted(cg::PixelFormat::RGBA8Premultiplied);
        const int w = rgba.width(), h = rgba.height();
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        // Cairo asks for a flush before its pixels are touched directly and for a dirty mark
        // afterwards; without the mark it may draw from stale contents. Rows are found by the
        // stride, which can be larger than the width.
        cairo_surface_flush(mask);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                cairo_image_surface_get_data(mask)[y * cairo_image_surface_get_stride(mask) + x] =
                    rgba.row(y)[4 * x + 3];
        cairo_surface_mark_dirty(mask);
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(out);
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
        cairo_mask_surface(cr, mask, 0, 0);
        cairo_destroy(cr);
        cairo_surface_flush(out);
        std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(out) +
                                                                     y * cairo_image_surface_get_stride(out));
            for (int x = 0; x < w; ++x) {
                // ARGB32 is one native-endian word with alpha in the top byte, so shifts give the
                // channels on any byte order. Both formats are premultiplied, so the values are
                // copied as they are. Under a fully opaque mask pixel, kBlue gives about 20, 61,
                // 184 and 204.
                const std::uint32_t p = row[x];
                std::uint8_t* d = &pixels[(std::size_t(y) * w + x) * 4];
                d[0] = std::uint8_t(p >> 16), d[1] = std::uint8_t(p >> 8), d[2] = std::uint8_t(p),
                d[3] = std::uint8_t(p >> 24);
            }
        }
        cairo_surface_destroy(out);
        cairo_surface_destroy(mask);
        return pixels;
    }

    // Whether two frames have the same shape (alpha) pixel for pixel.
    static bool sameShape(const cg::Image& a, const cg::Image& b)
    {
        // Conversion puts alpha at byte 3 of every pixel. The match is exact, so a tinted frame
        // equals its source only when the tint is opaque.
        const cg::Image x = a.converted(cg::PixelFormat::RGBA8Premultiplied);
        const cg::Image y = b.converted(cg::PixelFormat::RGBA8Premultiplied);
        // Sizes are compared first, as the loops read both images by the bounds of the first.
        if (x.width() != y.width() || x.height() != y.height())
            return false;
        for (int r = 0; r < x.height(); ++r)
            for (int c = 0; c < x.width(); ++c)
                if (x.row(r)[4 * c + 3] != y.row(r)[4 * c + 3])
                    return false;
        return true;
    }

    ui::testing::ApplicationScope app;
};

TEST_F(MYRActivityIndicatorViewTest, FramesAreTheTwentyFourDrawingsAndTurnOnceASecond)
{
    const auto& frames = MYRActivityIndicatorView::createAnimationImages();
    ASSERT_EQ(frames.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i + 1);
        const auto png = cg::testing::PngPixels::read(ns::Bundle::builtResourcesPath() + "/myrix.bundle/spinner_" +
                                                      std::to_string(i + 1) + "@2x.png");
        ASSERT_EQ(png.width, 60);
        const cg::Image frame = frames[i].converted(cg::PixelFormat::RGBA8Premultiplied);
        ASSERT_EQ(frame.width(), 60);
        EXPECT_EQ(frame.size(), (cg::Size{30, 30}));
        // A grid of 9 rows by 12 columns samples each frame. Only alpha is compared, and a
        // difference of 1 is allowed for rounding.
        for (int y = 0; y < 60; y += 7)
            for (int x = 0; x < 60; x += 5)
                EXPECT_NEAR(frame.row(y)[4 * x + 3], png.at(x, y)[3], 1);
    }

    auto spinner = MYRActivityIndicatorView::init();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(spinner->frame(), (cg::Rect{0, 0, 30, 30}));
    EXPECT_EQ(spinner->contentMode(), ui::ViewContentMode::ScaleAspectFit);

    spinner->setHidden(false);
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating()) << "showing does not start it";

    spinner->startAnimating();
    std::vector<const std::uint8_t*> seen;
    for (int step = 0; step < 24; ++step) {
        // The frame is noted before time advances, so the samples fall at 0, 1/24 and so on up to
        // 23/24 of a second. The last advance completes the full second, which is why the first
        // frame is expected again after the loop.
        seen.push_back(shown(*spinner));
        app.advance(1.0 / 24);
    }
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(seen[i], frames[i].data()) << "frame " << i + 1;
    EXPECT_EQ(shown(*spinner), frames[0].data()) << "a second turn begins after 1.0 s";

    // A change of the highlighted state would stop a plain image view.
    spinner->setHighlighted(true);
    EXPECT_TRUE(spinner->isAnimating());

    // Hiding and animating are tied together: hiding stops the turn, starting shows the view and
    // stopping hides it.
    spinner->setHidden(true);
    EXPECT_FALSE(spinner->isAnimating());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
}

TEST_F(MYRActivityIndicatorViewTest, ATintedFrameIsTheFramesShapeFilledWithTheColour)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // Set before the lookup, since the scale decides which drawing is loaded: spinner_5 is 30
        // pixels wide at scale 1 and 60 at scale 2.
        ui::Screen::mainScreen()->setScale(scale);
        const cg::Image frame = MYRResources::imageNamed("spinner_5.png");
        ASSERT_EQ(frame.width(), int(30 * scale));
        for (const ui::Color& color : {kRed, kBlue}) {
            const cg::Image tinted = MYRActivityIndicatorView::changeColorForImage(frame, color)
                                         .converted(cg::PixelFormat::RGBA8Premultiplied);
            ASSERT_EQ(tinted.width(), int(30 * scale));
            const auto reference = cairoMaskFill(frame, color);
            // The inner loop runs over bytes, four to a pixel, so colour and alpha are both held
            // to the limit. One step is allowed because two renderers may round differently.
            int worst = 0;
            for (int y = 0; y < tinted.height(); ++y)
                for (int x = 0; x < tinted.width() * 4; ++x)
                    worst =
                        std::max(worst, std::abs(int(tinted.row(y)[x]) - int(reference[(y * tinted.width()) * 4 + x])));
            EXPECT_LE(worst, 1);
        }
    }
}

TEST_F(MYRActivityIndicatorViewTest, EachNewTintReversesTheTurnAndAnEqualOneChangesNothing)
{
    const auto& frames = MYRActivityIndicatorView::createAnimationImages();
    ASSERT_EQ(frames.size(), 24u);
    auto spinner = MYRActivityIndicatorView::init();
    spinner->startAnimating();

    spinner->setAccentColor(kRed);
    ASSERT_EQ(spinner->animationImages().size(), 24u);
    EXPECT_TRUE(spinner->isAnimating());
    // Pinned behaviour: the first tint plays 24 down to 1.
    EXPECT_TRUE(sameShape(spinner->animationImages().front(), frames[23]));
    EXPECT_TRUE(sameShape(spinner->animationImages().back(), frames[0]));
    // The address identifies the current set of frames. The next colour is a separate object with
    // equal components, so the check shows that equality goes by value.
    const std::uint8_t* first = spinner->animationImages().front().data();

    spinner->setAccentColor(ui::Color{0.9, 0.1, 0.2, 1});
    EXPECT_EQ(spinner->animationImages().front().data(), first) << "an equal colour is no change";

    // Pinned behaviour: a second colour tints the tinted frames, and they play 1 up to 24 again.
    const ui::Color green{0.1, 0.8, 0.2, 1};
    spinner->setAccentColor(green);
    EXPECT_TRUE(sameShape(spinner->animationImages().front(), frames[0]));
    EXPECT_TRUE(sameShape(spinner->animationImages().back(), frames[23]));
    // This frame was tinted red and then green, while the expected one is the plain frame tinted
    // green once. The bytes agree because a tint takes only the alpha of its source and the red
    // was opaque. After a tint with alpha 0.8, an alpha of 200 would already have dropped to 160.
    const cg::Image recoloured = spinner->animationImages().front().converted(cg::PixelFormat::RGBA8Premultiplied);
    const cg::Image expected = MYRActivityIndicatorView::changeColorForImage(frames[0], green);
    EXPECT_EQ(std::vector<std::uint8_t>(recoloured.data(), recoloured.data() + recoloured.byteCount()),
              std::vector<std::uint8_t>(expected.data(), expected.data() + expected.byteCount()));

    const std::uint8_t* tinted = spinner->animationImages().front().data();
    spinner->setAccentColor(std::nullopt);
    EXPECT_EQ(spinner->animationImages().front().data(), tinted) << "nil keeps the frames shown";
}

TEST_F(MYRActivityIndicatorViewTest, SpinnersInTwoTintsOnScreen)
{
    // Drawn at two pixels a point, the window becomes 240 by 120 pixels. The red spinner covers
    // points 15 to 45 across and the blue one 70 to 110, so each stays within its own half of the
    // picture.
    auto window = ui::Window::create({0, 0, 120, 60});
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    window->makeKeyAndVisible();
    auto red = MYRActivityIndicatorView::init();
    red->setAccentColor(kRed);
    red->setCenter({30, 30});
    auto blue = MYRActivityIndicatorView::init();
    blue->setAccentColor(kBlue);
    blue->setSpinnerSize({40, 40});
    blue->setCenter({90, 30});
    window->addSubview(red);
    window->addSubview(blue);
    red->startAnimating();
    blue->startAnimating();
    // A quarter of a second is six frames into the turn.
    app.advance(0.25);
    const cg::Image picture =
        ca::Compositor::renderImage(*window->layer(), 2).converted(cg::PixelFormat::RGBA8Premultiplied);
    // Writes the picture out for viewing only when the variable is set; the checks below do not
    // depend on it.
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(picture, (std::filesystem::path(dir) / "spinner_tints.png").string(), cg::ImageType::PNG);
    // Each spinner's darkest dot is in its own colour.
    auto reddest = [&](int x0, int x1) {
        // Starts at 0, the value of white, so a half with no pixel redder than it is blue gives 0.
        int best = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = x0; x < x1; ++x)
                best = std::max(best, int(picture.row(y)[4 * x]) - int(picture.row(y)[4 * x + 2]));
        return best;
    };
    // An opaque dot in kRed has red near 230 and blue 51, a difference of about 179. In the right
    // half, kBlue over white has far more blue than red, so the result stays near 0.
    EXPECT_GT(reddest(0, 120), 150);
    EXPECT_LT(reddest(120, 240), 0 + 10);
}

} // namespace
