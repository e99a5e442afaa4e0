/*
 * Checks how SetParamsFromGUID turns a brush preset held in a ResolverCache into engine
 * Parameters, and how it supplies the main texture. Presets are written as JSON by small builders,
 * merged into a cache, mapped, and then read back key by key through expectValue. One test passes
 * the result on to a Stroker to see that the engine obeys it. The texture tests use Stored, which
 * writes a brush folder to disk and loads it through a LocalClient, so that image reading runs on
 * real files.
 */
#include "brushdata/SetParamsFromGUID.h"

#include "brushdata/LocalClient.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/RibbonBrush.h"
#include "brushdata/Texture.h"

#include "engine/brushengine/Parameters.h"
#include "engine/brushengine/Stroker.h"

#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <variant>
#include "platform/foundation/testing/RemoveTree.h"

namespace set_params_from_guid_test {

namespace {

using namespace storetest;
using brushdata::LocalClient;
using brushdata::ResolverCache;
using BrushEngine::Parameters;
using BrushEngine::Value;

const std::string kBrush = "11111111-2222-3333-4444-555555555555";
// Serves as the GUID in the asset's JSON, as the preset's reference to the texture and as the stem
// of the files on disk; the three must agree for the texture to be found.
const std::string kTexture = "AAAAAAAA-0000-0000-0000-000000000001";

// Stands for a key that is either missing or present with a null value; expectValue accepts both.
struct Unset {};
using Expected = std::variant<Unset, double, bool, std::string>;

// The kind is asserted before the value is read, so a wrong type fails cleanly instead of
// dereferencing nothing. An ASSERT leaves only this function, so the caller goes on to check its
// remaining keys.
void expectValue(const Parameters& p, const std::string& key, const Expected& expected)
{
    SCOPED_TRACE(key);
    const Value* v = p.Find(key);
    if (std::holds_alternative<Unset>(expected)) {
        EXPECT_TRUE(!v || v->kind() == Value::kNull);
    } else if (auto* n = std::get_if<double>(&expected)) {
        ASSERT_TRUE(v && v->kind() == Value::kNumber);
        EXPECT_DOUBLE_EQ(v->number(), *n);
    } else if (auto* b = std::get_if<bool>(&expected)) {
        ASSERT_TRUE(v && v->kind() == Value::kBoolean);
        EXPECT_EQ(v->boolean(), *b);
    } else {
        ASSERT_TRUE(v && v->string());
        EXPECT_EQ(*v->string(), std::get<std::string>(expected));
    }
}

std::string variant(int control, double jitter)
{
    return R"({"class": "brushVariant", "brushVariantType": )" + num("int32", control) + R"(, "jitter": )" +
           unit("percent", jitter) + "}";
}

// The diameter is 40 pixels, the spacing 30 percent and the size jitter 12 percent, which is where
// 80 (at scale 2), 30 and 12 in the table come from. The angle settings and the switch are left to
// the caller.
std::string sampled(int angleControl, double angleJitter, bool tipDynamics, int sizeControl = 0)
{
    return preset("sampledBrush", kBrush, "", "", "", "",
                  R"("diameter": )" + unit("pixel", 40) + R"(, "spacing": )" + unit("percent", 30),
                  R"("useTipDynamics": )" + num("bool", tipDynamics) + R"(, "angleDynamics": )" +
                      variant(angleControl, angleJitter) + R"(, "sizeVariant": )" + variant(sizeControl, 12));
}

// Every setting has a different number, so a mix-up shows: pressurewidth 7 stays pressurewidth,
// pressureflow 9 arrives as pressureopacity, and flow 80 arrives as opacity. With no texture
// given, the reference is an empty string.
std::string ribbon(int split, const std::string& texture = "")
{
    return preset("ribbonBrush", kBrush, "", texture, "", "",
                  R"("diameter": )" + unit("pixel", 20) + R"(, "wrapmode": )" + unit("none", 1) + R"(, "splitmode": )" +
                      unit("none", split) + R"(, "pressurewidth": )" + unit("pixel", 7) + R"(, "pressureflow": )" +
                      unit("percent", 9) + R"(, "flow": )" + unit("percent", 80));
}

// Expected strings are wrapped in std::string, since a bare literal could turn into a bool in the
// variant under the first C++17 rules. Numbers need their decimal point, because an int does not
// select the double alternative.
struct Case {
    const char* name;
    std::string preset;
    std::vector<std::pair<std::string, Expected>> expected;
};

TEST(SetParamsFromGUIDTest, BrushSettingsBecomeEngineParameters)
{
    // All cases run at scale 2, so a 40 pixel diameter becomes width 80 and a 20 pixel one 40,
    // while the ribbon's pressurewidth of 7 is not scaled. Angle control 5 sets only
    // rotateinitial, 6 sets only rotate, 0 sets both to false, and 3 leaves both unset. With the
    // dynamics switch off, control 5 and jitter 50 are ignored and read as zero; with it on,
    // jitter 50 becomes a randrotation of 180. Each case lists only the keys it cares about.
    const std::vector<Case> cases = {
        {"angle control 5",
         sampled(5, 0, true),
         {{"mode", std::string("splat")},
          {"width", 80.0},
          {"spacing", 30.0},
          {"rotate", false},
          {"rotateinitial", true},
          {"ustart", 0.0},
          {"uend", 100.0},
          {"antialiase", 1.0},
          {"guid", kBrush},
          {"targetapplication", std::string("app")},
          {"monochrome", true},
          {"color", 4278190080.0},
          {"version", 1.0},
          {"split", Unset{}},
          {"wrapmode", Unset{}}}},
        {"angle control 6", sampled(6, 0, true), {{"rotate", true}, {"rotateinitial", false}}},
        {"angle control 0", sampled(0, 0, true), {{"rotate", false}, {"rotateinitial", false}}},
        {"angle control 3", sampled(3, 0, true), {{"rotate", Unset{}}, {"rotateinitial", Unset{}}}},
        {"switch off reads control 0", sampled(5, 50, false), {{"rotate", false}, {"randrotation", 0.0}}},
        {"jitter 50", sampled(0, 50, true), {{"randrotation", 180.0}, {"pspressurewidth", false}}},
        {"size control 2", sampled(0, 0, true, 2), {{"pspressurewidth", true}, {"randsize", 12.0}}},
        {"split 2",
         ribbon(2),
         {{"mode", std::string("ended")},
          {"split", std::string("hard")},
          {"wrapmode", std::string("repeat")},
          {"width", 40.0},
          {"pressurewidth", 7.0},
          {"pressureopacity", 9.0},
          {"opacity", 80.0},
          {"spacing", 100.0},
          {"pspressurewidth", false}}},
        {"split 1", ribbon(1), {{"split", std::string("none")}}},
        {"vector",
         preset("vectorBrush", kBrush, "", "", "", "", R"("diameter": )" + unit("pixel", 10)),
         {{"mode", std::string("vector")},
          {"wrapmode", std::string("stretch")},
          {"binarize", 50.0},
          {"fade", 0.0},
          {"opacity", 100.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one GUID, and Parameters already filled for a brush are left alone, so
        // each case needs a new cache and a new Parameters.
        ResolverCache cache;
        ASSERT_EQ(cache.mergeActionDataJSON(c.preset, false), kBrush);
        Parameters p;
        EXPECT_TRUE(brushdata::SetParamsFromGUID(p, &cache, nullptr, kBrush, 2, {}, false));
        for (const auto& [key, expected] : c.expected)
            expectValue(p, key, expected);
        // Asked again, even at another scale, nothing changes.
        p["width"].SetNumber(-1);
        // Mapping again at scale 3 would write 120 for the 40 pixel brush, so the -1 surviving
        // shows that the call returned early, still with true.
        EXPECT_TRUE(brushdata::SetParamsFromGUID(p, &cache, nullptr, kBrush, 3, {}, false));
        expectValue(p, "width", -1.0);
    }
}

// The engine reads the mapping's pressure switch: a sampled brush whose size follows pressure draws a fifth of
// its 40 px at pressure 0.2 and four fifths at 0.8; without the switch both are 40 px.
TEST(SetParamsFromGUIDTest, ASampledBrushsWidthFollowsPressureWhenItsSwitchSaysSo)
{
    for (const int sizeControl : {2, 0}) {
        SCOPED_TRACE(sizeControl);
        ResolverCache cache;
        ASSERT_EQ(cache.mergeActionDataJSON(sampled(0, 0, true, sizeControl), false), kBrush);
        Parameters p;
        // Scale 1 keeps the width at the preset's 40 pixels, so the numbers below are pixels of
        // the brush itself.
        ASSERT_TRUE(brushdata::SetParamsFromGUID(p, &cache, nullptr, kBrush, 1, {}, false));
        BrushEngine::Stroker stroker;
        ASSERT_TRUE(stroker.Setup(p));
        // Lays a straight line of 51 points, 4 units apart, at one steady pressure and no speed,
        // so that pressure is the only thing that can change the width.
        auto widthAt = [&](float pressure) {
            std::vector<BrushEngine::Vec2f> points;
            for (int i = 0; i <= 50; ++i)
                points.push_back(BrushEngine::Vec2f{4.0f * float(i), 0});
            // The engine's pressure scale: 500 is full pressure.
            const std::vector<float> pressures(points.size(), pressure * 500), speeds(points.size(), 0);
            std::vector<BrushEngine::Vec2f> directions;
            std::vector<float> halfWidths, opacities, lengths;
            std::vector<BrushEngine::ColorRGBA8> colours;
            stroker.PreTriangulate(points, pressures, speeds, {}, {}, directions, halfWidths, opacities, lengths,
                                   colours);
            // Index 25 is the middle of the 51 points, far from both ends; the engine reports half
            // widths, hence the doubling.
            return 2 * halfWidths[25];
        };
        const bool follows = sizeControl == 2;
        EXPECT_NEAR(widthAt(0.2f), follows ? 8 : 40, 1e-3);
        EXPECT_NEAR(widthAt(0.8f), follows ? 32 : 40, 1e-3);
    }
}

TEST(SetParamsFromGUIDTest, UnknownAndUnmappedBrushesSetNothing)
{
    ResolverCache cache;
    Parameters p;
    // A GUID the cache does not know gives false and leaves the Parameters empty.
    EXPECT_FALSE(brushdata::SetParamsFromGUID(p, &cache, nullptr, kBrush, 1, {}, false));
    EXPECT_EQ(p.size(), 0u);
    ASSERT_EQ(cache.mergeActionDataJSON(preset("advancedSampledBrush", kBrush, "", "", "", ""), false), kBrush);
    // Here the brush is found but its class has no mapping: the answer is true although nothing
    // was written. A true result therefore does not promise that any key exists.
    EXPECT_TRUE(brushdata::SetParamsFromGUID(p, &cache, nullptr, kBrush, 1, {}, false));
    EXPECT_EQ(p.size(), 0u);
}

// A ribbon brush stored on disk with a texture of the given bounds, mode and image.
struct Stored {
    fs::path root = scratch("params");
    ResolverCache cache;
    // Holds a pointer to the cache, so it must stay declared after it: members are built in order
    // and destroyed in reverse, which keeps the cache alive for as long as the store.
    LocalClient store{&cache, false};
    Stored(int xmin, int ymin, int xmax, int ymax, bool rgba, const pngtest::Bytes& png)
    {
        const fs::path folder = root / "Brushes" / "b";
        fs::create_directories(folder);
        writeFile(folder / "brush.json", ribbon(0, kTexture));
        writeFile(folder / (kTexture + ".json"),
                  assetJSON(kTexture, xmin, ymin, xmax, ymax, rgba ? "rgba" : "gray", rgba ? 3 : 0));
        // A colour texture is stored as GUID.png and a grey one as GUID.c55.png, the same names
        // that PNGURL gives; under any other name the image would not be found.
        writeFile(folder / (kTexture + (rgba ? ".png" : ".c55.png")), png);
        // The files must all be written before this point, because LoadAll reads the folder as it
        // stands.
        store.setDataDirectory(root.string());
        store.LoadAll();
    }
    ~Stored() { (void)ns::testing::removeTree(root); }
};

TEST(SetParamsFromGUIDTest, TexturesBecomeTheMainTexture)
{
    for (bool rgba : {true, false}) {
        SCOPED_TRACE(rgba);
        std::vector<pngtest::Bytes> rows;
        const pngtest::Bytes png = noisyPNG(5, 3, rgba, 9, &rows);
        // Bounds from (2, 2) to (7, 5) give 5 by 3, the size of the PNG. Starting away from zero
        // catches code that takes xmax and ymax for the size.
        Stored s(2, 2, 7, 5, rgba, png);
        Parameters p;
        ASSERT_TRUE(brushdata::SetParamsFromGUID(p, &s.cache, &s.store, kBrush, 1, {}, true));
        const Value* texture = p.Find("maintexture");
        ASSERT_TRUE(texture && texture->image());
        const BrushEngine::Image& image = *texture->image();
        ASSERT_EQ(image.width, 5u);
        ASSERT_EQ(image.height, 3u);
        ASSERT_EQ(image.channels, rgba ? 4u : 1u);
        // A colour texture brings its own colours, so monochrome is false and no colour is set; a
        // grey one only shapes the stroke and gets the fixed colour.
        expectValue(p, "monochrome", !rgba);
        if (rgba)
            expectValue(p, "color", Unset{});
        else
            expectValue(p, "color", 4278190080.0);
        // The engine gets blue, green, red, alpha: libpng's own read of the file, byte for byte.
        const pngtest::Bytes reference = pngtest::readBGRA(png);
        // 5 times 3 makes 15 pixels. Pixel 7, for example, is row 1, column 2 in the grey image
        // and bytes 28 to 31 in the colour one.
        for (std::size_t i = 0; i < 15; ++i) {
            if (rgba) {
                ASSERT_EQ(pngtest::Bytes(image.pixels.get() + 4 * i, image.pixels.get() + 4 * i + 4),
                          pngtest::Bytes(reference.begin() + 4 * i, reference.begin() + 4 * i + 4));
            } else {
                ASSERT_EQ(image.pixels[i], rows[i / 5][i % 5]);
            }
        }
    }
}

TEST(SetParamsFromGUIDTest, TexturesWithoutAUsableSizeGetNoMainTexture)
{
    const pngtest::Bytes png = noisyPNG(5, 3, true, 9);
    // Width 0, bounds running backwards, and an image past the budget.
    for (auto [xmin, xmax, ymax] : {std::tuple{4, 4, 3}, {7, 2, 3}, {0, 8192, 4096}}) {
        SCOPED_TRACE(xmax);
        // The PNG stays a readable 5 by 3 in every round, so the bounds alone cause the refusal.
        // At four bytes a pixel, 8192 by 4096 would take 134,217,728 bytes.
        Stored s(xmin, 0, xmax, ymax, true, png);
        Parameters p;
        // A texture that cannot be used does not fail the call: the other settings are still
        // written, and monochrome is true although the texture is marked rgba, since no image came
        // through.
        EXPECT_TRUE(brushdata::SetParamsFromGUID(p, &s.cache, &s.store, kBrush, 1, {}, true));
        EXPECT_EQ(p.Find("maintexture"), nullptr);
        expectValue(p, "monochrome", true);
        expectValue(p, "version", 1.0);
    }
    // With loadImages and no texture at all, nothing is set.
    ResolverCache cache;
    cache.mergeActionDataJSON(ribbon(0), false);
    Parameters p;
    // The same textureless ribbon succeeds in the table above, where loadImages is false; asking
    // for images is what turns the missing texture into a failure.
    EXPECT_FALSE(brushdata::SetParamsFromGUID(p, &cache, nullptr, kBrush, 1, {}, true));
    EXPECT_EQ(p.size(), 0u);
}

TEST(SetParamsFromGUIDTest, AGivenImageIsUsedAndNoFileIsRead)
{
    Stored s(0, 0, 5, 3, true, noisyPNG(5, 3, true, 9));
    BrushEngine::ImageRef given;
    // 2 by 2 differs from the stored 5 by 3, so the two images could not be confused.
    given->ResizeImage(2, 2, 4);
    Parameters p;
    ASSERT_TRUE(brushdata::SetParamsFromGUID(p, &s.cache, &s.store, kBrush, 1, given, true));
    // Equal pointers mean that the Parameters refer to the caller's image itself and not to a copy
    // of its pixels.
    EXPECT_EQ(p.Find("maintexture")->image(), given.get());
    // The texture holding no data proves that the given image was taken before any file was read,
    // even with loadImages true.
    EXPECT_FALSE(brushdata::RibbonBrush::Get(&s.cache, kBrush)->GetTexture()->HasData());
}

} // namespace

namespace {

TEST(SetParamsFromGUIDTest, BoundsLargerThanTheImageWriteNothing)
{
    for (bool rgba : {true, false}) {
        // The bounds promise 8 by 8 while the PNG has 5 by 3, so copying by the bounds would run
        // past the decoded rows.
        Stored s(0, 0, 8, 8, rgba, noisyPNG(5, 3, rgba, 9));
        Parameters p;
        ASSERT_TRUE(brushdata::SetParamsFromGUID(p, &s.cache, &s.store, kBrush, 1, {}, true));
        const BrushEngine::Image* image = p.Find("maintexture")->image();
        ASSERT_TRUE(image);
        // The image is still created and handed over, but each of its bytes is zero: no part of
        // the smaller picture is copied in.
        EXPECT_TRUE(std::all_of(image->pixels.get(), image->pixels.get() + image->ByteCount(),
                                [](std::uint8_t b) { return b == 0; }));
        // The texture does hold data afterwards, so the blank image does not come from a file that
        // failed to load.
        EXPECT_TRUE(brushdata::RibbonBrush::Get(&s.cache, kBrush)->GetTexture()->HasData());
    }
}

} // namespace

} // namespace set_params_from_guid_test
