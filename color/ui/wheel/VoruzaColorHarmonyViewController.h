#pragma once

#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/ViewController.h"

#include <array>
#include <cstdint>

// The wheel picker's side of the chooser.
class VoruzaColorHarmonyRuleDelegate {
public:
    virtual ~VoruzaColorHarmonyRuleDelegate() = default;
    // The chosen row's tag: -1 single colour, 0 to 6 the rules.
    virtual void setSelectedHarmonyRule(std::int64_t rule) = 0;
};

// The list on which the user picks a single colour, one of the six harmony rules or custom. Each choice
// marks its row with the checkmark and reports its tag once.
class VoruzaColorHarmonyViewController : public ui::ViewController {
public:
    static constexpr const char* kStoryboardID = "VoruzaColorHarmonyViewControllerStoryboardID";
    static constexpr std::size_t kRowCount = 8;
    static std::shared_ptr<VoruzaColorHarmonyViewController> create();
    const char* className() const override { return "VoruzaColorHarmonyViewController"; }

    bool showSingleColorRule() const { return showSingleColorRule_; }
    void setShowSingleColorRule(bool show) { showSingleColorRule_ = show; }
    std::shared_ptr<VoruzaColorHarmonyRuleDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaColorHarmonyRuleDelegate> delegate) { delegate_ = std::move(delegate); }
    std::int64_t initialRule() const { return initialRule_; }
    // Marks the row of that tag (none when no row has it).
    void setInitialRule(std::int64_t rule);

    // The rows in search order: single colour, analogous, monochromatic, triad, complementary, compound,
    // shades, custom; each button's tag is its value.
    const std::array<std::shared_ptr<ui::Button>, kRowCount>& buttons() const { return buttons_; }
    const std::array<std::shared_ptr<ui::View>, kRowCount>& borders() const { return borders_; }
    const std::shared_ptr<ui::Button>& singleColorButton() const { return buttons_[0]; }
    const std::shared_ptr<ui::View>& singleColorBorder() const { return borders_[0]; }
    const ui::LayoutConstraintPtr& singleColorButtonHeightConstraint() const { return singleColorHeight_; }

    void loadView() override;
    void viewDidLoad() override;
    // The action of every row.
    void harmonyRuleSelected(ui::Button& button);
    void updateHarmonyRule(std::int64_t rule);
    void clearAllButtonsImages();
    // Hidden, the single-colour row takes no height.
    void updateHarmonyViewFrame(bool show);

protected:
    VoruzaColorHarmonyViewController() = default;
    friend class ui::ViewController;

private:
    bool showSingleColorRule_ = false;
    std::weak_ptr<VoruzaColorHarmonyRuleDelegate> delegate_;
    std::array<std::shared_ptr<ui::Button>, kRowCount> buttons_;
    std::array<std::shared_ptr<ui::View>, kRowCount> borders_;
    std::int64_t initialRule_ = 0;
    ui::LayoutConstraintPtr singleColorHeight_;
};
