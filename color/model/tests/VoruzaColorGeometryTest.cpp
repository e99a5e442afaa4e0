/*
 * Checks the wheel mapping, the region arithmetic, region moves and the harmony rules, partly
 * against literal numbers and partly against answers from the python reference. A region holds
 * offsets from its scheme's base colour, so derived colours depend on both, and a move may change
 * either one. Tests that apply a rule to a scheme create the base region first, which puts it at
 * index 0 with the rule's four regions after it. Cylindrical colours are made from
 * single-precision floats, so comparisons through them allow wider tolerances than the plain
 * double arithmetic.
 */
#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorHarmonyRule.h"
#include "color/model/VoruzaColorScheme.h"
#include "color/model/VoruzaColorWheelUtil.h"

#include "color/model/tests/Reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Region = VoruzaColorRelativeColorRegion;
using Cyl = VoruzaColorCylindricalColor;

TEST(VoruzaColorWheelTest, HueMapAgreesWithTheReferenceBothWays)
{
    // Breakpoints are mixed with points inside the segments, where a wrong slope would show; 370
    // lies past the last breakpoint and checks that the end segment goes on.
    std::vector<double> hues = {0, 17.5, 35, 47.5, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 359, 360, 370};
    std::vector<double> angles = {0, 30, 60, 90, 122, 143.5, 165, 191.5, 218, 246.5, 275, 302.5, 330, 345, 359.5, 360};
    auto input = ns::Dictionary::create();
    auto hueArray = ns::Array::create(), angleArray = ns::Array::create();
    for (double h : hues) {
        hueArray->addObject(h);
    }
    for (double a : angles) {
        angleArray->addObject(a);
    }
    input->setObject(hueArray, "hues");
    input->setObject(angleArray, "angles");
    auto expected = colorReference("hue", input);
    const auto& want = *expected.dictionary();
    for (std::size_t i = 0; i < hues.size(); ++i) {
        EXPECT_NEAR(VoruzaColorWheelUtil::scientificToArtisticSmooth(hues[i]), at(want.objectForKey("artistic"), i),
                    1e-9)
            << hues[i];
    }
    for (std::size_t i = 0; i < angles.size(); ++i) {
        double hue = VoruzaColorWheelUtil::artisticToScientificSmooth(angles[i]);
        EXPECT_NEAR(hue, at(want.objectForKey("hsv"), i), 1e-9) << angles[i];
        // The two directions must undo each other, whatever the reference says.
        EXPECT_NEAR(VoruzaColorWheelUtil::scientificToArtisticSmooth(hue), angles[i], 1e-9);
    }
    // Angle 90 lies between 60 and 122, so the hue is 35 + 30 * 25 / 62 = 47.0968.
    EXPECT_NEAR(VoruzaColorWheelUtil::artisticToScientificSmooth(90), 47.0968, 1e-4);
    // Hue 359 lies in the last segment: 330 + 59 * 30 / 60 = 359.5.
    EXPECT_NEAR(VoruzaColorWheelUtil::scientificToArtisticSmooth(359), 359.5, 1e-12);
}

