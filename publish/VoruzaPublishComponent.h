#pragma once

#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/ViewController.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/GXViewController.h"

#include <memory>

namespace ui {
class View;
}
class VoruzaPublishComponentDelegate;

// A self-contained viewer screen the facade opens over the host, adopted by its view controller.
class VoruzaPublishComponent {
public:
    virtual ~VoruzaPublishComponent() = default;
    // The size of the component's view inside that container.
    virtual ui::Size componentSizeInContainerView(ui::View& container) = 0;
    // Begin loading and showing the content.
    virtual void startLoading() = 0;
    // The host's delegate the component tells of its close; none by default.
    virtual std::shared_ptr<VoruzaPublishComponentDelegate> componentDelegate() const { return nullptr; }
};

// A presented controller that animates itself during the kit's component transition. A controller that does
// not adopt it shows in place.
class VoruzaPublishComponentTransitionDelegate {
public:
    virtual ~VoruzaPublishComponentTransitionDelegate() = default;
    virtual void prepareForTransitionWithContainer(ui::View& container, bool isPresenting) = 0;
    // Runs inside the animation, so what it changes is animated.
    virtual void animatePresentationWithContainer(ui::View& container, bool isPresenting) = 0;
    virtual void animationDidCompletePresenting(bool /*isPresenting*/) {}
};

// The kit's component transition: a presentation or a dismissal of 0.2 s, easing out, that dims the presenter's
// tint while the presented controller animates itself. One serves all components in turn.
class VoruzaPublishComponentModalTransitionDelegate
    : public ui::ViewControllerTransitioningDelegate,
      public ui::ViewControllerAnimatedTransitioning,
      public std::enable_shared_from_this<VoruzaPublishComponentModalTransitionDelegate> {
public:
    static constexpr double kDuration = 0.2;

    static std::shared_ptr<VoruzaPublishComponentModalTransitionDelegate> create();

    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(ui::ViewController& presented, ui::ViewController& presenting,
                                              ui::ViewController& source) override;
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(ui::ViewController& dismissed) override;
    double transitionDuration(ui::ViewControllerContextTransitioning*) override { return kDuration; }
    void animateTransition(ui::ViewControllerContextTransitioning& context) override;

    bool isPresenting() const { return presenting_; }
    void setPresenting(bool presenting) { presenting_ = presenting; }

private:
    bool presenting_ = false;
};

// The screen inside a component's container: a black backdrop that dims around the component and closes it when
// tapped, with the component's view above it.
class VoruzaPublishComponentWrapperViewController : public GXViewController {
public:
    static std::shared_ptr<VoruzaPublishComponentWrapperViewController>
    createWithComponentViewController(const std::shared_ptr<ui::ViewController>& component);
    const char* className() const override { return "VoruzaPublishComponentWrapperViewController"; }

    const std::shared_ptr<ui::ViewController>& componentViewController() const { return component_; }
    const std::shared_ptr<ui::View>& blackoutView() const { return blackoutView_; }
    void setBlackoutView(std::shared_ptr<ui::View> view) { blackoutView_ = std::move(view); }

    void viewDidLoad() override;
    void createBlackoutView();
    // Closes the component through the facade.
    void goClose() override;
    bool prefersStatusBarHidden() const override { return true; }
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

protected:
    friend class ui::ViewController;
    VoruzaPublishComponentWrapperViewController() = default;

private:
    std::shared_ptr<ui::ViewController> component_;
    std::shared_ptr<ui::View> blackoutView_;
};

// The container a component is presented in: a kit navigation controller with its bar hidden, rooted at the
// wrapper, that raises the component from the bottom edge over the backdrop and sinks it again.
class VoruzaPublishComponentNavigationController : public GXNavigationController,
                                                   public VoruzaPublishComponentTransitionDelegate {
public:
    static std::shared_ptr<VoruzaPublishComponentNavigationController>
    createWithComponentViewController(const std::shared_ptr<ui::ViewController>& component);
    const char* className() const override { return "VoruzaPublishComponentNavigationController"; }

    const std::shared_ptr<ui::ViewController>& componentViewController() const { return component_; }
    bool shouldAutomaticallyForwardRotationMethods() const { return true; }

    void prepareForTransitionWithContainer(ui::View& container, bool isPresenting) override;
    void animatePresentationWithContainer(ui::View& container, bool isPresenting) override;
    void animationDidCompletePresenting(bool isPresenting) override;

protected:
    friend class ui::ViewController;
    VoruzaPublishComponentNavigationController() = default;

private:
    std::shared_ptr<ui::ViewController> component_;
};

// A modal screen that presents itself over its presenter with a cross-fade of no duration.
class VoruzaPublishCustomModalViewController : public ui::ViewController,
                                               public ui::ViewControllerTransitioningDelegate,
                                               public ui::ViewControllerAnimatedTransitioning {
public:
    static std::shared_ptr<VoruzaPublishCustomModalViewController> create();
    const char* className() const override { return "VoruzaPublishCustomModalViewController"; }

    void viewDidLoad() override;
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(ui::ViewController& presented, ui::ViewController& presenting,
                                              ui::ViewController& source) override;
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(ui::ViewController& dismissed) override;
    double transitionDuration(ui::ViewControllerContextTransitioning*) override { return 0; }
    void animateTransition(ui::ViewControllerContextTransitioning& context) override;

protected:
    friend class ui::ViewController;
    VoruzaPublishCustomModalViewController();
};
