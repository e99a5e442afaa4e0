#pragma once

#include "platform/ui/containers/NavigationController.h"

#include <memory>

class VoruzaDeviceModalTransitioningDelegate;

// A navigation stack without a bar, shown as a 512 x 512 card with rounded corners over a half-black backdrop.
class VoruzaDeviceModalNavigationController : public ui::NavigationController {
public:
    static std::shared_ptr<VoruzaDeviceModalNavigationController>
    create(const std::shared_ptr<ui::ViewController>& root);
    const char* className() const override { return "VoruzaDeviceModalNavigationController"; }

    const std::shared_ptr<VoruzaDeviceModalTransitioningDelegate>& modalTransitioningDelegate() const
    {
        return modalTransitioningDelegate_;
    }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

protected:
    friend class ui::ViewController;
    VoruzaDeviceModalNavigationController() = default;

private:
    std::shared_ptr<VoruzaDeviceModalTransitioningDelegate> modalTransitioningDelegate_;
};
