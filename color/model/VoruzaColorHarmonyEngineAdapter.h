#pragma once

#include "color/model/VoruzaColorHarmonyRule.h"
#include "color/model/VoruzaColorScheme.h"
#include "color/model/VoruzaColorThemeModel.h"

#include <cstdint>
#include <limits>
#include <memory>

// Owns the formula with the one scheme the rules are applied to.
class VoruzaColorHarmonyController {
public:
    VoruzaColorHarmonyController();
    void setWithHarmonyFormula(std::shared_ptr<VoruzaColorHarmonyFormula> formula,
                               const std::shared_ptr<VoruzaColorHarmonyRule>& rule);
    enum class Mode { Create, Restore };
    // In restore mode a rule leaves the scheme as it is.
    void setHarmonyRule(const std::shared_ptr<VoruzaColorHarmonyRule>& rule, Mode mode);
    void setBasePoint(const VoruzaColorCylindricalColor::Ptr& color);
    const VoruzaColorScheme::Ptr& getCurrentScheme() const { return fCurScheme_; }
    const VoruzaColorRelativeColorRegion::Ptr& currentRegion() const { return fCurRegion_; }
    void setCurrentRegion(const VoruzaColorRelativeColorRegion::Ptr& region);

private:
    VoruzaColorScheme::Ptr fCurScheme_;
    VoruzaColorRelativeColorRegion::Ptr fCurRegion_;
    std::shared_ptr<VoruzaColorHarmonyFormula> fHarmonyFormula_;
};

// Binds one theme to the harmony engine: a colour the user moved moves its region, and the theme's other
// colours are rewritten by its rule. Follows the theme's "harmonyRule" and "baseColorIndex". Main thread.
class VoruzaColorHarmonyEngineAdapter {
public:
    static constexpr std::uint64_t kNoChangedColor = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::uint64_t kApplyingRule = 2147483647;

    VoruzaColorHarmonyEngineAdapter();
    explicit VoruzaColorHarmonyEngineAdapter(const VoruzaColorThemeModelPtr& theme);
    ~VoruzaColorHarmonyEngineAdapter();
    VoruzaColorHarmonyEngineAdapter(const VoruzaColorHarmonyEngineAdapter&) = delete;
    VoruzaColorHarmonyEngineAdapter& operator=(const VoruzaColorHarmonyEngineAdapter&) = delete;

    // A nil theme is ignored.
    void setTheme(const VoruzaColorThemeModelPtr& theme) { setMColorSet(theme); }
    void setMColorSet(const VoruzaColorThemeModelPtr& theme);
    const VoruzaColorThemeModelPtr& mColorSet() const { return mColorSet_; }
    void setToRestoreMode() { mode_ = 1; }
    void setToCreateMode() { mode_ = 0; }

    // -1 makes the rule 6; 0 to 6 apply; anything else leaves the adapter inactive (-1).
    void setRule(int rule);
    int rule() const { return rule_; }
    void setHarmonyRule(int rule, VoruzaColorHarmonyController::Mode mode);
    // The user changed the colour at `position`.
    void updateHarmony(std::uint64_t position);
    void updateHarmonyColors();
    void updateFromHarmony();
    void updateBaseColor();
    void resetFromColors();
    std::uint64_t adjustedIndex(std::uint64_t position) const;

    void registerAsObserver();
    void registerHarmonyRuleObserver();
    void unregisterForChangeNotification();

    bool ignoreColorChange() const { return ignoreColorChange_; }
    bool initFromColors() const { return initFromColors_; }
    std::int64_t mode() const { return mode_; }
    std::uint64_t changedColorIndex() const { return changedColorIndex_; }
    VoruzaColorHarmonyController& mHarmonyController() { return *mHarmonyController_; }

private:
    void observeHarmonyRule();
    void observeBaseColorIndex();

    bool ignoreColorChange_ = false;
    bool initFromColors_ = false;
    bool registeredAsObserver_ = false;
    int rule_ = 6;
    VoruzaColorThemeModelPtr mColorSet_;
    std::int64_t mode_ = 0;
    std::uint64_t changedColorIndex_ = kNoChangedColor;
    std::unique_ptr<VoruzaColorHarmonyController> mHarmonyController_;
    // The observed object reports no old value, so the rule last seen stands in for it.
    std::int32_t observedRule_ = 6;
};
