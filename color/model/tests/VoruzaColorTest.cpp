#include "color/model/VoruzaColor.h"

#include "color/model/tests/Reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

TEST(VoruzaColorTest, ConversionsAgreeWithTheReference)
{
    std::minstd_rand random(84);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::array<double, 3>> colors = {{1, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0.5, 0.5, 0.5}, {0.02, 0.03, 0.01}};
    while (colors.size() < 1000) {
        colors.push_back({unit(random), unit(random), unit(random)});
    }
    auto input = ns::Array::create();
    for (const auto& c : colors) {
        input->addObject(ns::Array::create({c[0], c[1], c[2]}));
    }
    ns::Value expected = colorReference("conversions", input);
    ASSERT_EQ(expected.array()->count(), colors.size());

    for (std::size_t i = 0; i < colors.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& want = *expected.array()->objectAtIndex(i).dictionary();
        auto color = VoruzaColor::create();
        color->setRawR(colors[i][0], colors[i][1], colors[i][2]);
        const auto& hsv = color->hsv();
        // colorsys gives no hue for greys; ours keeps the record's own, 0 for a new one.
        EXPECT_NEAR(hsv->rawH(), at(want.objectForKey("hsv"), 0), 1e-9);
        EXPECT_NEAR(hsv->rawS(), at(want.objectForKey("hsv"), 1), 1e-9);
        EXPECT_NEAR(hsv->rawV(), at(want.objectForKey("hsv"), 2), 1e-9);

        color = VoruzaColor::create();
        color->setRawR(colors[i][0], colors[i][1], colors[i][2]);
        const auto& xyz = color->xyz();
        EXPECT_NEAR(xyz->rawX(), at(want.objectForKey("xyz"), 0), 1e-9);
        EXPECT_NEAR(xyz->rawY(), at(want.objectForKey("xyz"), 1), 1e-9);
        EXPECT_NEAR(xyz->rawZ(), at(want.objectForKey("xyz"), 2), 1e-9);
        const auto& lab = color->lab();
        EXPECT_NEAR(lab->l(), at(want.objectForKey("lab"), 0), 1e-9);
        EXPECT_NEAR(lab->a(), at(want.objectForKey("lab"), 1), 1e-9);
        EXPECT_NEAR(lab->b(), at(want.objectForKey("lab"), 2), 1e-9);
    }

    auto red = VoruzaColor::initWithHex(0xFF0000);
    EXPECT_NEAR(red->lab()->l(), 53.23, 0.005);
    EXPECT_NEAR(red->lab()->a(), 80.11, 0.005);
    EXPECT_NEAR(red->lab()->b(), 67.22, 0.005);

    auto white = VoruzaColor::initWithHex(0xFFFFFF);
    EXPECT_EQ(white->xyz()->rawX(), 1);
    EXPECT_EQ(white->xyz()->rawY(), 1);
    EXPECT_EQ(white->xyz()->rawZ(), 1);
    EXPECT_EQ(white->lab()->rawL(), 1);
    EXPECT_DOUBLE_EQ(white->lab()->rawA(), 128.0 / 255);
    EXPECT_DOUBLE_EQ(white->lab()->rawB(), 128.0 / 255);
    EXPECT_EQ(white->lab()->displayL(), 100);
    EXPECT_EQ(white->lab()->displayA(), 0);
}

TEST(VoruzaColorTest, LabAndHsvRoundTripsKeepTheHexOnAGrid)
{
    for (int r = 0; r < 18; ++r) {
        for (int g = 0; g < 18; ++g) {
            for (int b = 0; b < 18; ++b) {
                unsigned long hex = (r * 15ul) << 16 | (g * 15ul) << 8 | b * 15ul;
                auto source = VoruzaColor::initWithHex(hex);
                const auto& lab = source->lab();
                auto viaLab = VoruzaColor::create();
                viaLab->setRawL(lab->rawL(), lab->rawA(), lab->rawB());
                EXPECT_EQ(viaLab->hex(), hex) << std::hex << hex;

                const auto& hsv = source->hsv();
                auto viaHsv = VoruzaColor::create();
                viaHsv->setRawH(hsv->rawH(), hsv->rawS(), hsv->rawV());
                EXPECT_EQ(viaHsv->hex(), hex) << std::hex << hex;
            }
        }
    }
}

struct MasterCase {
    const char* name;
    std::function<void(VoruzaColor&)> run;
};

class VoruzaColorMasterTest : public ::testing::TestWithParam<MasterCase> {};

