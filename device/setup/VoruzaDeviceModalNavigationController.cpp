#include "device/setup/VoruzaDeviceModalNavigationController.h"

#include "device/setup/VoruzaDeviceModalTransitionController.h"
#include "platform/ui/kernel/View.h"

std::shared_ptr<VoruzaDeviceModalNavigationController>
VoruzaDeviceModalNavigationController::create(const std::shared_ptr<ui::ViewController>& root)
{
    auto navigation = make<VoruzaDeviceModalNavigationController>();
    if (root)
        navigation->pushViewController(root, false);
    // Configured now, as a loaded view would be, so the presentation finds its style and delegate.
    navigation->view();
    return navigation;
}

void VoruzaDeviceModalNavigationController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    view()->setTranslatesAutoresizingMaskIntoConstraints(false);
    setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    modalTransitioningDelegate_ = std::make_shared<VoruzaDeviceModalTransitioningDelegate>();
    modalTransitioningDelegate_->setTransitionOptions({
        {kTransitionBackgroundColorKey, cg::Color{0, 0, 0, 1}},
        {kTransitionBackgroundAlphaKey, 0.5},
        {kTransitionInitialOffsetXKey, -5.0},
        {kTransitionInitialOffsetYKey, -5.0},
        {kTransitionModalViewWidthKey, 512.0},
        {kTransitionModalViewHeightKey, 512.0},
        {kTransitionDurationKey, 0.2},
    });
    setTransitioningDelegate(modalTransitioningDelegate_);
    setNavigationBarHidden(true);
    view()->layer()->setCornerRadius(8);
    view()->setClipsToBounds(true);
}

void VoruzaDeviceModalNavigationController::viewWillDisappear(bool animated)
{
    ui::NavigationController::viewWillDisappear(animated);
    // The entrance took touches from the presenter's view, the overlay's root; the popups shown there later need
    // them back.
    if (isBeingDismissed())
        if (auto* presenter = presentingViewController(); presenter && presenter->isViewLoaded())
            presenter->view()->setUserInteractionEnabled(true);
}
