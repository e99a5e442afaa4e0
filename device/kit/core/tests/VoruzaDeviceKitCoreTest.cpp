/*
 * Checks the kit's static helpers for colours, icon tinting and layout constraints against literal
 * values and one independently drawn picture. Colours go in as text or as component lists and come
 * back as optionals, so presence and value are checked apart. The tint test builds an icon, tints
 * it, sends it through a PNG file and compares the result with the same colour painted by cairo.
 * The constraint test first puts a view under a superview, then reads the records that the helpers
 * return or add.
 */
#include "device/kit/core/CirraneKitAutolayoutUtility.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceUtilities.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/kernel/View.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

TEST(VoruzaDeviceColorTest, HexStringsAsThePlatformScansThem)
{
    const cg::Color red{1, 0, 0, 1}, black{0, 0, 0, 1};
    // Absent text must give no colour, while text that holds no leading hex digit must still give
    // opaque black: the scan of "#ff0000" stops at '#' with the value at 0. Characters after the
    // digits do not make the parse fail.
    struct Case {
        std::optional<std::string> text;
        std::optional<cg::Color> expected;
    } cases[] = {{"0xff0000", red},
                 {"ff0000", red},
                 {"#ff0000", black},
                 {std::nullopt, std::nullopt},
                 {"0xFF00000xx", cg::Color{1, 0, 0, 1}},
                 {"", black}};
    for (const auto& c : cases) {
        auto color = VoruzaDeviceColor::colorWithHexString(c.text);
        EXPECT_EQ(color.has_value(), c.expected.has_value()) << c.text.value_or("nil");
        // The values are compared when both sides hold one; a difference in presence is already
        // reported above, and reading an empty optional would be undefined.
        if (color && c.expected) {
            EXPECT_EQ(*color, *c.expected) << c.text.value_or("nil");
        }
    }
    // Channels are divided in single precision.
    EXPECT_EQ(VoruzaDeviceColor::colorWithHexString(std::string("0x3C3C43"))->blue, double(float(0x43) / 255.0f));
    // The built-in accent must equal the double quotient exactly. 50/255 rounded to float and
    // widened again would differ, so this colour cannot come through the single-precision division
    // checked above.
    EXPECT_EQ(VoruzaDeviceColor::defaultAccentColor().green, 50 / 255.0);
}

TEST(VoruzaDeviceColorTest, ComponentsBySpace)
{
    auto numbers = ns::Array::create({0.0, 1.0, 0.5, 0.5});
    EXPECT_FALSE(VoruzaDeviceColor::colorWithComponents(numbers, "lab"));
    // Three of the four numbers are used for "rgb": the trailing 0.5 does not become the alpha,
    // which stays 1.
    EXPECT_EQ(*VoruzaDeviceColor::colorWithComponents(numbers, "rgb"), (cg::Color{0, 1, 0.5, 1}));
    // Red is (1 - 0) * (1 - 0.5) = 0.5, green (1 - 1) * 0.5 = 0 and blue (1 - 0.5) * 0.5 = 0.25,
    // so black scales each channel.
    EXPECT_EQ(*VoruzaDeviceColor::colorWithComponents(numbers, "cmyk"), (cg::Color{0.5, 0, 0.25, 1}));
    // A hue of a third of a turn at full saturation and value is pure green. The tolerance is
    // there because 1/3 has no exact binary form.
    auto hsv = VoruzaDeviceColor::colorWithComponents(ns::Array::create({1.0 / 3, 1.0, 1.0}), "hsv");
    EXPECT_NEAR(hsv->green, 1, 1e-6);
    EXPECT_NEAR(hsv->red, 0, 1e-6);
    // White gives 0.99 and not 1, so a threshold on this brightness must not count on white
    // reaching 1.
    EXPECT_NEAR(VoruzaDeviceColor::brightnessForUIColor({1, 1, 1, 1}), 0.99, 1e-12);
}