TEST(VoruzaColorWheelTest, PointsAndColours)
{
    struct Case {
        double hue, saturation;
    };
    const std::vector<Case> cases = {{0, 1}, {120, 1}, {240, 0.5}, {60, 0.25}, {300, 0.75}, {10, 0.9}};
    auto input = ns::Array::create();
    for (const auto& c : cases) {
        input->addObject(ns::Array::create({c.hue, c.saturation, 100.0}));
    }
    auto expected = colorReference("wheel", input);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto color = VoruzaColor::create();
        // setH takes saturation and value in percent, while rawS and rawV read 0..1.
        color->setH(cases[i].hue, cases[i].saturation * 100, 100);
        cg::Point point;
        // Hue 120 at full saturation has the artistic angle 165, so the point is 100 * (1 + cos
        // 165°) = 3.41 across and 100 * (1 - sin 165°) = 74.12 down.
        VoruzaColorWheelUtil::colorToPointWithColor(*color, point, 100);
        const auto& want = expected.array()->objectAtIndex(i);
        EXPECT_NEAR(point.x, at(want, 0), 1e-9);
        EXPECT_NEAR(point.y, at(want, 1), 1e-9);

        // Back through the wheel: the cylinder is single precision.
        auto back = VoruzaColor::create();
        // Passed as a copy because pointToColorWithPoint may move its point; one not past the rim
        // has to stay where it is.
        cg::Point through = point;
        VoruzaColorWheelUtil::pointToColorWithPoint(through, *back, 100, 0.25);
        EXPECT_EQ(through, point);
        EXPECT_NEAR(back->hsv()->rawS(), cases[i].saturation, 1e-4);
        // Folds the difference into -180..180 so that hues on both sides of 0 count as close:
        // 359.9999 against 0 gives 179.9999 - 180 = -0.0001, not nearly 360.
        EXPECT_NEAR(std::fmod(back->hsv()->h() + 360 - cases[i].hue + 180, 360) - 180, 0, 1e-4);
        EXPECT_NEAR(back->hsv()->rawV(), 0.75, 1e-12);
        cg::Point again;
        VoruzaColorWheelUtil::colorToPointWithColor(*back, again, 100);
        EXPECT_NEAR(again.x, point.x, 1e-4);
        EXPECT_NEAR(again.y, point.y, 1e-4);
    }

    auto color = VoruzaColor::create();
    cg::Point centre{100, 100};
    VoruzaColorWheelUtil::pointToColorWithPoint(centre, *color, 100, 0);
    // The centre has no direction, but atan2(0, 0) is 0, so the hue stays defined and only the
    // saturation matters.
    EXPECT_EQ(color->hsv()->rawS(), 0);

    cg::Point beyond{300, 100};
    VoruzaColorWheelUtil::pointToColorWithPoint(beyond, *color, 100, 0);
    // The offset (200, 0) has slope 0, so the point lands one radius right of the centre, and the
    // saturation is capped at 100 / 100 = 1.
    EXPECT_EQ(beyond, (cg::Point{200, 100}));
    EXPECT_EQ(color->hsv()->rawS(), 1);
    // 360 times the single-precision 1/360 lands a hair past 1, which wraps.
    EXPECT_NEAR(color->hsv()->rawH(), 0, 1e-7);

    // Straight above the centre, x is 0 and the point goes to the top of the rim. The angle is 360
    // - 270 = 90, which is hue 47.0968 as in the map test.
    cg::Point top{100, -50};
    VoruzaColorWheelUtil::pointToColorWithPoint(top, *color, 100, 0);
    EXPECT_EQ(top, (cg::Point{100, 0}));
    EXPECT_NEAR(color->hsv()->h(), 47.0968, 1e-3);
}

