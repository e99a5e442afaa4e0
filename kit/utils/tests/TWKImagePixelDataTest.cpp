/*
 * Checks the path from an image to raw RGBA bytes: resizing and fitting, shrinking by a factor,
 * laying the picture on white, turning it upright, and sampling colours by pixel or by unit
 * coordinates. Images are drawn or filled in memory with known colours, converted through
 * createFromImage, and compared by size, byte or sampled colour. The sampling test builds its
 * bytes by hand instead, so that it depends on no drawing. The last test starts one step earlier,
 * from a view rendered to an image.
 */
#include "kit/utils/TWKImagePixelData.h"

#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

cg::Image solid(int w, int h, cg::Color color)
{
    auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::RGBA8Premultiplied);
    context->setFillColor(color);
    context->fillRect(cg::Rect(0, 0, w, h));
    return context->makeImage();
}

TEST(TWKImageFunctionsTest, FitAndResize)
{
    // The smaller ratio wins: for 400 x 300 in 200 x 200 it is min(0.5, 0.67) = 0.5, giving 200 x
    // 150. For 100 x 50 in 400 x 400 it is min(4, 8) = 4, so a small image grows.
    EXPECT_EQ(twk::UIImageFitSize({400, 300}, {200, 200}), (cg::Size{200, 150}));
    EXPECT_EQ(twk::UIImageFitSize({100, 50}, {400, 400}), (cg::Size{400, 200}));
    // Fractional sizes go up to whole pixels: 10.2 becomes 11, where rounding to nearest would
    // give 10.
    cg::Image resized = twk::UIImageCreateResizedImage(solid(4, 4, {1, 0, 0, 1}), {10.2, 5.5});
    EXPECT_EQ(resized.size(), (cg::Size{11, 6}));
    EXPECT_EQ(resized.scale(), 1.0);
    // The short side is rounded up too: 1500 x 1000 scales by 2048 / 1500, so the height 1365.33
    // becomes 1366.
    struct {
        cg::Size from;
        cg::Size fitted;
    } previews[] = {{{4000, 3000}, {2048, 1536}}, {{1000, 3000}, {683, 2048}}, {{1500, 1000}, {2048, 1366}}};
    for (const auto& p : previews)
        EXPECT_EQ(twk::UIImageFitImage(solid(int(p.from.width), int(p.from.height), {0, 0, 1, 1}), {2048, 2048}).size(),
                  p.fitted)
            << p.from.width << "x" << p.from.height << " (the fit enlarges too)";
}

TEST(TWKImagePixelDataTest, SizeWhiteBackgroundAndRefusedFactors)
{
    // The factor divides the size: 100 / 3 = 33.3 is rounded up to 34 columns, and 60 / 3 is
    // exactly 20 rows. Rows are packed without padding, so ystep is 34 * 4 = 136 bytes.
    auto data = TWKImagePixelData::createFromImage(solid(100, 60, {0, 1, 0, 1}), 3);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->xsize(), 34u);
    EXPECT_EQ(data->ysize(), 20u);
    EXPECT_EQ(data->xstep(), 4u);
    EXPECT_EQ(data->ystep(), 34u * 4);
    EXPECT_EQ(data->pointSampleColorAtXY({10, 10}), (cg::Color{0, 1, 0, 1}));

    // A transparent PNG, decoded like any file, samples white everywhere.
    auto png = cg::encodeImage(cg::Image::create(16, 8, cg::PixelFormat::RGBA8Premultiplied), cg::ImageType::PNG);
    auto clear = TWKImagePixelData::createFromImage(cg::decodeImage(png), 1);
    ASSERT_TRUE(clear);
    // The loop covers the alpha bytes as well, so the result must be opaque and not just white in
    // colour.
    for (std::size_t i = 0; i < clear->data().size(); ++i)
        ASSERT_EQ(clear->data()[i], 255) << "byte " << i;

    // A factor must be finite and above zero, and must give a usable size: 10 / 1e-300 would ask
    // for about 1e301 pixels. Refusal is a null result, not an exception.
    for (double f : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e-300})
        EXPECT_EQ(TWKImagePixelData::createFromImage(solid(10, 10, {0, 0, 0, 1}), f), nullptr) << f;
}