TEST_P(VoruzaColorMasterTest, Case)
{
    auto color = VoruzaColor::create();
    GetParam().run(*color);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoruzaColorMasterTest,
    ::testing::Values(MasterCase{"InitIsBlack",
                                 [](VoruzaColor& c) {
                                     EXPECT_EQ(c.hex(), 0u);
                                     EXPECT_EQ(c.lastChanged(), kVoruzaColorSpaceRGB);
                                     EXPECT_EQ(c.hsv()->h(), 0);
                                     EXPECT_EQ(c.hsv()->s(), 0);
                                     EXPECT_EQ(c.hsv()->v(), 0);
                                     EXPECT_EQ(c.cmyk()->c(), 0);
                                     EXPECT_EQ(c.cmyk()->k(), 100);
                                 }},
                      MasterCase{"HexIgnoresBit24",
                                 [](VoruzaColor&) {
                                     auto plain = VoruzaColor::initWithHex(0x336699);
                                     auto high = VoruzaColor::initWithHex(0x1336699);
                                     EXPECT_EQ(high->hex(), 0x336699u);
                                     EXPECT_EQ(high->rgb()->rawB(), plain->rgb()->rawB());
                                 }},
                      MasterCase{"RawWritesClamp",
                                 [](VoruzaColor& c) {
                                     c.setRawR(2, -1, 0.5);
                                     EXPECT_EQ(c._rgb()->rawR(), 1);
                                     EXPECT_EQ(c._rgb()->rawG(), 0);
                                     EXPECT_EQ(c._rgb()->rawB(), 0.5);
                                     EXPECT_EQ(c.hex() & 0xFF, 0x7Fu);
                                 }},
                      MasterCase{"HueWraps",
                                 [](VoruzaColor& c) {
                                     c.setH(400, 50, 50);
                                     EXPECT_NEAR(c._hsv()->rawH(), 1.0 / 9, 1e-12);
                                     EXPECT_NEAR(c._hsv()->h(), 40, 1e-9);
                                 }},
                      MasterCase{"ReadingRgbOfAGreyMakesItMaster",
                                 [](VoruzaColor& c) {
                                     c.setH(180, 0, 80);
                                     EXPECT_EQ(c.lastChanged(), kVoruzaColorSpaceHSV);
                                     EXPECT_EQ(c.rgb()->displayR(), 204u);
                                     EXPECT_EQ(c.rgb()->displayG(), 204u);
                                     EXPECT_EQ(c.rgb()->displayB(), 204u);
                                     EXPECT_EQ(c.lastChanged(), kVoruzaColorSpaceRGB);
                                     EXPECT_EQ(c.validSpaces(), kVoruzaColorSpaceRGB);
                                     EXPECT_EQ(c.hsv()->h(), 0);
                                     EXPECT_EQ(c.hsv()->s(), 0);
                                     EXPECT_NEAR(c.hsv()->v(), 80, 1e-9);
                                 }},
                      MasterCase{"CmykComesBackAsKeyOnly",
                                 [](VoruzaColor& c) {
                                     c.setC(50, 50, 50, 50);
                                     EXPECT_EQ(c.rgb()->displayR(), 64u);
                                     EXPECT_EQ(c.rgb()->displayB(), 64u);
                                     EXPECT_EQ(c.lastChanged(), kVoruzaColorSpaceRGB);
                                     const auto& cmyk = c.cmyk();
                                     EXPECT_EQ(cmyk->displayC(), 0);
                                     EXPECT_EQ(cmyk->displayM(), 0);
                                     EXPECT_EQ(cmyk->displayY(), 0);
                                     EXPECT_EQ(cmyk->displayK(), 75);
                                     EXPECT_EQ(c.lastChanged(), kVoruzaColorSpaceCMYK);
                                 }},
                      MasterCase{"SameRawWriteTwiceChangesNothing",
                                 [](VoruzaColor& c) {
                                     c.setRawH(0.25, 1, 1);
                                     EXPECT_EQ(c.hex(), 0x7FFF00u); // 127.5 rounds down
                                     int valid = c.validSpaces(), master = c.lastChanged();
                                     c.setRawH(0.25, 1, 1);
                                     EXPECT_EQ(c.validSpaces(), valid);
                                     EXPECT_EQ(c.lastChanged(), master);
                                 }},
                      MasterCase{"ACopyKeepsAnsweringItsOldRgb",
                                 [](VoruzaColor& c) {
                                     c.set_hex(0xFF0000);
                                     (void)c.cmyk();
                                     (void)c.rgb();
                                     ASSERT_EQ(c.validSpaces(), kVoruzaColorSpaceRGB | kVoruzaColorSpaceCMYK);
                                     auto copy = c.copy();
                                     copy->setC(0, 0, 100, 0);
                                     EXPECT_EQ(copy->rgb()->hex(), 0xFF0000u);
                                     EXPECT_EQ(copy->cmyk()->m(), 0);
                                     EXPECT_EQ(copy->cmyk()->y(), 100);
                                     copy->updateRGBfromCMYK();
                                     EXPECT_EQ(copy->rgb()->hex(), 0xFFFF00u);
                                     // The original never heard of it.
                                     EXPECT_EQ(c.hex(), 0xFF0000u);
                                 }},
                      MasterCase{"ADescriptionInUnits",
                                 [](VoruzaColor& c) {
                                     c.set_hex(0xFF8000);
                                     EXPECT_EQ(c.description(), "VoruzaColor: r: 255.000000 g: 128.000000 b: 0.000000");
                                     EXPECT_EQ(c.uicolor(), (cg::Color{1, 128.0 / 255, 0, 1}));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VoruzaColorTest, ARecordOutlivingItsColourTellsNobody)
{
    std::shared_ptr<VoruzaColorHSV> kept;
    {
        auto color = VoruzaColor::initWithHex(0x102030);
        kept = color->hsv();
        EXPECT_EQ(kept->color(), color);
    }
    EXPECT_EQ(kept->color(), nullptr);
    kept->setRawH(0.5, 0.5, 0.5);
    EXPECT_EQ(kept->rawH(), 0.5);

    // A copy's records are free-standing too; one it makes later is its own.
    auto color = VoruzaColor::initWithHex(0x102030);
    auto copy = color->copy();
    EXPECT_EQ(copy->_rgb()->color(), nullptr);
    EXPECT_EQ(copy->_hsv(), nullptr);
    copy->setRawH(0.25, 1, 1);
    EXPECT_EQ(copy->_hsv()->color(), copy);
    EXPECT_EQ(copy->lastChanged(), kVoruzaColorSpaceHSV);
}

} // namespace
