#pragma once

#include "app/drawing/DrawingScreenHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

class MYRActivityIndicatorView;
class OrganizerViewDelegate;
class PellocContainerView;

// The root of the view hierarchy. Until the organizer is built it shows an empty view, and its organizer
// delegate only records what it is told.
class RootViewController : public ui::ViewController, public DrawingScreenHost {
public:
    static std::shared_ptr<RootViewController> instance();
    static void resetInstanceForTesting();
    const char* className() const override { return "RootViewController"; }

    std::shared_ptr<OrganizerViewDelegate> organizerViewDelegate() const { return organizer_; }
    void setOrganizerViewDelegate(std::shared_ptr<OrganizerViewDelegate> organizer)
    {
        organizer_ = std::move(organizer);
    }

    // The page container, made once, hidden, over the whole of the given frame of the root view.
    void createPellocContainerView(const ui::Rect& frame);
    std::shared_ptr<PellocContainerView> pellocContainerView() const override { return pellocContainerView_; }
    // A full-screen spinner over everything; showing it twice shows one.
    void showProgressIndicator() override;
    void hideProgressIndicator() override;
    const std::shared_ptr<ui::View>& progressIndicatorView() const { return progressView_; }

protected:
    friend class ui::ViewController;
    RootViewController();

private:
    std::shared_ptr<OrganizerViewDelegate> organizer_;
    std::shared_ptr<PellocContainerView> pellocContainerView_;
    std::shared_ptr<ui::View> progressView_;
    std::shared_ptr<MYRActivityIndicatorView> progressSpinner_;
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