namespace {
// An icon: opaque, half-transparent and clear quarters with a soft edge between, in straight colours.
cg::Image makeIcon(int size)
{
    std::vector<std::uint8_t> px(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Alpha is 255 top left and 128 top right. Below, it rises from left to right and
            // fades downwards: for size 32, x = 31, y = 16 gives 255 * 15 / 31 = 123, and the last
            // row gives 0. The size must be at least 2, since size - 1 is a divisor.
            int a = y < size / 2 ? (x < size / 2 ? 255 : 128) : (x * 255 / (size - 1)) * (size - 1 - y) / (size - 1);
            std::uint8_t* p = &px[(std::size_t(y) * size + x) * 4];
            // Premultiplied blue-green at that alpha.
            p[0] = 0;
            // Scaling by the alpha keeps the channel at or below it, as premultiplied pixels
            // require: at alpha 128 this is 200 * 128 / 255 = 100.
            p[1] = std::uint8_t(200 * a / 255);
            p[2] = std::uint8_t(a);
            p[3] = std::uint8_t(a);
        }
    return cg::Image::create(size, size, cg::PixelFormat::RGBA8Premultiplied, std::move(px));
}

std::string tempPng(const char* name)
{
    // Setting the variable keeps the picture in a folder of your choice; otherwise it goes to the
    // system's temporary folder.
    const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
    std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path();
    return (base / name).string();
}
} // namespace

TEST(VoruzaDeviceUtilitiesTest, ReplaceWithColorKeepsTheAlphaAndMatchesACairoMask)
{
    const int size = 32;
    auto icon = makeIcon(size);
    const cg::Color tint{1.0, 50 / 255.0, 29 / 255.0, 1};
    auto tinted = VoruzaDeviceUtilities::replaceWithColor(icon, tint);
    ASSERT_EQ(tinted.width(), size);
    std::string path = tempPng("replace-with-color.png");
    // PNG stores straight colours, so the round trip also exercises the conversion out of
    // premultiplied form.
    cg::writeImageFile(tinted, path, cg::ImageType::PNG);
    auto read = cg::testing::PngPixels::read(path);
    ASSERT_EQ(read.width, size);

    // Reference: the colour painted through the icon's alpha with cairo.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
    // Cairo wants a flush before its pixels are touched directly and a dirty mark afterwards;
    // without the mark it may go on drawing from what it knew before.
    cairo_surface_flush(mask);
    // Rows are stepped by cairo's stride, which may be wider than the 32 pixels of a row.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            cairo_image_surface_get_data(mask)[y * cairo_image_surface_get_stride(mask) + x] =
                icon.data()[(std::size_t(y) * size + x) * 4 + 3];
    cairo_surface_mark_dirty(mask);
    cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(ref);
    // The tint is cut down to whole 255ths before cairo sees it, so the reference starts from an
    // 8-bit colour.
    cairo_set_source_rgb(cr, int(255 * tint.red) / 255.0, int(255 * tint.green) / 255.0, int(255 * tint.blue) / 255.0);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_destroy(cr);
    cairo_surface_flush(ref);
    const unsigned char* rp = cairo_image_surface_get_data(ref);
    const int stride = cairo_image_surface_get_stride(ref);

    int worst = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            auto ours = read.at(x, y); // straight RGBA from libpng
            // An ARGB32 pixel is one 32-bit word in the machine's own byte order with
            // premultiplied channels. Reading it as a whole word lets the shifts below work on
            // either byte order.
            const std::uint32_t px = *reinterpret_cast<const std::uint32_t*>(rp + y * stride + x * 4);
            int a = int(px >> 24);
            EXPECT_EQ(ours[3], icon.data()[(std::size_t(y) * size + x) * 4 + 3]) << x << "," << y;
            // A clear pixel has no meaningful straight colour, so its channels are left out of the
            // comparison.
            if (a == 0) {
                EXPECT_EQ(ours[3], 0);
                continue;
            }
            // Compare premultiplied values.
            int refRGB[3] = {int((px >> 16) & 0xff), int((px >> 8) & 0xff), int(px & 0xff)};
            // Multiplying by alpha brings the straight PNG value back to the reference's form.
            // Collecting the largest difference gives one assertion for 32 * 32 * 3 values; the
            // limit of 2 leaves room for the roundings along the way.
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(ours[c] * ours[3] / 255 - refRGB[c]));
        }
    EXPECT_LE(worst, 2);
    // Half alpha gives half strength of the colour.
    auto half = read.at(size * 3 / 4, size / 4);
    EXPECT_EQ(half[3], 128);
    // This is the red byte of pixel (24, 8) before the file: full red at alpha 128 is stored as
    // about 128, whereas the PNG holds it as a straight colour.
    EXPECT_NEAR(tinted.data()[(std::size_t(size / 4) * size + size * 3 / 4) * 4], 128, 1);
    EXPECT_EQ(tinted.data()[(std::size_t(size - 1) * size) * 4 + 3], 0); // clear stays clear
    cairo_surface_destroy(ref);
    cairo_surface_destroy(mask);

    // No colour: the image itself.
    EXPECT_EQ(VoruzaDeviceUtilities::replaceWithColor(icon, std::nullopt).data(), icon.data());
}

