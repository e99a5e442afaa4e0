/*
 * Creates harmony rules by number and lays out their four regions in a colour scheme. The concrete
 * rules hold no logic: each constructor hands the base class a name, a kind, two theta values and
 * one of the tables below. A formula without a scheme gets a new one, while a formula with schemes
 * keeps only its first and has it laid out again. Both paths end in addDependentRegions, which
 * turns the table rows into regions one by one.
 */
#include "color/model/VoruzaColorHarmonyRule.h"

namespace {

using Spec = VoruzaColorHarmonyRegionSpec;
// R and H are both plain true; the column a value stands in decides whether it links the radius or
// the height.
constexpr bool R = true, H = true, no = false;

// angle, radius, height, theta coefficient, linked radius, linked height, overflow radius / height
constexpr Spec kAnalogous[4] = {{30, 0.05, 0.05, 1.0, no, no, 4, 5},
                                {15, 0.05, 0.09, 0.5, no, no, 4, 3},
                                {-15, 0.05, 0.09, -0.5, no, no, 4, 3},
                                {-30, 0.05, 0.05, -1.0, no, no, 4, 5}};
// Angle and theta coefficient are zero in all four rows, so the rows differ only in radius,
// height, links and overflow modes.
constexpr Spec kMonochromatic[4] = {{0, 0, 0.3, 0, R, no, 5, 2},
                                    {0, -0.3, 0.1, 0, no, H, 3, 5},
                                    {0, -0.3, 0.3, 0, no, no, 3, 2},
                                    {0, 0, 0.6, 0, R, no, 5, 2}};
// The last two rows share the angle -120, so four regions cover three directions: 0, 120 and -120.
constexpr Spec kTriad[4] = {{0, 0.1, -0.3, 0, no, no, 3, 3},
                            {120, -0.1, 0.05, 0, no, no, 3, 5},
                            {-120, 0.1, -0.2, 0, no, no, 3, 3},
                            {-120, 0.05, 0.3, 0, no, no, 3, 3}};
constexpr Spec kComplementary[4] = {{0, 0.1, -0.03, 0, no, no, 5, 3},
                                    {0, -0.1, 0.03, 0, no, no, 5, 5},
                                    {180, 0.2, -0.03, 0, no, no, 5, 3},
                                    {180, 0, 0, 0, no, no, 5, 5}};
constexpr Spec kCompound[4] = {{30, 0.1, 0.2, 0, no, no, 3, 3},
                               {30, -0.4, 0.4, 0, no, no, 3, 3},
                               {165, -0.25, 0.05, 0, no, no, 3, 5},
                               {150, 0.1, 0.2, 0, no, no, 3, 3}};
// Only the height offset changes from row to row, from -0.25 down to -0.9.
constexpr Spec kShades[4] = {{0, 0, -0.25, 0, R, no, 5, 2},
                             {0, 0, -0.5, 0, R, no, 5, 2},
                             {0, 0, -0.75, 0, R, no, 5, 2},
                             {0, 0, -0.9, 0, R, no, 5, 2}};

} // namespace

// Builds a new object on each call, so two calls with 2 give two separate triad rules that read
// the same static table.
std::shared_ptr<VoruzaColorHarmonyRule> VoruzaColorHarmonyRule::ruleForNumber(int number)
{
    switch (number) {
    case kVoruzaColorHarmonyAnalogous:
        return std::make_shared<VoruzaColorHarmonyRuleAnalogous>();
    case kVoruzaColorHarmonyMonochromatic:
        return std::make_shared<VoruzaColorHarmonyRuleMonochromatic>();
    case kVoruzaColorHarmonyTriad:
        return std::make_shared<VoruzaColorHarmonyRuleTriad>();
    case kVoruzaColorHarmonyComplementary:
        return std::make_shared<VoruzaColorHarmonyRuleComplementary>();
    case kVoruzaColorHarmonyCompound:
        return std::make_shared<VoruzaColorHarmonyRuleCompound>();
    case kVoruzaColorHarmonyShades:
        return std::make_shared<VoruzaColorHarmonyRuleShades>();
    default:
        return nullptr;
    }
}

