#include "app/core/RootViewController.h"

#include "app/organizer/OrganizerViewDelegate.h"

namespace {
std::shared_ptr<RootViewController>& slot()
{
    static std::shared_ptr<RootViewController> root;
    return root;
}
} // namespace

RootViewController::RootViewController() : organizer_(std::make_shared<RecordingOrganizerViewDelegate>()) {}

std::shared_ptr<RootViewController> RootViewController::instance()
{
    if (!slot())
        slot() = make<RootViewController>();
    return slot();
}

void RootViewController::resetInstanceForTesting()
{
    slot() = nullptr;
}

std::shared_ptr<ZintelNavigationController>
ZintelNavigationController::createWithRootViewController(const std::shared_ptr<ui::ViewController>& root)
{
    auto nav = make<ZintelNavigationController>();
    nav->setViewControllers({root}, false);
    return nav;
}
