// Scaled copies of images by the image category, the screen's scale deciding the context.
#include "publish/kit/tests/KitScreenTest.h"

#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/kit/images/GXImageUtilities.h"
#include "publish/kit/images/UIImageResize.h"

#include <gtest/gtest.h>

using ui::testing::pixel;

namespace {

// Left half red, right half blue, so where the picture was drawn shows in the pixels.
cg::Image halves(int w, int h)
{
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            // For w = 400 the columns 0 to 199 are red and 200 to 399 blue; with alpha 255 the
            // premultiplied values equal the plain colours.
            p[0] = x < w / 2 ? 255 : 0, p[1] = 0, p[2] = x < w / 2 ? 0 : 255, p[3] = 255;
        }
    return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(rgba));
}

class UIImageResizeTest : public kit_testing::KitScreenTest {
protected:
    void SetUp() override
    {
        KitScreenTest::SetUp();
        // At scale 1 a point is a pixel, so pixel widths compare directly with target sizes; the
        // last test sets its own scales.
        ui::Screen::mainScreen()->setScale(1);
    }
};

TEST_F(UIImageResizeTest, FitIsUnscaledOnlyWhenTheTargetIsLargerBothWays)
{
    const cg::Image small = halves(100, 50);
    // The same data pointer shows that the image itself comes back, not an equal copy.
    EXPECT_EQ(UIImageResize::imageWithImageScaledToFitToSize(small, {200, 200}).data(), small.data());
    struct Case {
        cg::Image image;
        cg::Size target;
        int width, height;
    };
    // Fit takes the smaller ratio: 400 x 200 into 100 x 100 gives min(0.25, 0.5) = 0.25, so 100 x
    // 50. The small picture has ratio 1, yet must still be drawn anew.
    const Case cases[] = {
        {small, {100, 100}, 100, 50}, // equal width is not larger
        {halves(400, 200), {100, 100}, 100, 50},
    };
    for (const auto& c : cases) {
        const cg::Image fitted = UIImageResize::imageWithImageScaledToFitToSize(c.image, c.target);
        EXPECT_NE(fitted.data(), c.image.data());
        EXPECT_EQ(fitted.width(), c.width);
        EXPECT_EQ(fitted.height(), c.height);
    }
}

TEST_F(UIImageResizeTest, FillDrawsThePictureCentredAndCutsTheOverflow)
{
    // Fill takes the larger ratio, max(100/400, 100/200) = 0.5, so 50 of the 200 drawn columns
    // fall away on each side.
    const cg::Image filled = UIImageResize::imageWithImageScaledToFillToSize(halves(400, 200), {100, 100});
    ASSERT_EQ(filled.width(), 100);
    ASSERT_EQ(filled.height(), 100);
    // Drawn 200 x 100 at x -50: its middle, where red meets blue, is the canvas's middle.
    EXPECT_EQ(pixel(filled, 2, 50)[0], 255);
    // Columns 48 and 52 keep a little off the seam, where scaling may blend the two colours.
    EXPECT_EQ(pixel(filled, 48, 50)[0], 255);
    EXPECT_EQ(pixel(filled, 52, 50)[2], 255);
    EXPECT_EQ(pixel(filled, 97, 50)[2], 255);
}

TEST_F(UIImageResizeTest, TheScreenScaleDecidesScaleAndOpacity)
{
    struct Case {
        double screen;
        double scale;
        bool opaque;
    };
    for (const Case c : {Case{3, 1, false}, Case{1, 1, false}, Case{2, 2, true}}) {
        SCOPED_TRACE(c.screen);
        ui::Screen::mainScreen()->setScale(c.screen);
        const cg::Image made =
            UIImageResize::imageWithImageScaledToSizeInRect(halves(40, 40), {20, 10}, {0, 0, 20, 10});
        EXPECT_EQ(made.scale(), c.scale);
        EXPECT_EQ(made.width(), int(20 * c.scale));
        // The source pixels have alpha 255 in each case, so the expected difference follows from
        // the screen scale alone.
        EXPECT_EQ(GXImageUtilities::imageHasAlpha(made), !c.opaque);
    }
}

} // namespace
