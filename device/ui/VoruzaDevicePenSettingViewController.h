#pragma once

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ns {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class Label;
class Switch;
} // namespace ui
class VoruzaDevicePen;
class VoruzaDevicePenConnectionCenterView;
class VoruzaDevicePenSettingButton;
class VoruzaDeviceStraven;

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
// writing-style row, the setup button and the ruler switch, each row shown as the settings button asks. The pen row
// swipes left to reveal a disconnect button, which hides again after 3.5 s unless used.
class VoruzaDevicePenSettingView : public ui::View, public ui::ScrollViewDelegate {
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
    // Hides the disconnect button again.
    void disconnectCancelHandler();

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity,
                                   ui::Point* targetContentOffset) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    const std::shared_ptr<VoruzaDevicePenConnectionCenterView>& connectionCenterView() const { return center_; }
    const std::shared_ptr<ui::ScrollView>& penInfoScrollView() const { return penRow_; }
    const std::shared_ptr<ui::Button>& disconnectPenButton() const { return disconnectButton_; }
    double disconnectCatchWidth() const { return catchWidth_; }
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
    // The steps of setUp, in the order it takes them.
    void buildPenRow(const std::weak_ptr<VoruzaDevicePenSettingView>& weak);
    void buildWritingStyleAndStravenRows(const std::weak_ptr<VoruzaDevicePenSettingView>& weak);
    void addRulesAndBands();
    void observeSettingsStravenAndBattery(const std::weak_ptr<VoruzaDevicePenSettingView>& weak);
    std::shared_ptr<ui::Label> rowLabel(const char* key);
    void handleScrollViewStopping(ui::ScrollView& scrollView);

    std::int64_t currentState_ = 0;
    std::shared_ptr<ui::View> navigationBar_, navigationBarLine_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<VoruzaDevicePenConnectionCenterView> center_;
    std::shared_ptr<ui::ScrollView> penRow_;
    std::shared_ptr<ui::Button> disconnectButton_;
    double catchWidth_ = 0;
    std::shared_ptr<ns::Timer> disconnectTimer_;
    std::shared_ptr<ui::ImageView> penIcon_, batteryIcon_, writingStyleIcon_, writingStyleArrow_, stravenIcon_;
    std::shared_ptr<ui::Label> penLabel_, writingStyleLabel_, stravenLabel_;
    std::shared_ptr<ui::Switch> stravenSwitch_;
    std::shared_ptr<ui::Button> setupButton_;
    std::vector<ca::LayerPtr> rules_, bands_;
    std::weak_ptr<VoruzaDevicePenSettingButton> observedButton_;
    std::weak_ptr<VoruzaDeviceStraven> observedStraven_;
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
    void disconnectPenHandler();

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
