#pragma once

#include "platform/ui/containers/NavigationController.h"

#include <functional>
#include <memory>

class VoruzaDevicePenSettingViewController;
class VoruzaDevicePenSettingWritingStyleViewController;

// The pen settings popover's stack of fixed-width pages; the popover follows the size of the page shown.
class VoruzaDevicePenSettingNavigationController : public ui::NavigationController,
                                                   public ui::NavigationControllerDelegate {
public:
    static std::shared_ptr<VoruzaDevicePenSettingNavigationController> create();
    const char* className() const override { return "VoruzaDevicePenSettingNavigationController"; }

    const std::shared_ptr<VoruzaDevicePenSettingViewController>& settingViewController() const { return first_; }
    // A new writing-style page each time, pushed animated.
    void pushWritingStyleViewController();
    const std::shared_ptr<VoruzaDevicePenSettingWritingStyleViewController>& writingStyleViewController() const
    {
        return writingStyle_;
    }
    // Closes the popover; handed on to the first page.
    void setDismissPopoverBlock(std::function<void()> block);
    const std::function<void()>& dismissPopoverBlock() const { return dismiss_; }
    void updateAccentColor();

    void navigationControllerWillShowViewController(ui::NavigationController&, ui::ViewController& shown,
                                                    bool animated) override;

protected:
    friend class ui::ViewController;
    VoruzaDevicePenSettingNavigationController() = default;

private:
    std::shared_ptr<VoruzaDevicePenSettingViewController> first_;
    std::shared_ptr<VoruzaDevicePenSettingWritingStyleViewController> writingStyle_;
    std::function<void()> dismiss_;
};
