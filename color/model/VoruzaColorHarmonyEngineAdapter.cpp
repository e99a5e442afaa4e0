/*
 * Keeps a theme's colours in harmony by turning them into regions of a colour scheme and writing
 * the regions' derived colours back. Attaching a theme registers observers on its rule and base
 * index, rebuilds the regions from the current colours, then applies the rule. After that, a
 * changed colour moves its region and the remaining colours are rewritten from the scheme. The
 * flag ignoreColorChange_ is shared by these steps, so that writes made by the adapter don't start
 * another update.
 */
#include "color/model/VoruzaColorHarmonyEngineAdapter.h"

#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorWheelUtil.h"

namespace {

// Gives a colour as angle, radius and height: the hue moved onto the artistic wheel in degrees,
// then raw saturation and raw value from 0 to 1. Reading through hsv() matters because the HSV
// record may be out of date when another space was written last.
VoruzaColorCylindricalColor::Ptr cylinderOf(VoruzaColor& color)
{
    const auto& hsv = color.hsv();
    return VoruzaColorCylindricalColor::initWithAngle(float(VoruzaColorWheelUtil::scientificToArtisticSmooth(hsv->h())),
                                                      float(hsv->rawS()), float(hsv->rawV()));
}

void writeCylinder(VoruzaColor& color, const VoruzaColorCylindricalColor& cylinder)
{
    // The inverse of cylinderOf. The wheel conversion gives degrees while setRawH takes a hue from
    // 0 to 1, hence the division: 180 degrees becomes 0.5.
    color.setRawH(VoruzaColorWheelUtil::artisticToScientificSmooth(cylinder.fAngle()) / 360, cylinder.fRadius(),
                  cylinder.fHeight());
}

} // namespace

// Controller

VoruzaColorHarmonyController::VoruzaColorHarmonyController()
{
    setWithHarmonyFormula(VoruzaColorHarmonyFormula::create(), std::make_shared<VoruzaColorHarmonyRuleAnalogous>());
}

void VoruzaColorHarmonyController::setWithHarmonyFormula(std::shared_ptr<VoruzaColorHarmonyFormula> formula,
                                                         const std::shared_ptr<VoruzaColorHarmonyRule>& rule)
{
    fHarmonyFormula_ = std::move(formula);
    if (rule) {
        rule->setFormulaToRule(*fHarmonyFormula_);
    }
    // Looked up after the rule has received the formula, so a scheme the rule adds can be picked.
    // A scheme already current is kept, even though the formula has been replaced.
    if (!fCurScheme_ && !fHarmonyFormula_->fColorSchemes().empty()) {
        fCurScheme_ = fHarmonyFormula_->fColorSchemes().front();
    }
    fCurRegion_ = fCurScheme_ ? fCurScheme_->baseRegion() : nullptr;
}

void VoruzaColorHarmonyController::setHarmonyRule(const std::shared_ptr<VoruzaColorHarmonyRule>& rule, Mode mode)
{
    // Restoring leaves the scheme as it stands, so regions rebuilt from a theme's own colours are
    // not laid out anew by the rule. A null rule passes through and just points the current region
    // back at the base.
    if (rule && mode == Mode::Restore) {
        return;
    }
    if (rule) {
        rule->setSchemeToRule(fCurScheme_);
    }
    fCurRegion_ = fCurScheme_ ? fCurScheme_->baseRegion() : nullptr;
}

void VoruzaColorHarmonyController::setBasePoint(const VoruzaColorCylindricalColor::Ptr& color)
{
    if (fCurScheme_) {
        fCurScheme_->setBaseColor(color);
    }
}

void VoruzaColorHarmonyController::setCurrentRegion(const VoruzaColorRelativeColorRegion::Ptr& region)
{
    // A region of another scheme is refused, which keeps the current region inside the current
    // scheme. Null is accepted and clears the selection.
    if (region == fCurRegion_ || (region && region->parentScheme() != fCurScheme_)) {
        return;
    }
    fCurRegion_ = region;
}

// Adapter

VoruzaColorHarmonyEngineAdapter::VoruzaColorHarmonyEngineAdapter()
    : mHarmonyController_(std::make_unique<VoruzaColorHarmonyController>())
{
    // Passing -1 selects rule 6, not the disabled state, so the updates are enabled before a theme
    // arrives.
    setRule(-1);
}

VoruzaColorHarmonyEngineAdapter::VoruzaColorHarmonyEngineAdapter(const VoruzaColorThemeModelPtr& theme)
    : VoruzaColorHarmonyEngineAdapter()
{
    setMColorSet(theme);
}

VoruzaColorHarmonyEngineAdapter::~VoruzaColorHarmonyEngineAdapter()
{
    // The observer callbacks capture this adapter, so they must be gone before it is.
    unregisterForChangeNotification();
}

