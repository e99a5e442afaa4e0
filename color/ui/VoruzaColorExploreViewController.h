#pragma once

#include "color/model/VoruzaColorThemeModel.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class VoruzaColor;

// What the explore list tells the panel's root.
class VoruzaColorExploreDelegate {
public:
    virtual ~VoruzaColorExploreDelegate() = default;
    virtual void editExploreTheme(const VoruzaColorThemeModelPtr& theme) = 0;
    virtual void setColorTheme(const VoruzaColorThemeModelPtr& theme) = 0;
    virtual void designerColorSet(const std::shared_ptr<VoruzaColor>& color) = 0;
    virtual void colorChosen() = 0;
};

// The explore tab: the colour-theme service's most viewed public themes. The panel's root makes it when it
// is made and sets it up with these members; its list comes with the theme lists.
class VoruzaColorExploreViewController : public ui::ViewController {
public:
    static constexpr const char* kStoryboardID = "exploreThemes";
    static std::shared_ptr<VoruzaColorExploreViewController> create();
    const char* className() const override { return "VoruzaColorExploreViewController"; }

    std::shared_ptr<VoruzaColorExploreDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaColorExploreDelegate> delegate) { delegate_ = std::move(delegate); }
    std::uint64_t colorPickerOptions() const { return colorPickerOptions_; }
    void setColorPickerOptions(std::uint64_t options) { colorPickerOptions_ = options; }
    std::uint64_t harmonyOptions() const { return harmonyOptions_; }
    void setHarmonyOptions(std::uint64_t options) { harmonyOptions_ = options; }
    bool cloudFeaturesEnabled() const { return cloudFeaturesEnabled_; }
    void setCloudFeaturesEnabled(bool enabled) { cloudFeaturesEnabled_ = enabled; }

    void loadView() override;

protected:
    friend class ui::ViewController;
    VoruzaColorExploreViewController() = default;

private:
    std::weak_ptr<VoruzaColorExploreDelegate> delegate_;
    std::uint64_t colorPickerOptions_ = 0;
    std::uint64_t harmonyOptions_ = 0;
    bool cloudFeaturesEnabled_ = false;
};
