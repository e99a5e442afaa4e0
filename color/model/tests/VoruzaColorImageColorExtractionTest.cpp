#include "color/model/VoruzaColorImageColorExtraction.h"
#include "color/model/VoruzaColorImagePixelData.h"

#include "color/model/tests/Reference.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <random>

namespace {

struct Pixels {
    unsigned long width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
    void set(unsigned long x, unsigned long y, unsigned long hex)
    {
        std::uint8_t* p = &bytes[(y * width + x) * 4];
        p[0] = std::uint8_t(hex >> 16), p[1] = std::uint8_t(hex >> 8), p[2] = std::uint8_t(hex), p[3] = 255;
    }
};

Pixels flat(unsigned long w, unsigned long h, unsigned long hex)
{
    Pixels p{w, h, std::vector<std::uint8_t>(w * h * 4)};
    for (unsigned long y = 0; y < h; ++y) {
        for (unsigned long x = 0; x < w; ++x) {
            p.set(x, y, hex);
        }
    }
    return p;
}

// Five vertical bands of distant hues, with a little noise so each band fills a few bins.
Pixels bands()
{
    Pixels p = flat(48, 40, 0);
    const unsigned long hues[] = {0xE02020, 0xE0E020, 0x20C040, 0x2040E0, 0xC020C0};
    std::minstd_rand random(5);
    for (unsigned long y = 0; y < p.height; ++y) {
        for (unsigned long x = 0; x < p.width; ++x) {
            unsigned long hex = hues[x * 5 / p.width];
            int jitter = int(random() % 9) - 4;
            auto channel = [&](int shift) {
                return static_cast<unsigned long>(std::clamp(int((hex >> shift) & 0xFF) + jitter, 0, 255)) << shift;
            };
            p.set(x, y, channel(16) | channel(8) | channel(0));
        }
    }
    return p;
}

struct Result {
    std::vector<unsigned long> hex;
    std::vector<std::pair<int, int>> points;
    bool operator==(const Result&) const = default;
};

Result run(ImageHarmony& harmony)
{
    Result r;
    for (const auto& c : harmony.getColors()) {
        r.hex.push_back(c->rgb()->hex());
    }
    for (const auto& p : harmony.getPoints()) {
        r.points.emplace_back(p.x, p.y);
    }
    return r;
}

Result extract(const Pixels& p, int style, unsigned count = 5)
{
    ImageHarmony harmony;
    harmony.extractColorsWithBitMapData(BitmapData(p.bytes.data(), p.width, p.height), VoruzaHarmonyColorStyle(style),
                                        count);
    return run(harmony);
}

Result reference(const Pixels& p, int style, unsigned count = 5)
{
    auto input = ns::Dictionary::create();
    input->setObject(p.width, "width");
    input->setObject(p.height, "height");
    auto bytes = ns::Array::create();
    for (auto b : p.bytes) {
        bytes->addObject(int(b));
    }
    input->setObject(bytes, "pixels");
    input->setObject(style, "style");
    input->setObject(count, "count");
    int status = -1;
    auto path = std::filesystem::temp_directory_path() / ("color-extraction-" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream out(path);
        out << *ns::JSONSerialization::dataWithJSONObject(input);
    }
    std::string output =
        ns::testing::run(ns::testing::python3() + " " PELLOC_SOURCE_DIR "/color/model/tests/extraction_reference.py " +
                             ns::testing::shellQuoted(path.string()) + " 2>&1",
                         &status);
    std::filesystem::remove(path);
    EXPECT_EQ(status, 0) << output;
    auto value = ns::JSONSerialization::JSONObjectWithData(output);
    Result r;
    if (!value || !value->dictionary()) {
        ADD_FAILURE() << output;
        return r;
    }
    for (const auto& h : *value->dictionary()->objectForKey("hex").array()) {
        r.hex.push_back(h.unsignedValue());
    }
    for (const auto& pt : *value->dictionary()->objectForKey("points").array()) {
        r.points.emplace_back(int(at(pt, 0)), int(at(pt, 1)));
    }
    return r;
}

TEST(VoruzaColorExtractionTest, AgreesWithTheReference)
{
    EXPECT_TRUE(extract(flat(0, 0, 0), 0).hex.empty());
    unsigned long count = 9, hex[5], coords[10];
    VoruzaColorImageColorExtraction::extractColorFromImageWithData(nullptr, 0, 0, &count, hex, coords, 0);
    EXPECT_EQ(count, 0u);

    Pixels one = flat(12, 9, 0x3C8DBC);
    Result single = extract(one, 0);
    ASSERT_EQ(single.hex.size(), 1u);
    EXPECT_EQ(single, reference(one, 0));
    EXPECT_EQ(single.points[0], (std::pair{0, 0}));

    Pixels five = bands();
    Result got = extract(five, 0);
    ASSERT_EQ(got.hex.size(), 5u);
    EXPECT_EQ(got, reference(five, 0));
    double previousHue = 361;
    for (std::size_t i = 0; i < got.hex.size(); ++i) {
        auto color = VoruzaColor::initWithHex(got.hex[i]);
        EXPECT_LE(color->hsv()->h(), previousHue);
        previousHue = color->hsv()->h();
        // Located in the band of its own hue.
        const int band = got.points[i].first * 5 / int(five.width);
        auto there = VoruzaColor::initWithHex(BitmapData(five.bytes.data(), five.width, five.height)
                                                  .getPixelWithX(got.points[i].first, got.points[i].second));
        EXPECT_NEAR(std::remainder(there->hsv()->h() - color->hsv()->h(), 360.0), 0, 20) << i << " band " << band;
    }

    VoruzaColorImageColorExtraction::extractColorFromImageWithData(five.bytes.data(), five.width, five.height, &count,
                                                                   hex, coords, 0);
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(hex[4], got.hex[4]);
    EXPECT_EQ(int(coords[9]), got.points[4].second);

    for (int style : {1, 2, 3, 4, 9}) {
        EXPECT_EQ(extract(five, style), reference(five, style)) << style;
    }
}

TEST(VoruzaColorExtractionTest, StylesAndMaths)
{
    struct Row {
        int style;
        double ce, shs;
    };
    for (auto row : {Row{0, 0.5, 0}, Row{1, 0.88, 0.75}, Row{2, -0.8, -0.8}, Row{3, -0.8, 0.6}, Row{4, 0.6, -0.7},
                     Row{42, 0.5, 0}}) {
        VoruzaHarmonyColorStyle style(row.style);
        EXPECT_EQ(style.colorfulnessEnhancement(), row.ce) << row.style;
        EXPECT_EQ(style.shadowHighlightSuppression(), row.shs) << row.style;
        EXPECT_EQ(style.hardCoreInteractionRadius(), 4.0);
    }
    EXPECT_EQ(VoruzaImageHarmonyMath::suppressionValue(100, 0), 1);
    EXPECT_NEAR(VoruzaImageHarmonyMath::cubicSigmoid(0.25), 3 * 0.0625 - 2 * 0.015625, 1e-15);
    EXPECT_EQ(VoruzaImageHarmonyMath::tripleCubicSigmoidWithX(5, 2, 1), 1);
}

TEST(VoruzaColorExtractionTest, PixelSearchStopsUnderThirteen)
{
    auto target = VoruzaColor::initWithHex(0x646464);
    for (auto [second, expected] : {std::pair{0x666666ul, 1}, std::pair{0x676664ul, 2}}) {
        Pixels p = flat(3, 1, 0);
        p.set(0, 0, 0x676664); // squared distance 13
        p.set(1, 0, second);   // 12 stops the search; 13 does not
        p.set(2, 0, 0x646464);
        ImageHarmony harmony;
        harmony.extractColorsWithBitMapData(BitmapData(p.bytes.data(), 3, 1), VoruzaHarmonyColorStyle(0), 0);
        EXPECT_EQ(harmony.findPixel(*target).x, expected);
    }
}

TEST(VoruzaColorExtractionTest, ProgressivePassesAndMoodChanges)
{
    Pixels five = bands();
    BitmapData bitmap(five.bytes.data(), five.width, five.height);
    ImageHarmony progressive;
    for (auto [x, y] : {std::pair{0u, 0u}, {1u, 0u}, {0u, 1u}, {1u, 1u}}) {
        progressive.extractColorsProgressiveWithBitMapData(bitmap, VoruzaHarmonyColorStyle(0), 5, 2, 2, x, y);
    }
    EXPECT_EQ(run(progressive), extract(five, 0));

    ImageHarmony fresh;
    fresh.changeColorMoodWithColorStyle(VoruzaHarmonyColorStyle(2), 5);
    EXPECT_TRUE(fresh.getColors().empty());

    ImageHarmony harmony;
    harmony.extractColorsWithBitMapData(bitmap, VoruzaHarmonyColorStyle(0), 5);
    const Result muted = extract(five, 2);
    std::fill(five.bytes.begin(), five.bytes.end(), 0);
    harmony.changeColorMoodWithColorStyle(VoruzaHarmonyColorStyle(2), 5);
    EXPECT_EQ(run(harmony).hex, muted.hex);
}

// An image of four coloured quadrants, easy to tell turned from upright.
cg::Image quadrants(int w, int h, cg::ImageOrientation orientation)
{
    auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    const cg::Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        context->setFillColor(colors[i]);
        context->fillRect(cg::Rect((i % 2) * w / 2.0, (i / 2) * h / 2.0, w / 2.0, h / 2.0));
    }
    return context->makeImage().withScale(1, orientation);
}

