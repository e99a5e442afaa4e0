#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
class Switch;
} // namespace ui
class VoruzaDevicePen;
class VoruzaDevicePenConnectionCenterView;
class VoruzaDevicePenSettingButton;

// The look the pen settings pages share: grey bands, rules, text, and the title bar across the top.
struct VoruzaDevicePenSettingPageStyle {
    static const ui::Color kBand, kRule, kText;
    struct TitleBar {
        std::shared_ptr<ui::View> bar, line;
        std::shared_ptr<ui::Label> title;
    };
    // The bar, its bottom rule and the centred title of that key, added to the page.
    static TitleBar addTitleBar(ui::View& page, const char* titleKey);
};

// A page of the pen settings: recomputes, sets and returns its preferred size.
class VoruzaDevicePenSettingPage {
public:
    virtual ~VoruzaDevicePenSettingPage() = default;
    virtual ui::Size invalidatePopoverSize() = 0;
};

// The first page's view: the title bar, the connection target, the pen row with the pen's name and battery, the
// writing-style row, the setup button and the ruler switch, each row shown as the settings button asks.
class VoruzaDevicePenSettingView : public ui::View {
public:
    static std::shared_ptr<VoruzaDevicePenSettingView> create();
    ~VoruzaDevicePenSettingView() override;
    const char* className() const override { return "VoruzaDevicePenSettingView"; }

    std::int64_t currentState() const { return currentState_; }
    // The pen manager's connection status; passed to the connection target.
    void setCurrentState(std::int64_t state);
    void invalidateCurrentState();
    void enableContent(bool enable);
    static cg::Image getBatteryLevelIconForPen(const VoruzaDevicePen& pen);
    void penBatteryDidChange();
    void updateStravenToggleSwitch();
    void stravenToggleSwitchChanged();
    void updateAccentColor();

    const std::shared_ptr<VoruzaDevicePenConnectionCenterView>& connectionCenterView() const { return center_; }
    const std::shared_ptr<ui::Button>& setupNibbetButton() const { return setupButton_; }
    const std::shared_ptr<ui::Label>& writingStyleButton() const { return writingStyleLabel_; }
    const std::shared_ptr<ui::Label>& penLabel() const { return penLabel_; }
    const std::shared_ptr<ui::ImageView>& batteryIcon() const { return batteryIcon_; }
    const std::shared_ptr<ui::ImageView>& penIcon() const { return penIcon_; }
    const std::shared_ptr<ui::Switch>& stravenSwitch() const { return stravenSwitch_; }
    const std::shared_ptr<ui::Label>& stravenLabel() const { return stravenLabel_; }

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePenSettingView() = default;

private:
    void setUp();
    std::shared_ptr<ui::Label> rowLabel(const char* key);

    std::int64_t currentState_ = 0;
    std::shared_ptr<ui::View> navigationBar_, navigationBarLine_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<VoruzaDevicePenConnectionCenterView> center_;
    std::shared_ptr<ui::View> penRow_;
    std::shared_ptr<ui::ImageView> penIcon_, batteryIcon_, writingStyleIcon_, writingStyleArrow_, stravenIcon_;
    std::shared_ptr<ui::Label> penLabel_, writingStyleLabel_, stravenLabel_;
    std::shared_ptr<ui::Switch> stravenSwitch_;
    std::shared_ptr<ui::Button> setupButton_;
    std::vector<ca::LayerPtr> rules_, bands_;
    std::weak_ptr<VoruzaDevicePenSettingButton> observedButton_;
};

// The first page: follows the pen's connection, scans while the connection target is held, opens the setup.
class VoruzaDevicePenSettingViewController : public ui::ViewController, public VoruzaDevicePenSettingPage {
public:
    static std::shared_ptr<VoruzaDevicePenSettingViewController> create();
    ~VoruzaDevicePenSettingViewController() override;
    const char* className() const override { return "VoruzaDevicePenSettingViewController"; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    ui::Size invalidatePopoverSize() override;
    void setDismissPopoverBlock(std::function<void()> block) { dismiss_ = std::move(block); }
    void updateAccentColor();

    void penTargetControlDown();
    void penTargetControlUp();
    // The writing-style row's tap: pushes the writing-style page.
    void palmRejectionSwitchChanged();
    void setupNibbetButtonHandler();
    void penConnectionStateChanged();

    const std::shared_ptr<VoruzaDevicePenSettingView>& penSettingView() const { return view_; }

protected:
    friend class ui::ViewController;
    VoruzaDevicePenSettingViewController() = default;

private:
    void setUp();

    std::shared_ptr<VoruzaDevicePenSettingView> view_;
    std::shared_ptr<VoruzaDevicePen> currentlyConnectedPen_;
    std::function<void()> dismiss_;
};
