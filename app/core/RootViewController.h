#pragma once

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

class OrganizerViewDelegate;

// The root of the view hierarchy. Until the organizer is built it shows an empty view, and its organizer
// delegate only records what it is told.
class RootViewController : public ui::ViewController {
public:
    static std::shared_ptr<RootViewController> instance();
    static void resetInstanceForTesting();
    const char* className() const override { return "RootViewController"; }

    std::shared_ptr<OrganizerViewDelegate> organizerViewDelegate() const { return organizer_; }
    void setOrganizerViewDelegate(std::shared_ptr<OrganizerViewDelegate> organizer)
    {
        organizer_ = std::move(organizer);
    }

protected:
    friend class ui::ViewController;
    RootViewController();

private:
    std::shared_ptr<OrganizerViewDelegate> organizer_;
};

// The window's root view controller: the navigation stack over the root view controller.
class ZintelNavigationController : public ui::NavigationController {
public:
    static std::shared_ptr<ZintelNavigationController>
    createWithRootViewController(const std::shared_ptr<ui::ViewController>& root);
    const char* className() const override { return "ZintelNavigationController"; }

protected:
    friend class ui::ViewController;
    ZintelNavigationController() = default;
};