TEST(VoruzaColorPixelDataTest, BuffersAreUprightAndSampled)
{
    for (int o = 0; o < 8; ++o) {
        SCOPED_TRACE(o);
        auto image = quadrants(20, 12, cg::ImageOrientation(o));
        auto buffer = VoruzaColorImagePixelData::createFromImage(image, 1);
        ASSERT_TRUE(buffer);
        const cg::Size size = image.size();
        ASSERT_EQ(buffer->xsize(), std::size_t(size.width));
        ASSERT_EQ(buffer->ysize(), std::size_t(size.height));
        // The same image drawn upright by the graphics layer.
        auto upright =
            cg::BitmapContext::create(int(size.width), int(size.height), cg::PixelFormat::RGBA8Premultiplied);
        upright->drawImage(image, cg::Rect(0, 0, size.width, size.height));
        cg::Image want = upright->makeImage();
        for (int y = 0; y < int(size.height); ++y) {
            ASSERT_EQ(0, std::memcmp(want.row(y), buffer->data() + y * buffer->ystep(), buffer->xsize() * 4))
                << "row " << y;
        }
    }

    auto right = VoruzaColorImagePixelData::createFromImage(quadrants(100, 50, cg::ImageOrientation::Right), 2);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->xsize(), 25u);
    EXPECT_EQ(right->ysize(), 50u);

    Pixels p = flat(4, 5, 0);
    p.set(0, 3, 0xFF8000);
    VoruzaColorImagePixelData sampled(p.bytes, 4, 5);
    auto value = sampled.pointSampleColorAtXY({-5, 2.5});
    ASSERT_TRUE(value);
    EXPECT_EQ(value->components()[0], 1);
    EXPECT_FLOAT_EQ(float(value->components()[1]), 128 / 255.0f);
    EXPECT_EQ(sampled.pointSampleColorAtUV({0, 0.6})->components()[0], 1);

    EXPECT_EQ(VoruzaColorImagePixelData::createFromImage(quadrants(10, 10, cg::ImageOrientation::Up), 0), nullptr);
    EXPECT_EQ(VoruzaColorImagePixelData::createFromImage(quadrants(10, 10, cg::ImageOrientation::Up), -1), nullptr);
    auto huge = quadrants(10, 10, cg::ImageOrientation::Up).withScale(1e-7, cg::ImageOrientation::Up);
    EXPECT_EQ(VoruzaColorImagePixelData::createFromImage(huge, 1), nullptr);
}

TEST(VoruzaColorPixelDataTest, AViewBecomesAnImageOfItsPixels)
{
    auto screen = ui::Screen::mainScreen();
    const double scale = screen->scale();
    screen->setScale(2);
    auto view = ui::View::create(cg::Rect(0, 0, 30, 20));
    view->setBackgroundColor(cg::Color{0, 0, 1, 1});
    auto inner = ui::View::create(cg::Rect(0, 0, 15, 10));
    inner->setBackgroundColor(cg::Color{1, 0, 0, 1});
    view->addSubview(inner);
    cg::Image image = VoruzaColorImagePixelData::createSourceImageWithView(*view);
    screen->setScale(scale);
    EXPECT_EQ(image.scale(), 1);
    ASSERT_EQ(image.width(), 60);
    ASSERT_EQ(image.height(), 40);
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR")) {
        cg::writeImageFile(image, (std::filesystem::path(dir) / "color_view_snapshot.png").string(),
                           cg::ImageType::PNG);
    }
    auto rgba = image.converted(cg::PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(rgba.row(5)[5 * 4], 255);       // red corner
    EXPECT_EQ(rgba.row(30)[50 * 4 + 2], 255); // blue elsewhere
}

} // namespace
