/*
 * Checks rendering into an image through both kinds of target: constructed with false it draws
 * vector content, with true it works on a GPU texture. A test initialises the target once with
 * size and scale, draws a background or content, then reads the result through getAppleImage or
 * readPixels. Content coordinates start at the centre of the image, and most expected pixel
 * positions below follow from that. The textured tests also need the shared factory to be
 * initialised first.
 */
#include "engine/renderer/targets/ImageRenderTarget.h"

#include "engine/renderer/ContentDescriptor.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/testing/RendererTestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/PngPixels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <vector>

namespace renderer {
namespace {

// One opaque red square, 2 by 2 points, its top-left corner at the content origin.
struct SquareContent : Content {
    using Content::draw;
    // Ignores the region, the position and the resume state: each call draws the whole square
    // again.
    void draw(Context& context, Context::StateMediator*, const geom::Box<float>&, unsigned long, const ResumeState&,
              unsigned long) const override
    {
        context.fillRect(0, 0, 2, 2, {1, 0, 0, 1});
    }
};

// Exists to be refused: the textured target throws for this API before any square is drawn.
struct DirectCGDescriptor : ContentDescriptor {
    RenderAPI preferredAPI() const override { return RenderAPI::DirectCG; }
};

std::string temporaryPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("pelloc-irt-") + name)).string();
}

TEST(VectorImageRenderTarget, MakesAScaledImageThatLibpngReadsBack)
{
    ImageRenderTarget target(false);
    // Size times scale gives the pixels: 100 by 50 at scale 2 makes 200 by 100.
    target.initialize(100, 50, 2);
    target.drawBackground(geom::Vector<4, float>{0, 0, 1, 1});
    auto image = target.getAppleImage(200, 100);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 200);
    EXPECT_EQ(image->height(), 100);

    const std::string path = temporaryPath("blue.png");
    cg::writeImageFile(*image, path, cg::ImageType::PNG);
    const auto png = cg::testing::PngPixels::read(path);
    // Removed before the ASSERTs, which leave the test at once on failure and would otherwise
    // leave the file behind.
    std::remove(path.c_str());
    ASSERT_EQ(png.width, 200);
    ASSERT_EQ(png.height, 100);
    EXPECT_EQ(png.at(0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(png.at(199, 99), (std::array<int, 4>{0, 0, 255, 255}));

    // One matching side is enough to keep the image as it is.
    EXPECT_EQ(target.getAppleImage(200, 80)->height(), 100);
    // Neither 150 nor 80 matches 200 by 100, so this time the image is really resized.
    auto resized = target.getAppleImage(150, 80);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->width(), 150);
    EXPECT_EQ(resized->height(), 80);
    EXPECT_THROW(target.initialize(10, 10, 1), std::logic_error);
}

TEST(VectorImageRenderTarget, TheContentOriginLandsOnTheCentre)
{
    ImageRenderTarget target(false);
    target.initialize(201, 11, 1);
    target.drawContent(kVectorContent, SquareContent(), geom::Affinity<float>::identity(),
                       geom::Affinity<float>::identity());
    const auto image = target.getAppleImage(201, 11);
    ASSERT_TRUE(image);
    test::writeForInspection("image_target_centre", image->data(), image->width(), image->height(),
                             image->bytesPerRow());
    // Collects each column with any alpha in it, so even a faint antialiased edge counts.
    std::vector<int> columns;
    for (int x = 0; x < image->width(); ++x) {
        bool any = false;
        for (int y = 0; y < image->height(); ++y) {
            any = any || image->row(y)[x * 4 + 3] != 0;
        }
        if (any) {
            columns.push_back(x);
        }
    }
    // Half of 201 is 100.5, yet the origin sits on the whole pixel 100. At 100.5 the 2 wide square
    // would also leave partial alpha in column 102.
    EXPECT_EQ(columns, (std::vector<int>{100, 101}));

    std::vector<std::uint8_t> bytes(201 * 11 * 4);
    EXPECT_EQ(target.readPixels(bytes.data(), bytes.size()), bytes.size());
    // With a buffer that is too small the vector target returns the buffer's size, while the
    // textured target further down returns the size it needs.
    EXPECT_EQ(target.readPixels(bytes.data(), 10), 10u);
}

TEST(VectorImageRenderTarget, RefusesContentThatIsNotVector)
{
    ImageRenderTarget target(false);
    target.initialize(4, 4, 1);
    try {
        target.drawContent(kTexturedContent, SquareContent(), geom::Affinity<float>::identity(),
                           geom::Affinity<float>::identity());
        // Reached only when nothing was thrown.
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Assertion failed");
    }
    // An unreadable background draws nothing and says nothing.
    target.drawBackground(temporaryPath("missing.png"));
}

class TexturedImageRenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before initialize, which loads the programs from these resources. Repeating
        // both for each test is fine, as a factory that is already whole just reports success.
        test::useProgramResources();
        ASSERT_TRUE(GPUTargetFactory::instance().initialize());
    }
};