// With three schemes in the formula, the last two are dropped and the first is changed in place,
// so code that holds a pointer to it sees the new layout.
void VoruzaColorHarmonyRule::setFormulaToRule(VoruzaColorHarmonyFormula& formula)
{
    auto& schemes = formula.fColorSchemes();
    if (schemes.empty()) {
        (void)addSchemeToFormulaImpl(formula);
        return;
    }
    // Must be a copy, not a reference: clear() destroys the vector's elements, and the scheme has
    // to outlive that to be pushed back.
    auto first = schemes.front();
    schemes.clear();
    schemes.push_back(first);
    setSchemeToRuleImpl(first);
}

VoruzaColorScheme::Ptr VoruzaColorHarmonyRule::addSchemeToFormulaImpl(VoruzaColorHarmonyFormula& formula)
{
    // A rule made by the default constructor has no table; it returns null and leaves the formula
    // as it was.
    if (!regions_) {
        return nullptr;
    }
    // A new scheme starts from the creation theta, a reused one from the applied theta. They
    // differ for two rules: complementary uses 30 then 180, compound 0 then 30.
    auto scheme = VoruzaColorScheme::initWithTheta(creationTheta_);
    scheme->setBaseColor(VoruzaColorCylindricalColor::initWithAngle(0, 1, 1));
    addDependentRegions(scheme);
    formula.fColorSchemes().push_back(scheme);
    return scheme;
}

void VoruzaColorHarmonyRule::setSchemeToRuleImpl(const VoruzaColorScheme::Ptr& scheme)
{
    if (!regions_ || !scheme) {
        return;
    }
    // Has to come before addDependentRegions, which creates four regions on every call and removes
    // none.
    scheme->setRegionsToBaseOnly(appliedTheta_);
    addDependentRegions(scheme);
}

void VoruzaColorHarmonyRule::addDependentRegions(const VoruzaColorScheme::Ptr& scheme)
{
    if (!regions_ || !scheme) {
        return;
    }
    // The bound matches the four-row array the constructor demands; regions_ itself is a bare
    // pointer and carries no length.
    for (int i = 0; i < 4; ++i) {
        const Spec& spec = regions_[i];
        VoruzaColorRelativeColorRegion::Definition definition;
        definition.angleDelta = spec.angleDelta;
        definition.radiusDelta = spec.radiusDelta;
        definition.heightDelta = spec.heightDelta;
        definition.linkHue = true;
        definition.thetaCoefficient = spec.thetaCoefficient;
        definition.from180 = false;
        definition.linkRadius = spec.linkRadius;
        definition.linkHeight = spec.linkHeight;
        auto region = VoruzaColorRelativeColorRegion::initWithColorScheme(scheme, definition);
        // The setter is called only for a mode other than kVoruzaColorOverflowScale; otherwise the
        // region keeps the mode it was created with.
        if (spec.radiusOverflow != kVoruzaColorOverflowScale) {
            region->setFOnRadiusOverflow(spec.radiusOverflow);
        }
        if (spec.heightOverflow != kVoruzaColorOverflowScale) {
            region->setFOnHeightOverflow(spec.heightOverflow);
        }
    }
    scheme->setCreatingRule(fKind_);
}

// The table's angles equal the theta coefficient times 30, the theta given here: 0.5 * 30 = 15 and
// -1.0 * 30 = -30. Change one and the other has to follow to keep that match.
VoruzaColorHarmonyRuleAnalogous::VoruzaColorHarmonyRuleAnalogous()
    : VoruzaColorHarmonyRule("Analogous", 6, 30, 30, kAnalogous)
{
}
VoruzaColorHarmonyRuleComplementary::VoruzaColorHarmonyRuleComplementary()
    : VoruzaColorHarmonyRule("Complementary 2", 2, 30, 180, kComplementary)
{
}
VoruzaColorHarmonyRuleCompound::VoruzaColorHarmonyRuleCompound()
    : VoruzaColorHarmonyRule("Compound", 18, 0, 30, kCompound)
{
}
VoruzaColorHarmonyRuleMonochromatic::VoruzaColorHarmonyRuleMonochromatic()
    : VoruzaColorHarmonyRule("Monochromatic 2", 9, 0, 0, kMonochromatic)
{
}
VoruzaColorHarmonyRuleShades::VoruzaColorHarmonyRuleShades() : VoruzaColorHarmonyRule("Shades", 10, 0, 0, kShades) {}
VoruzaColorHarmonyRuleTriad::VoruzaColorHarmonyRuleTriad() : VoruzaColorHarmonyRule("Triad 2", 13, 120, 120, kTriad) {}
