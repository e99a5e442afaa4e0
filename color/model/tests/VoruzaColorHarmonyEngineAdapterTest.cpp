#include "color/model/VoruzaColorHarmonyEngineAdapter.h"
#include "color/model/VoruzaColorWheelUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Theme = VoruzaColorThemeModel;

double artistic(VoruzaColor& color)
{
    return VoruzaColorWheelUtil::scientificToArtisticSmooth(color.hsv()->h());
}

double turn(double from, double to)
{
    return std::remainder(to - from, 360.0);
}

void setArtistic(VoruzaColor& color, double angle, double s, double v)
{
    color.setRawH(VoruzaColorWheelUtil::artisticToScientificSmooth(std::fmod(angle + 360, 360)) / 360, s, v);
}

VoruzaColorThemeModelPtr theme(int rule, std::uint64_t baseIndex = 2)
{
    auto t = Theme::create();
    const unsigned long hexes[] = {0x336699, 0x993366, 0xCC6633, 0x66CC99, 0x9999FF};
    for (auto hex : hexes) {
        t->addColor(VoruzaColor::initWithHex(hex));
    }
    t->setHarmonyRule(rule);
    t->setBaseColorIndex(baseIndex);
    return t;
}

// The colours the rule derives from the base colour, by theme position.
std::vector<std::array<double, 3>> derivedByRule(int rule, VoruzaColor& base, std::uint64_t baseIndex)
{
    auto scheme = VoruzaColorScheme::initWithTheta(0);
    VoruzaColorRelativeColorRegion::initWithColorScheme(scheme, 0, 0, 0, VoruzaColorRelativeColorRegion::Links::Linked);
    scheme->setBaseColor(VoruzaColorCylindricalColor::initWithAngle(float(artistic(base)), float(base.hsv()->rawS()),
                                                                    float(base.hsv()->rawV())));
    VoruzaColorHarmonyRule::ruleForNumber(rule)->setSchemeToRule(scheme);
    std::vector<std::array<double, 3>> out(5);
    for (std::uint64_t p = 0; p < 5; ++p) {
        const std::uint64_t region = p == baseIndex ? 0 : (p < baseIndex ? p + 1 : p);
        auto c = scheme->regions()[region]->derivedColor();
        out[p] = {c->fAngle(), c->fRadius(), c->fHeight()};
    }
    return out;
}

void expectColours(Theme& t, const std::vector<std::array<double, 3>>& want, std::uint64_t skip)
{
    for (std::uint64_t p = 0; p < 5; ++p) {
        if (p == skip) {
            continue;
        }
        auto& color = *(*t.colors())[p];
        EXPECT_NEAR(turn(want[p][0], artistic(color)), 0, 1e-3) << p;
        EXPECT_NEAR(color.hsv()->rawS(), want[p][1], 1e-5) << p;
        EXPECT_NEAR(color.hsv()->rawV(), want[p][2], 1e-5) << p;
    }
}

class VoruzaColorAdapterRuleTest : public ::testing::TestWithParam<int> {};

TEST_P(VoruzaColorAdapterRuleTest, BindingDerivesTheRulesColoursFromTheBase)
{
    auto t = theme(GetParam());
    auto base = (*t->colors())[2];
    const unsigned long baseHex = base->hex();
    VoruzaColorHarmonyEngineAdapter adapter(t);
    EXPECT_EQ(adapter.rule(), GetParam());
    EXPECT_EQ(base->hex(), baseHex);
    expectColours(*t, derivedByRule(GetParam(), *base, 2), 2);

    // The same rule set again changes nothing.
    const unsigned long before = (*t->colors())[0]->hex();
    t->setHarmonyRule(GetParam());
    EXPECT_EQ((*t->colors())[0]->hex(), before);

    // Moving the base colour's hue turns all four by the same angle.
    std::vector<double> angles;
    for (const auto& c : *t->colors()) {
        angles.push_back(artistic(*c));
    }
    setArtistic(*base, angles[2] + 25, base->hsv()->rawS(), base->hsv()->rawV());
    adapter.updateHarmony(2);
    for (std::uint64_t p = 0; p < 5; ++p) {
        EXPECT_NEAR(turn(angles[p], artistic(*(*t->colors())[p])), 25, 1e-3) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, VoruzaColorAdapterRuleTest, ::testing::Range(0, 6));

TEST(VoruzaColorAdapterTest, AnalogousDragSpreadsThetaAroundTheBase)
{
    auto t = theme(0);
    VoruzaColorHarmonyEngineAdapter adapter(t);
    auto& base = *(*t->colors())[2];
    const unsigned long baseHex = base.hex();
    const double baseAngle = artistic(base);
    auto& first = *(*t->colors())[0];
    setArtistic(first, baseAngle + 40, first.hsv()->rawS(), first.hsv()->rawV());
    adapter.updateHarmony(0);
    EXPECT_EQ(base.hex(), baseHex);
    EXPECT_NEAR(turn(baseAngle, artistic(first)), 40, 1e-3);
    EXPECT_NEAR(turn(baseAngle, artistic(*(*t->colors())[1])), 20, 1e-3);
    EXPECT_NEAR(turn(baseAngle, artistic(*(*t->colors())[3])), -20, 1e-3);
    EXPECT_NEAR(turn(baseAngle, artistic(*(*t->colors())[4])), -40, 1e-3);
}

TEST(VoruzaColorAdapterTest, CustomAndInvalidRulesLeaveTheColoursAlone)
{
    for (int rule : {6, 7}) {
        auto t = theme(rule);
        std::vector<unsigned long> hexes;
        for (const auto& c : *t->colors()) {
            hexes.push_back(c->hex());
        }
        VoruzaColorHarmonyEngineAdapter adapter(t);
        EXPECT_EQ(adapter.rule(), rule == 6 ? 6 : -1);
        (*t->colors())[0]->set_hex(0x00FF00);
        hexes[0] = 0x00FF00;
        adapter.updateHarmony(0);
        adapter.updateHarmonyColors();
        for (std::size_t p = 0; p < 5; ++p) {
            EXPECT_EQ((*t->colors())[p]->hex(), hexes[p]) << rule << " " << p;
        }
    }
}

TEST(VoruzaColorAdapterTest, ANewBaseIndexRewritesTheOthersFromIt)
{
    auto t = theme(3);
    VoruzaColorHarmonyEngineAdapter adapter(t);
    auto& zero = *(*t->colors())[0];
    const unsigned long zeroHex = zero.hex();
    t->setBaseColorIndex(0);
    EXPECT_EQ(zero.hex(), zeroHex);
    expectColours(*t, derivedByRule(3, zero, 0), 0);

    // A rule change regenerates the others under the new rule.
    t->setHarmonyRule(5);
    EXPECT_EQ(adapter.rule(), 5);
    expectColours(*t, derivedByRule(5, *(*t->colors())[0], 0), 0);
}

} // namespace