TEST(VoruzaColorRegionTest, DerivedLengthsAgreeWithTheReference)
{
    struct Plain {
        double base, delta;
        std::int64_t mode;
        double threshold, expected;
    };
    // The first four rows share 0.9 + 0.2 = 1.1, past the top. Mode 0 stops at 1, mode 2 carries
    // the excess 0.1 on from the threshold to 0.2, mode 3 turns the delta round to 0.7, and mode 4
    // keeps the base 0.9. In the last row the turned delta gives 0.05, which the threshold raises
    // to 0.2.
    const std::vector<Plain> plain = {
        {0.9, 0.2, 0, 0.1, 1},     {0.9, 0.2, 2, 0.1, 0.2},    {0.9, 0.2, 3, 0.1, 0.7},    {0.9, 0.2, 4, 0.1, 0.9},
        {0.15, -0.1, 0, 0.1, 0.1}, {0.15, -0.1, 2, 0.1, 0.95}, {0.15, -0.1, 3, 0.1, 0.25}, {0.15, -0.1, 4, 0.1, 0.15},
        {0.5, 0.3, 0, 0.1, 0.8},   {0.05, 0.02, 0, 0.1, 0.07}, {0.9, 0.2, 1, 0.1, 1.1},    {0.6, -0.5, 5, 0.1, 0.3},
        {0.95, 0.9, 3, 0.2, 0.2}};
    struct Scale {
        double base, delta, expected;
    };
    // With extremes -0.1 and 0.2, a delta that would leave the range takes its share of the room
    // left: 0.1 is half of 0.2, so 0.9 gains half of the remaining 0.1 and gives 0.95. The last
    // row fits as it is, 0.5 - 0.1 = 0.4.
    const std::vector<Scale> scale = {{0.9, 0.1, 0.95}, {0.9, 0.2, 1}, {0.05, -0.1, 0}, {0.5, -0.1, 0.4}};

    auto input = ns::Dictionary::create();
    auto plainArray = ns::Array::create(), scaleArray = ns::Array::create();
    for (const auto& c : plain) {
        plainArray->addObject(ns::Array::create({c.base, c.delta, c.mode, c.threshold}));
    }
    for (const auto& c : scale) {
        // The two constants must equal the extremes the scheme is given further down.
        scaleArray->addObject(ns::Array::create({c.base, c.delta, -0.1, 0.2}));
    }
    input->setObject(plainArray, "plain");
    input->setObject(scaleArray, "scale");
    auto expected = colorReference("lengths", input);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const auto& c = plain[i];
        double got = Region::derivedLengthWithBaseLength(c.base, c.delta, c.mode, c.threshold);
        EXPECT_NEAR(got, c.expected, 1e-12) << i;
        EXPECT_NEAR(got, at(expected, i), 1e-12) << i;
    }

    // Scale mode inside a scheme with radius extremes -0.1 and 0.2.
    auto scheme = VoruzaColorScheme::initWithTheta(0);
    // These two regions exist only to set the scheme's extremes. The deltas tested below stay
    // within them, so adding more regions does not shift the scale.
    Region::initWithColorScheme(scheme, 0, -0.1, 0, Region::Links::Unlinked);
    Region::initWithColorScheme(scheme, 0, 0.2, 0, Region::Links::Unlinked);
    ASSERT_EQ(scheme->fMinRadiusDelta(), -0.1);
    ASSERT_EQ(scheme->fMaxRadiusDelta(), 0.2);
    for (std::size_t i = 0; i < scale.size(); ++i) {
        auto region = Region::initWithColorScheme(scheme, 0, scale[i].delta, 0, Region::Links::Unlinked);
        EXPECT_NEAR(region->derivedRadius(scale[i].base), scale[i].expected, 1e-12) << i;
        // The reference answers the plain rows first, so the scale rows start at plain.size().
        EXPECT_NEAR(region->derivedRadius(scale[i].base), at(expected, plain.size() + i), 1e-12) << i;
    }
}

TEST(VoruzaColorRegionTest, ValuesAreKeptInRange)
{
    // A negative radius is the same point seen from the opposite side: 0.5 at 10 + 180 = 190. A
    // height of 0 is raised to 0.001.
    auto color = Cyl::initWithAngle(10, -0.5f, 0);
    EXPECT_EQ(color->fRadius(), 0.5);
    EXPECT_EQ(color->fAngle(), 190);
    EXPECT_EQ(color->fHeight(), 0.001);
    color->setFAngle(-30);
    EXPECT_EQ(color->fAngle(), 330);
    color->setFAngle(std::numeric_limits<double>::infinity());
    // Infinity has no remainder modulo 360, so a plain wrap would leave NaN; the expected angle is
    // 0.
    EXPECT_EQ(color->fAngle(), 0);

    auto region = Region::initWithColorScheme(nullptr, 200, 1.5, -3, Region::Links::Unlinked);
    // Angle deltas take the short way round, 200 - 360 = -160, while radius and height deltas are
    // cut to -1..1.
    EXPECT_EQ(region->fAngleDelta(), -160);
    EXPECT_EQ(region->fRadiusDelta(), 1);
    EXPECT_EQ(region->fHeightDelta(), -1);
    EXPECT_EQ(region->fOnRadiusOverflow(), 0);
    EXPECT_FALSE(region->isBaseRegion());
}