TEST(TWKImagePixelDataTest, Sampling)
{
    // 10 x 10, pixel (x, y) holds red x*10, green y*10.
    std::vector<std::uint8_t> bytes(10 * 10 * 4);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            std::uint8_t* p = &bytes[(y * 10 + x) * 4];
            // Alpha is 0 on purpose: the samples below must still come out with alpha 1. Blue is
            // the same everywhere, so red alone tells the column and green the row.
            p[0] = std::uint8_t(x * 10), p[1] = std::uint8_t(y * 10), p[2] = 7, p[3] = 0;
        }
    TWKImagePixelData data(bytes, 10, 10);
    // XY positions round to the nearest pixel with halves going up (2.5 to 3, 8.5 to 9, 4.49 to
    // 4), then clamp to 0..9, so -5 gives 0 and 40 gives 9. UV 1 lands on the last pixel, not one
    // past it, and NaN counts as 0.
    struct {
        cg::Point at;
        int column, row;
        bool uv;
    } cases[] = {
        {{-5, 2.5}, 0, 3, false}, {{40, 1}, 9, 1, false}, {{4.49, 8.5}, 4, 9, false},
        {{0.5, 0.5}, 5, 5, true}, {{1, 1}, 9, 9, true},   {{std::nan(""), 2}, 0, 2, false},
    };
    for (const auto& c : cases) {
        cg::Color color = c.uv ? data.pointSampleColorAtUV(c.at) : data.pointSampleColorAtXY(c.at);
        EXPECT_EQ(color, (cg::Color{c.column * 10 / 255.0, c.row * 10 / 255.0, 7 / 255.0, 1.0}))
            << c.at.x << ", " << c.at.y << " (alpha is never read)";
    }
    // With no columns there is no pixel to clamp to, so the answer is opaque black and the bytes
    // are not touched.
    TWKImagePixelData empty({}, 0, 5);
    EXPECT_EQ(empty.pointSampleColorAtXY({0, 0}), (cg::Color{0, 0, 0, 1}));
}