void VoruzaColorHarmonyEngineAdapter::setMColorSet(const VoruzaColorThemeModelPtr& theme)
{
    if (!theme) {
        return;
    }
    // Must come before the assignment, since the observers are removed from whichever theme
    // mColorSet_ points to.
    unregisterForChangeNotification();
    mColorSet_ = theme;
    registerAsObserver();
    changedColorIndex_ = kNoChangedColor;
    if (theme->baseColorIndex() > 4) {
        // Stays set until updateBaseColor finds a base colour, possibly on a later index change;
        // the regions are then rebuilt from the colours once.
        initFromColors_ = true;
        updateBaseColor();
    } else {
        resetFromColors();
        updateFromHarmony();
    }
    setRule(theme->harmonyRule());
}

// Accepts 0 to 6 as rules and treats -1 as a request for 6 without touching any colour. Another
// value, such as 7, stores -1, which makes updateHarmony, updateHarmonyColors and updateBaseColor
// return at once. For a valid rule the regions are rebuilt first, because the controller applies
// the rule to the current scheme; that rebuild reads the theme's own rule, not this argument.
void VoruzaColorHarmonyEngineAdapter::setRule(int rule)
{
    if (rule == -1) {
        rule_ = 6;
        return;
    }
    if (rule < 0 || rule > 6) {
        rule_ = -1;
        return;
    }
    resetFromColors();
    rule_ = rule;
    setHarmonyRule(rule, mode_ == 1 ? VoruzaColorHarmonyController::Mode::Restore
                                    : VoruzaColorHarmonyController::Mode::Create);
    changedColorIndex_ = kNoChangedColor;
    updateFromHarmony();
}

void VoruzaColorHarmonyEngineAdapter::setHarmonyRule(int rule, VoruzaColorHarmonyController::Mode mode)
{
    if (rule >= 0 && rule <= 5) {
        mHarmonyController_->setHarmonyRule(VoruzaColorHarmonyRule::ruleForNumber(rule), mode);
    } else if (rule == 6) {
        mHarmonyController_->setHarmonyRule(nullptr, mode);
    }
    changedColorIndex_ = kApplyingRule;
    updateFromHarmony();
}

// Maps a theme position to its region index, where the base is region 0 and the others follow in
// theme order. With base 2, positions 0, 1, 2, 3, 4 give 1, 2, 0, 3, 4.
std::uint64_t VoruzaColorHarmonyEngineAdapter::adjustedIndex(std::uint64_t position) const
{
    const std::uint64_t base = mColorSet_ ? mColorSet_->baseColorIndex() : 2;
    if (position == base) {
        return 0;
    }
    return position < base ? position + 1 : position;
}

void VoruzaColorHarmonyEngineAdapter::resetFromColors()
{
    const auto& scheme = mHarmonyController_->getCurrentScheme();
    if (!mColorSet_ || !scheme) {
        return;
    }
    // Set before the base index may be corrected below, so a notification raised by that write
    // doesn't lead back into updateBaseColor.
    ignoreColorChange_ = true;
    scheme->clearRegionList();
    if (mColorSet_->baseColorIndex() == kApplyingRule) {
        mColorSet_->setBaseColorIndex(2);
    }
    const std::uint64_t baseIndex = mColorSet_->baseColorIndex();
    auto baseColor = mColorSet_->getColor(baseIndex, VoruzaColorThemeModel::CreateIfAbsent::No);
    if (baseColor) {
        auto base = cylinderOf(*baseColor);
        // The base region is made first because adjustedIndex counts on it being number 0; the
        // base colour is set before the other regions are described relative to it.
        VoruzaColorRelativeColorRegion::initWithColorScheme(scheme, 0, 0, 0,
                                                            VoruzaColorRelativeColorRegion::Links::Linked);
        scheme->setBaseColor(base);
        const int k = mColorSet_->harmonyRule();
        // Positions are walked upwards to match the order adjustedIndex expects. With a rule
        // outside 0 to 5 the loop doesn't run, leaving the base region alone.
        for (std::uint64_t p = 0; p <= 4 && k >= 0 && k <= 5; ++p) {
            if (p == baseIndex) {
                continue;
            }
            auto color = mColorSet_->getColor(p, VoruzaColorThemeModel::CreateIfAbsent::No);
            if (!color) {
                continue;
            }
            auto c = cylinderOf(*color);
            const std::uint64_t i = adjustedIndex(p);
            VoruzaColorRelativeColorRegion::Definition definition;
            // Each region stores its distance from the base, not its own colour: a base at angle
            // 100 and a colour at 130 give a delta of 30.
            definition.angleDelta = c->fAngle() - base->fAngle();
            definition.radiusDelta = c->fRadius() - base->fRadius();
            definition.heightDelta = c->fHeight() - base->fHeight();
            definition.linkHue = true;
            if (k == 5) {
                definition.linkRadius = true;
            } else if (k == 1) {
                definition.linkRadius = i == 1 || i == 4;
                definition.linkHeight = i == 2;
            } else if (k == 0) {
                // Indexed by region, not by theme position. With base 2, positions 0 and 1 get 1.0
                // and 0.5, and positions 3 and 4 get -0.5 and -1.0, so the two sides of the base
                // have opposite signs.
                static constexpr double kCoefficients[] = {0, 1.0, 0.5, -0.5, -1.0};
                definition.thetaCoefficient = i <= 4 ? kCoefficients[i] : 0;
            }
            VoruzaColorRelativeColorRegion::initWithColorScheme(scheme, definition);
        }
    }
    ignoreColorChange_ = false;
}