// One move of a region that starts 30 degrees, 0.1 and 0.1 away from a base at angle 100, radius
// 0.5 and height 0.5. The links decide whether the region's delta or the base absorbs the move.
struct Move {
    const char* name;
    bool linkHue, linkRadius, linkHeight;
    double coefficient;
    // The target, relative to the base (angle) or absolute (radius, height).
    double angle, radius, height;
    // What the move leaves.
    double baseAngle, baseRadius, baseHeight, angleDelta, radiusDelta, heightDelta;
    bool modified;
};

class VoruzaColorMoveTest : public ::testing::TestWithParam<Move> {};

TEST_P(VoruzaColorMoveTest, MovesTheRegionOrTheBase)
{
    const Move& m = GetParam();
    auto scheme = VoruzaColorScheme::initWithTheta(30);
    scheme->setBaseColor(Cyl::initWithAngle(100, 0.5f, 0.5f));
    auto base = Region::initWithColorScheme(scheme, 0, 0, 0, Region::Links::Linked);
    Region::Definition definition;
    definition.angleDelta = 30;
    definition.radiusDelta = 0.1;
    definition.heightDelta = 0.1;
    definition.linkHue = m.linkHue;
    definition.thetaCoefficient = m.coefficient;
    definition.linkRadius = m.linkRadius;
    definition.linkHeight = m.linkHeight;
    auto region = Region::initWithColorScheme(scheme, definition);
    // Plain offsets, so the expected values read straight.
    region->setFOnRadiusOverflow(kVoruzaColorOverflowClamp);
    region->setFOnHeightOverflow(kVoruzaColorOverflowClamp);
    // ruleForNumber has no rule object for 6, yet the scheme must still report a rule, also after
    // a move has marked it as modified.
    scheme->setCreatingRule(6);

    auto baseObject = scheme->baseCylPoint();
    region->moveToColor(Cyl::initWithAngle(float(100 + m.angle), float(m.radius), float(m.height)));
    // A linked move changes the base colour in place, so holders of the pointer see the new
    // values. Moving the base region, further down, puts the target object itself in its place.
    EXPECT_EQ(scheme->baseCylPoint(), baseObject);
    EXPECT_NEAR(scheme->baseCylPoint()->fAngle(), m.baseAngle, 1e-4);
    EXPECT_NEAR(scheme->baseCylPoint()->fRadius(), m.baseRadius, 1e-6);
    EXPECT_NEAR(scheme->baseCylPoint()->fHeight(), m.baseHeight, 1e-6);
    EXPECT_NEAR(region->fAngleDelta(), m.angleDelta, 1e-4);
    EXPECT_NEAR(region->fRadiusDelta(), m.radiusDelta, 1e-6);
    EXPECT_NEAR(region->fHeightDelta(), m.heightDelta, 1e-6);
    EXPECT_EQ(scheme->fRuleModified(), m.modified);
    EXPECT_TRUE(scheme->hasRule());

    // The base region moves only the base colour.
    auto target = Cyl::initWithAngle(5, 0.9f, 0.9f);
    base->moveToColor(target);
    EXPECT_EQ(scheme->baseCylPoint(), target);
    // Replacing the base leaves the other region's offset alone, so its derived colour travels
    // along with the base.
    EXPECT_NEAR(region->fAngleDelta(), m.angleDelta, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Links, VoruzaColorMoveTest,
    ::testing::Values(
        // name, links hue/radius/height, coefficient, target, base after, deltas after, modified
        Move{"Unlinked", false, false, false, 0, 50, 0.7, 0.4, 100, 0.5, 0.5, 50, 0.2, -0.1, true},
        Move{"HueLinkedTurnsTheScheme", true, false, false, 0, 50, 0.6, 0.6, 120, 0.5, 0.5, 30, 0.1, 0.1, false},
        Move{"HueFollowsTheta", true, false, false, 0.5, 20, 0.6, 0.6, 100, 0.5, 0.5, 20, 0.1, 0.1, true},
        Move{"RadiusLinkedMovesTheBase", false, true, false, 0, 30, 0.8, 0.6, 100, 0.7, 0.5, 30, 0.1, 0.1, false},
        Move{"HeightLinkedMovesTheBase", false, false, true, 0, 30, 0.6, 0.3, 100, 0.5, 0.2, 30, 0.1, 0.1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VoruzaColorRegionTest, AnalogousThetaSpreadsEveryHue)
{
    auto scheme = VoruzaColorScheme::initWithTheta(0);
    Region::initWithColorScheme(scheme, 0, 0, 0, Region::Links::Linked);
    VoruzaColorHarmonyRuleAnalogous().setSchemeToRule(scheme);
    const auto& regions = scheme->regions();
    ASSERT_EQ(regions.size(), 5u);
    // Radius 0.95 and height 0.91 are what the rule already gives this region, so only the hue
    // moves. It stood at 15 with theta 30, a ratio of 0.5; moved to 20 it needs theta 20 / 0.5 =
    // 40, and the other regions follow at 1, -0.5 and -1 times that.
    regions[2]->moveToColor(Cyl::initWithAngle(20, 0.95f, 0.91f));
    EXPECT_EQ(scheme->fTheta(), 40);
    EXPECT_EQ(regions[1]->fAngleDelta(), 40);
    EXPECT_EQ(regions[2]->fAngleDelta(), 20);
    EXPECT_EQ(regions[3]->fAngleDelta(), -20);
    EXPECT_EQ(regions[4]->fAngleDelta(), -40);

    // A coefficient-0 linked hue with angle delta 120 moved to 100 turns the base to 340.
    auto triad = VoruzaColorScheme::initWithTheta(0);
    Region::initWithColorScheme(triad, 0, 0, 0, Region::Links::Linked);
    VoruzaColorHarmonyRuleTriad().setSchemeToRule(triad);
    triad->regions()[2]->moveToColor(Cyl::initWithAngle(100, 0.9f, 1));
    EXPECT_NEAR(triad->baseCylPoint()->fAngle(), 340, 1e-4);
}

struct RuleCase {
    int rule;
    const char* name;
};

class VoruzaColorRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(VoruzaColorRuleTest, DerivesTheReferenceColours)
{
    const int rule = GetParam().rule;
    auto scheme = VoruzaColorScheme::initWithTheta(0);
    auto base = Region::initWithColorScheme(scheme, 0, 0, 0, Region::Links::Linked);
    // Kept to show that applying a rule adds regions around the existing base region and base
    // colour instead of replacing them.
    auto baseColor = scheme->baseCylPoint();
    auto ruleObject = VoruzaColorHarmonyRule::ruleForNumber(rule);
    ASSERT_TRUE(ruleObject);
    ruleObject->setSchemeToRule(scheme);

    ASSERT_EQ(scheme->regions().size(), 5u);
    EXPECT_EQ(scheme->regions()[0], base);
    EXPECT_EQ(scheme->baseRegion(), base);
    EXPECT_EQ(scheme->baseCylPoint(), baseColor);
    EXPECT_TRUE(scheme->hasRule());

    // One case of rule number and base colour (angle 0, radius 1, height 1), which the new
    // scheme's own base has to match. The answer holds one entry for each case, hence index 0.
    auto input = ns::Array::create({ns::Array::create({rule, ns::Array::create({0.0, 1.0, 1.0})})});
    auto expected = colorReference("rules", input).array()->objectAtIndex(0);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The reference lists only the derived colours, so its entry i belongs to region i + 1.
        auto derived = scheme->regions()[i + 1]->derivedColor();
        const auto& want = expected.array()->objectAtIndex(i);
        EXPECT_NEAR(derived->fAngle(), at(want, 0), 1e-4);
        EXPECT_NEAR(derived->fRadius(), at(want, 1), 1e-6);
        EXPECT_NEAR(derived->fHeight(), at(want, 2), 1e-6);
    }
}

// The names only label the tests; googletest needs them unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rules, VoruzaColorRuleTest,
                         ::testing::Values(RuleCase{0, "Analogous"}, RuleCase{1, "Monochromatic"}, RuleCase{2, "Triad"},
                                           RuleCase{3, "Complementary"}, RuleCase{4, "Compound"},
                                           RuleCase{5, "Shades"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VoruzaColorRuleTest, PublishedColoursAndFormulas)
{
    struct Expected {
        int rule;
        double values[4][3];
    };
    // These literals hold without the python script. In the first row, 345 and 330 are the offsets
    // -15 and -30 wrapped into 0..360; the last row varies the height alone.
    const Expected table[] = {
        {0, {{30, 0.95, 1.0}, {15, 0.95, 0.91}, {345, 0.95, 0.91}, {330, 0.95, 1.0}}},
        {3, {{0, 1.0, 0.97}, {0, 0.9, 1.0}, {180, 1.0, 0.97}, {180, 1.0, 1.0}}},
        {5, {{0, 1, 0.75}, {0, 1, 0.5}, {0, 1, 0.25}, {0, 1, 0.9}}},
    };
    for (const auto& row : table) {
        auto scheme = VoruzaColorScheme::initWithTheta(0);
        Region::initWithColorScheme(scheme, 0, 0, 0, Region::Links::Linked);
        VoruzaColorHarmonyRule::ruleForNumber(row.rule)->setSchemeToRule(scheme);
        for (int i = 0; i < 4; ++i) {
            auto derived = scheme->regions()[i + 1]->derivedColor();
            EXPECT_NEAR(derived->fAngle(), row.values[i][0], 1e-4) << row.rule << " " << i;
            EXPECT_NEAR(derived->fRadius(), row.values[i][1], 1e-6) << row.rule << " " << i;
            EXPECT_NEAR(derived->fHeight(), row.values[i][2], 1e-6) << row.rule << " " << i;
        }
    }

    // The first number past the known rules gives null, so callers have to check before using the
    // result.
    EXPECT_EQ(VoruzaColorHarmonyRule::ruleForNumber(6), nullptr);
    EXPECT_EQ(VoruzaColorHarmonyRuleComplementary().fName(), "Complementary 2");
    // fKind is a numbering of its own, apart from the numbers ruleForNumber takes.
    EXPECT_EQ(VoruzaColorHarmonyRuleCompound().fKind(), 18);

    // An empty formula gets one scheme of four regions; a full one keeps only its first.
    auto formula = VoruzaColorHarmonyFormula::create();
    VoruzaColorHarmonyRuleAnalogous().setFormulaToRule(*formula);
    ASSERT_EQ(formula->fColorSchemes().size(), 1u);
    // Four rather than five, because no base region was created in this scheme.
    EXPECT_EQ(formula->fColorSchemes()[0]->regions().size(), 4u);
    EXPECT_EQ(formula->fColorSchemes()[0]->fTheta(), 30);
    auto first = formula->fColorSchemes()[0];
    // A second scheme, added so that the next rule has something to drop.
    formula->fColorSchemes().push_back(VoruzaColorScheme::initWithTheta(5));
    VoruzaColorHarmonyRuleTriad().setFormulaToRule(*formula);
    ASSERT_EQ(formula->fColorSchemes().size(), 1u);
    // The first scheme is reused as the same object, with its theta and regions set anew.
    EXPECT_EQ(formula->fColorSchemes()[0], first);
    EXPECT_EQ(first->fTheta(), 120);
    // No base region among the first scheme's regions, so the triad's four are all it holds.
    EXPECT_EQ(first->regions().size(), 4u);
}

} // namespace
