#pragma once

#include "app/drawing/DrawingScreenHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

class MYRActivityIndicatorView;
class OrganizerView;
class OrganizerViewDelegate;
class PellocContainerView;

// The root of the view hierarchy: the home screen behind the page container.
class RootViewController : public ui::ViewController, public DrawingScreenHost {
public:
    static std::shared_ptr<RootViewController> instance();
    static void resetInstanceForTesting();
    const char* className() const override { return "RootViewController"; }

    // The organizer view, unless a test has put another delegate in its place.
    std::shared_ptr<OrganizerViewDelegate> organizerViewDelegate() const;
    void setOrganizerViewDelegate(std::shared_ptr<OrganizerViewDelegate> organizer)
    {
        organizer_ = std::move(organizer);
    }
    const std::shared_ptr<OrganizerView>& organizerView() const { return organizerView_; }

    void loadView() override;
    // The home screen, made once, over the whole of the given frame of the root view.
    void createOrganizerView(const ui::Rect& frame);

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
    std::shared_ptr<OrganizerView> organizerView_;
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
