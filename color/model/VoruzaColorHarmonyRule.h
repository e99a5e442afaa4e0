/*
 * Declares the harmony rules and the formula whose schemes they fill. Callers get a rule from
 * ruleForNumber and apply it either to a whole formula or to one scheme. The non-virtual entry
 * points forward to virtual steps, which a subclass can replace. The concrete rules here replace
 * none of them and differ only in what their constructors pass up.
 */
#pragma once

#include "color/model/VoruzaColorScheme.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The harmony rule numbers a theme stores.
enum VoruzaColorHarmonyRuleNumber : int {
    // These numbers are not the fKind values: analogous is number 0 but kind 6, while number 6
    // means custom.
    kVoruzaColorHarmonyAnalogous = 0,
    kVoruzaColorHarmonyMonochromatic = 1,
    kVoruzaColorHarmonyTriad = 2,
    kVoruzaColorHarmonyComplementary = 3,
    kVoruzaColorHarmonyCompound = 4,
    kVoruzaColorHarmonyShades = 5,
    kVoruzaColorHarmonyCustom = 6,
};

// The schemes a rule lays out; the harmony controller's holds one.
class VoruzaColorHarmonyFormula {
public:
    static std::shared_ptr<VoruzaColorHarmonyFormula> create() { return std::make_shared<VoruzaColorHarmonyFormula>(); }
    // Hands out the list itself, not a copy, because rules clear it and append to it in place.
    std::vector<VoruzaColorScheme::Ptr>& fColorSchemes() { return fColorSchemes_; }

private:
    std::vector<VoruzaColorScheme::Ptr> fColorSchemes_;
};

// One dependent region of a rule: its offsets from the base and its overflow modes.
struct VoruzaColorHarmonyRegionSpec {
    // The tables fill this struct by position, so reordering or inserting a field silently shifts
    // their values.
    double angleDelta, radiusDelta, heightDelta, thetaCoefficient;
    bool linkRadius, linkHeight;
    std::int64_t radiusOverflow, heightOverflow;
};

// A harmony rule: four regions around the base colour.
class VoruzaColorHarmonyRule {
public:
    virtual ~VoruzaColorHarmonyRule() = default;
    // The rule object of a stored rule number; nil for custom and anything unknown.
    static std::shared_ptr<VoruzaColorHarmonyRule> ruleForNumber(int number);

    // Empty for a rule built with the default constructor.
    const std::optional<std::string>& fName() const { return fName_; }
    std::int64_t fKind() const { return fKind_; }

    void setFormulaToRule(VoruzaColorHarmonyFormula& formula);
    // Works on the given scheme alone and touches no formula; a null scheme is ignored.
    void setSchemeToRule(const VoruzaColorScheme::Ptr& scheme) { setSchemeToRuleImpl(scheme); }
    virtual VoruzaColorScheme::Ptr addSchemeToFormulaImpl(VoruzaColorHarmonyFormula& formula);
    virtual void setSchemeToRuleImpl(const VoruzaColorScheme::Ptr& scheme);
    virtual void addDependentRegions(const VoruzaColorScheme::Ptr& scheme);

protected:
    // Leaves the table pointer null, which makes the base layout methods return without doing
    // anything.
    VoruzaColorHarmonyRule() = default;
    // Taking the array by reference makes the compiler reject a table without exactly four rows.
    // Only its address is kept, so the table must outlive the rule, as static tables do.
    VoruzaColorHarmonyRule(std::string name, std::int64_t kind, float creationTheta, double appliedTheta,
                           const VoruzaColorHarmonyRegionSpec (&regions)[4])
        : fName_(std::move(name)), fKind_(kind), creationTheta_(creationTheta), appliedTheta_(appliedTheta),
          regions_(regions)
    {
    }

private:
    std::optional<std::string> fName_;
    std::int64_t fKind_ = 0;
    float creationTheta_ = 0;
    double appliedTheta_ = 0;
    // Not owned; null means there is nothing to lay out.
    const VoruzaColorHarmonyRegionSpec* regions_ = nullptr;
};

class VoruzaColorHarmonyRuleAnalogous : public VoruzaColorHarmonyRule {
public:
    VoruzaColorHarmonyRuleAnalogous();
};
class VoruzaColorHarmonyRuleMonochromatic : public VoruzaColorHarmonyRule {
public:
    VoruzaColorHarmonyRuleMonochromatic();
};
class VoruzaColorHarmonyRuleTriad : public VoruzaColorHarmonyRule {
public:
    VoruzaColorHarmonyRuleTriad();
};
class VoruzaColorHarmonyRuleComplementary : public VoruzaColorHarmonyRule {
public:
    VoruzaColorHarmonyRuleComplementary();
};
class VoruzaColorHarmonyRuleCompound : public VoruzaColorHarmonyRule {
public:
    VoruzaColorHarmonyRuleCompound();
};
class VoruzaColorHarmonyRuleShades : public VoruzaColorHarmonyRule {
public:
    VoruzaColorHarmonyRuleShades();
};