TEST_F(TexturedImageRenderTargetTest, SizesChecksAndBackground)
{
    ImageRenderTarget target(true);
    target.initialize(100, 50, 2);
    try {
        target.initialize(100, 50, 2);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "ImageRenderTarget::initialize - already initialized");
    }
    target.drawBackground(geom::Vector<4, float>{1, 0, 0, 0.5f});
    // The filler 7 shows whether readPixels wrote anything. The full picture takes 200 * 100 * 4 =
    // 80000 bytes, so the 16 offered below are refused.
    std::vector<std::uint8_t> rgba(200 * 100 * 4, 7);
    EXPECT_EQ(target.readPixels(rgba.data(), 16), rgba.size());
    EXPECT_EQ(rgba[0], 7); // too small: untouched
    EXPECT_EQ(target.readPixels(rgba.data(), rgba.size()), rgba.size());
    // Colours are stored premultiplied: red 1 at alpha 0.5 gives 127.5 for both red and alpha,
    // hence 128 with a tolerance of 1.
    EXPECT_NEAR(rgba[0], 128, 1);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_NEAR(rgba[3], 128, 1);

    auto image = target.getAppleImage(200, 100);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 200);
    EXPECT_EQ(image->height(), 100);
    // Converted first, so that byte 0 is red and byte 2 blue whatever order the image itself uses.
    const auto straight = image->converted(cg::PixelFormat::RGBA8Premultiplied);
    EXPECT_NEAR(straight.row(50)[0], 128, 1);
    EXPECT_EQ(straight.row(50)[2], 0);

    DirectCGDescriptor direct;
    try {
        target.drawContent(&direct, SquareContent(), geom::Affinity<float>::identity(),
                           geom::Affinity<float>::identity());
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "TexturedImageRenderer DirectCG unsupported");
    }

    ImageRenderTarget huge(true);
    // One pixel over the limit in a single direction is enough for the refusal.
    EXPECT_THROW(huge.initialize(huge.maxSize() + 1, 1, 1), std::bad_alloc);
}

TEST_F(TexturedImageRenderTargetTest, VectorContentLandsAsOnTheVectorTarget)
{
    ImageRenderTarget target(true);
    target.initialize(40, 20, 1);
    target.drawContent(kVectorContent, SquareContent(), geom::Affinity<float>{1, 0, 0, 1, 0, -10},
                       geom::Affinity<float>::identity());
    const auto image = target.getAppleImage(40, 20);
    ASSERT_TRUE(image);
    const auto rgba = image->converted(cg::PixelFormat::RGBA8Premultiplied);
    test::writeForInspection("image_target_textured_vector", rgba.data(), rgba.width(), rgba.height(),
                             rgba.bytesPerRow());
    // Core Graphics user space grows upwards: 10 points below the centre are the bottom rows.
    EXPECT_EQ(rgba.row(19)[20 * 4 + 3], 255);
    EXPECT_EQ(rgba.row(19)[20 * 4 + 0], 255);
    EXPECT_EQ(rgba.row(17)[20 * 4 + 3], 0);
    EXPECT_EQ(rgba.row(0)[20 * 4 + 3], 0);
}

TEST_F(TexturedImageRenderTargetTest, AGPUStepBetweenVectorDrawsIsKept)
{
    // The vector steps draw into the texture's CPU copy: the copy must first take in what the GPU drew.
    ImageRenderTarget target(true);
    target.initialize(40, 20, 1);
    // Moving by -10 from the centre column 20 puts this square at columns 10 and 11; the later
    // one, moved by +10, starts at column 30.
    target.drawContent(kVectorContent, SquareContent(), geom::Affinity<float>{1, 0, 0, 1, -10, -10},
                       geom::Affinity<float>::identity());
    target.drawBackground(geom::Vector<4, float>{0, 1, 0, 1});
    target.drawContent(kVectorContent, SquareContent(), geom::Affinity<float>{1, 0, 0, 1, 10, -10},
                       geom::Affinity<float>::identity());
    const auto image = target.getAppleImage(40, 20);
    ASSERT_TRUE(image);
    const auto rgba = image->converted(cg::PixelFormat::RGBA8Premultiplied);
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = rgba.row(y) + x * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // A CPU copy that had missed the green clear would still show red here.
    EXPECT_EQ(at(10, 19), (std::vector<int>{0, 255, 0, 255})) << "the first square is cleared away";
    EXPECT_EQ(at(30, 19), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(at(20, 0), (std::vector<int>{0, 255, 0, 255}));

    // And the image read out takes in a last GPU step.
    ImageRenderTarget cleared(true);
    cleared.initialize(40, 20, 1);
    cleared.drawContent(kVectorContent, SquareContent(), geom::Affinity<float>{1, 0, 0, 1, -10, -10},
                        geom::Affinity<float>::identity());
    // No vector draw follows this clear, so nothing but getAppleImage itself can bring the green
    // into the CPU copy.
    cleared.drawBackground(geom::Vector<4, float>{0, 1, 0, 1});
    const auto last = cleared.getAppleImage(40, 20);
    ASSERT_TRUE(last);
    // Kept: a row of the temporary conversion would point into freed pixels.
    const cg::Image premultiplied = last->converted(cg::PixelFormat::RGBA8Premultiplied);
    const std::uint8_t* p = premultiplied.row(19) + 10 * 4;
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0, 255, 0, 255}));
}

} // namespace
} // namespace renderer