TEST(CirraneKitAutolayoutUtilityTest, ShortcutsMakeTheRecordsInOrder)
{
    using A = ui::LayoutAttribute;
    using R = ui::LayoutRelation;
    auto super = ui::View::create({0, 0, 300, 200});
    auto view = ui::View::create();
    // The view needs its superview before the helpers run, because the pins name that superview as
    // their second item.
    super->addSubview(view);

    // The order of the returned list is part of the contract: left, right, top, bottom.
    auto pins = CirraneKitAutolayoutUtility::constraintsToPinToSuperViewInAllDirections(view);
    ASSERT_EQ(pins.size(), 4u);
    A edges[] = {A::Left, A::Right, A::Top, A::Bottom};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pins[i]->firstAttribute(), edges[i]);
        EXPECT_EQ(pins[i]->secondAttribute(), edges[i]);
        EXPECT_EQ(pins[i]->secondItem(), super);
        EXPECT_EQ(pins[i]->constant(), 0);
    }
    EXPECT_TRUE(super->constraints().empty()); // returned, not added
    auto centre = CirraneKitAutolayoutUtility::constraintsToCenterInSuperView(view, {5, -3});
    EXPECT_EQ(centre[0]->firstAttribute(), A::CenterX);
    EXPECT_EQ(centre[0]->constant(), 5);
    EXPECT_EQ(centre[1]->constant(), -3);
    EXPECT_FALSE(CirraneKitAutolayoutUtility::constraintToPinWidth(view, 40)->secondItem());

    // Unlike the builders above, this call adds its constraints itself: four end up on the
    // superview and three on the view.
    CirraneKitAutolayoutUtility::centerWithinAndFitToSuperViewKeepingAspectRatio(view, 0.5, {400, 300});
    struct Want {
        A attribute;
        R relation;
        bool onSuper;
        double multiplier, constant;
        float priority;
    };
    // The fits to the superview have priority 800 so that they can give way. In a 300 x 200
    // superview a width of 300 with the ratio 0.5 demands a height of 150, not 200, so both fits
    // cannot hold at once.
    std::vector<Want> superWants = {{A::Width, R::Equal, true, 1, 0, 800},
                                    {A::Height, R::Equal, true, 1, 0, 800},
                                    {A::CenterY, R::Equal, true, 1, 0, 1000},
                                    {A::CenterX, R::Equal, true, 1, 0, 1000}};
    std::vector<Want> viewWants = {{A::Width, R::LessThanOrEqual, false, 1, 400, ui::LayoutPriorityRequired},
                                   {A::Height, R::LessThanOrEqual, false, 1, 300, ui::LayoutPriorityRequired},
                                   {A::Height, R::Equal, false, 0.5, 0, 1000}};
    auto check = [&](const std::vector<ui::LayoutConstraintPtr>& got, const std::vector<Want>& want) {
        // The assertion leaves just this lambda, which protects the indexing below; the test then
        // carries on with the next list.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i]->firstItem(), view) << i;
            EXPECT_EQ(got[i]->firstAttribute(), want[i].attribute) << i;
            EXPECT_EQ(got[i]->relation(), want[i].relation) << i;
            EXPECT_EQ(got[i]->multiplier(), want[i].multiplier) << i;
            EXPECT_EQ(got[i]->constant(), want[i].constant) << i;
            EXPECT_EQ(got[i]->priority(), want[i].priority) << i;
        }
    };
    check(super->constraints(), superWants);
    check(view->constraints(), viewWants);
    // The table has no column for the second side, so the ratio is completed here: the view's
    // height is 0.5 times its own width.
    EXPECT_EQ(view->constraints()[2]->secondAttribute(), A::Width);
    EXPECT_EQ(view->constraints()[2]->secondItem(), view);
}