void VoruzaColorHarmonyEngineAdapter::updateFromHarmony()
{
    ignoreColorChange_ = true;
    if (!mColorSet_ || mColorSet_->harmonyRule() == 6) {
        // Custom: the colours stay independent until the next rebuild.
        return;
    }
    const auto& scheme = mHarmonyController_->getCurrentScheme();
    for (std::uint64_t p = 0; p <= 4 && scheme; ++p) {
        const std::uint64_t index = adjustedIndex(p);
        auto color = mColorSet_->getColor(p, VoruzaColorThemeModel::CreateIfAbsent::No);
        // The position that was just changed is skipped, so the colour keeps its exact value
        // instead of being rounded through the wheel conversion. The size check covers a scheme
        // that holds fewer regions than the theme has colours.
        if (!color || index >= scheme->regions().size() || p == changedColorIndex_) {
            continue;
        }
        writeCylinder(*color, *scheme->regions()[index]->derivedColor());
    }
    ignoreColorChange_ = false;
}

void VoruzaColorHarmonyEngineAdapter::updateHarmony(std::uint64_t position)
{
    if (ignoreColorChange_ || rule_ == -1 || !mColorSet_ || position > 4) {
        return;
    }
    // Recorded before the region moves, because updateFromHarmony reads it to know which colour to
    // leave alone.
    changedColorIndex_ = position;
    const auto& scheme = mHarmonyController_->getCurrentScheme();
    const std::uint64_t index = adjustedIndex(position);
    auto color = mColorSet_->getColor(position, VoruzaColorThemeModel::CreateIfAbsent::No);
    if (!scheme || index >= scheme->regions().size() || !color) {
        return;
    }
    ignoreColorChange_ = true;
    scheme->regions()[index]->moveToColor(cylinderOf(*color));
    updateFromHarmony();
    ignoreColorChange_ = false;
}

void VoruzaColorHarmonyEngineAdapter::updateHarmonyColors()
{
    if (ignoreColorChange_ || rule_ == -1 || !mColorSet_ || mColorSet_->colors()->size() > 5) {
        return;
    }
    for (std::uint64_t p = 0; p < mColorSet_->colors()->size(); ++p) {
        // Each call clears ignoreColorChange_ when it completes, which lets the next position
        // through; later positions therefore work on colours already adjusted by earlier ones.
        updateHarmony(p);
    }
}

void VoruzaColorHarmonyEngineAdapter::updateBaseColor()
{
    if (rule_ == -1 || !mColorSet_) {
        return;
    }
    auto baseColor = mColorSet_->getColor(mColorSet_->baseColorIndex(), VoruzaColorThemeModel::CreateIfAbsent::No);
    if (!baseColor) {
        return;
    }
    // Moves the scheme's base first, so the colours written back below are derived from the new
    // base.
    mHarmonyController_->setBasePoint(cylinderOf(*baseColor));
    if (initFromColors_) {
        initFromColors_ = false;
        resetFromColors();
    }
    changedColorIndex_ = kNoChangedColor;
    updateFromHarmony();
}

void VoruzaColorHarmonyEngineAdapter::registerAsObserver()
{
    if (!mColorSet_) {
        return;
    }
    observeBaseColorIndex();
    observeHarmonyRule();
    registeredAsObserver_ = true;
}

void VoruzaColorHarmonyEngineAdapter::registerHarmonyRuleObserver()
{
    if (mColorSet_) {
        observeHarmonyRule();
    }
}

void VoruzaColorHarmonyEngineAdapter::observeHarmonyRule()
{
    observedRule_ = mColorSet_->harmonyRule();
    mColorSet_->addObserver(this, "harmonyRule", [this](const std::string&, ns::Object&) {
        const std::int32_t now = mColorSet_->harmonyRule();
        // Compared with the last value seen, so a notification that brings the same rule doesn't
        // rebuild the regions and rewrite the colours.
        if (now != observedRule_) {
            observedRule_ = now;
            setRule(now);
        }
    });
}

void VoruzaColorHarmonyEngineAdapter::observeBaseColorIndex()
{
    mColorSet_->addObserver(this, "baseColorIndex", [this](const std::string&, ns::Object&) {
        // Index changes made during the adapter's own updates, or while the rule is disabled, are
        // passed over.
        if (!ignoreColorChange_ && rule_ != -1) {
            updateBaseColor();
        }
    });
}

void VoruzaColorHarmonyEngineAdapter::unregisterForChangeNotification()
{
    if (registeredAsObserver_ && mColorSet_) {
        mColorSet_->removeObserver(this);
        registeredAsObserver_ = false;
    }
}