TEST(TWKImagePixelDataTest, EveryOrientationComesOutUpright)
{
    // An upright picture of distinct opaque pixels, written and read back by libpng as the reference.
    const int W = 5, H = 3;
    // Red grows with x and green with y, so no two pixels are equal and any wrong flip or turn
    // shows. Full alpha makes premultiplied and plain colours the same, so the PNG round trip
    // loses nothing.
    auto upright = cg::Image::create(W, H, cg::PixelFormat::RGBA8Premultiplied);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::uint8_t* p = upright.mutableData() + y * upright.bytesPerRow() + x * 4;
            p[0] = std::uint8_t(40 * x + 10), p[1] = std::uint8_t(60 * y + 20), p[2] = std::uint8_t(x * y * 9),
            p[3] = 255;
        }
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    auto path =
        std::filesystem::temp_directory_path() / ("twk_orientation_reference." + std::to_string(::getpid()) + ".png");
    cg::writeImageFile(upright, path.string(), cg::ImageType::PNG);
    auto reference = cg::testing::PngPixels::read(path.string());
    std::filesystem::remove(path);
    ASSERT_EQ(reference.width, W);

    using O = cg::ImageOrientation;
    // Where upright pixel (x, y) lies in the stored bitmap, after the EXIF meaning of each orientation.
    struct Stored {
        O orientation;
        // True for the orientations that swap the axes: their stored bitmap is H wide and W high,
        // here 3 x 5.
        bool quarter;
        std::function<std::pair<int, int>(int, int)> at; // bitmap (i, j) -> upright (x, y)
    } orientations[] = {
        {O::Up, false,
         [](int i, int j) {
             return std::pair{i, j};
         }},
        {O::Down, false,
         [](int i, int j) {
             return std::pair{W - 1 - i, H - 1 - j};
         }},
        {O::UpMirrored, false,
         [](int i, int j) {
             return std::pair{W - 1 - i, j};
         }},
        {O::DownMirrored, false,
         [](int i, int j) {
             return std::pair{i, H - 1 - j};
         }},
        {O::Left, true,
         [](int i, int j) {
             // Stored pixel (0, 0) is the upright picture's bottom left corner, (0, 2).
             return std::pair{j, H - 1 - i};
         }},
        {O::Right, true,
         [](int i, int j) {
             // Stored pixel (0, 0) is the upright picture's top right corner, (4, 0).
             return std::pair{W - 1 - j, i};
         }},
        {O::LeftMirrored, true,
         [](int i, int j) {
             // A plain transpose: rows and columns change places.
             return std::pair{j, i};
         }},
        {O::RightMirrored, true,
         [](int i, int j) {
             return std::pair{W - 1 - j, H - 1 - i};
         }},
    };
    for (const auto& o : orientations) {
        int bw = o.quarter ? H : W, bh = o.quarter ? W : H;
        auto bitmap = cg::Image::create(bw, bh, cg::PixelFormat::RGBA8Premultiplied);
        for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i) {
                auto [x, y] = o.at(i, j);
                auto px = reference.at(x, y);
                std::uint8_t* p = bitmap.mutableData() + j * bitmap.bytesPerRow() + i * 4;
                for (int k = 0; k < 4; ++k)
                    p[k] = std::uint8_t(px[k]);
            }
        // The stored pixels are only tagged with the orientation here; createFromImage has to undo
        // it. Scale and factor 1 keep the pixels unblended, so the bytes can be compared exactly.
        auto data = TWKImagePixelData::createFromImage(bitmap.withScale(1, o.orientation), 1);
        ASSERT_TRUE(data);
        ASSERT_EQ(data->xsize(), std::uint64_t(W)) << int(o.orientation);
        ASSERT_EQ(data->ysize(), std::uint64_t(H)) << int(o.orientation);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::uint8_t* p = &data->data()[(y * W + x) * 4];
                auto want = reference.at(x, y);
                EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), want)
                    << "orientation " << int(o.orientation) << " at " << x << ", " << y;
            }
    }
}

TEST(TWKImagePixelDataTest, ViewSnapshotIsOnePixelAPoint)
{
    auto screen = ui::Screen::mainScreen();
    // The main screen is shared with other tests, so its scale is put back right after the
    // snapshot, before an assertion can leave the test.
    double old = screen->scale();
    screen->setScale(2);
    auto view = ui::View::create(cg::Rect(0, 0, 30, 20));
    view->setBackgroundColor(cg::Color{0, 0, 1, 1});
    auto child = ui::View::create(cg::Rect(0, 0, 15, 20));
    child->setBackgroundColor(cg::Color{1, 0, 0, 1});
    view->addSubview(child);
    cg::Image snapshot = TWKImagePixelData::createSourceImageWithView(*view);
    screen->setScale(old);
    EXPECT_EQ(snapshot.scale(), 1.0);
    // The 30 x 20 view at screen scale 2 gives 60 x 40 pixels, and the image's own scale is 1, so
    // its size counts pixels.
    EXPECT_EQ(snapshot.size(), (cg::Size{60, 40}));
    auto data = TWKImagePixelData::createFromImage(snapshot, 1);
    ASSERT_TRUE(data);
    // The red child covers the left half only; u = 0.75 falls on the blue parent.
    EXPECT_EQ(data->pointSampleColorAtUV({0.25, 0.5}), (cg::Color{1, 0, 0, 1}));
    EXPECT_EQ(data->pointSampleColorAtUV({0.75, 0.5}), (cg::Color{0, 0, 1, 1}));
}

} // namespace
