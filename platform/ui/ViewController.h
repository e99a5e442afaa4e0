#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class Window;
class ViewController;
class NavigationController;
class ViewControllerContextTransitioning;

enum class StatusBarStyle { Default = 0, LightContent = 1 };

// A transition's animation. It must call the context's completeTransition() when done.
class ViewControllerAnimatedTransitioning {
public:
    virtual ~ViewControllerAnimatedTransitioning() = default;
    virtual double transitionDuration(ViewControllerContextTransitioning*) = 0;
    virtual void animateTransition(ViewControllerContextTransitioning&) = 0;
    virtual void animationEnded(bool /*transitionCompleted*/) {}
};

extern const char* const TransitionContextFromViewControllerKey;
extern const char* const TransitionContextToViewControllerKey;
extern const char* const TransitionContextFromViewKey;
extern const char* const TransitionContextToViewKey;

// What an animator gets: the container to animate in, the two controllers and their views.
class ViewControllerContextTransitioning {
public:
    virtual ~ViewControllerContextTransitioning() = default;
    virtual std::shared_ptr<View> containerView() const = 0;
    virtual std::shared_ptr<ViewController> viewControllerForKey(const std::string& key) const = 0;
    virtual std::shared_ptr<View> viewForKey(const std::string& key) const = 0;
    virtual Rect initialFrameForViewController(const ViewController*) const = 0;
    virtual Rect finalFrameForViewController(const ViewController*) const = 0;
    virtual bool isAnimated() const = 0;
    virtual bool isInteractive() const { return false; }
    virtual bool transitionWasCancelled() const = 0;
    virtual void completeTransition(bool didComplete) = 0;
};

class ViewControllerTransitioningDelegate {
public:
    virtual ~ViewControllerTransitioningDelegate() = default;
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(ViewController& /*presented*/, ViewController& /*presenting*/,
                                              ViewController& /*source*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(ViewController& /*dismissed*/)
    {
        return nullptr;
    }
};

// The ways a controller is presented (UIModalPresentationStyle), with the platform's values.
enum class ModalPresentationStyle : int {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    Custom = 4,
    OverFullScreen = 5,
    OverCurrentContext = 6,
    Popover = 7,
    None = -1,
};

class ViewController;

// What a controller presented as a popover has: its presented controller. Headless, there is no arrow or
// anchor to manage.
class PopoverPresentationController {
public:
    explicit PopoverPresentationController(ViewController& presented) : presented_(presented) {}
    ViewController& presentedViewController() const { return presented_; }

private:
    ViewController& presented_;
};

// Owns a view made on first use (loadView, then viewDidLoad), is told when it appears and disappears,
// holds child controllers, and presents one controller modally over the window.
class ViewController : public Responder {
public:
    static std::shared_ptr<ViewController> create();
    ~ViewController() override;
    virtual const char* className() const { return "ViewController"; }

    std::shared_ptr<View> view();
    void setView(std::shared_ptr<View> view);
    bool isViewLoaded() const { return static_cast<bool>(view_); }
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    // Between will-appear and will-disappear.
    bool isVisible() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { setObservedValue("title", title_, std::move(title)); }
    virtual unsigned long supportedInterfaceOrientations() const;
    // What the status bar should look like over this controller; headless, nothing draws it.
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    void setNeedsStatusBarAppearanceUpdate() {}

    // Containment.
    ViewController* parentViewController() const { return parent_; }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController*) {}
    virtual void didMoveToParentViewController(ViewController*) {}
    // The nearest navigation controller above (or this one).
    virtual NavigationController* navigationController() const;

    // Presentation. Presenting while already presenting does nothing (the completion is not called).
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = nullptr);
    // Dismisses what this controller presents, or this controller when it is presented.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style);
    // Present while the presentation style is Popover, null otherwise.
    PopoverPresentationController* popoverPresentationController() const { return popover_.get(); }
    ViewController* presentingViewController() const { return presenting_; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    std::shared_ptr<ViewControllerTransitioningDelegate> transitioningDelegate() const
    {
        return transitioningDelegate_.lock();
    }
    void setTransitioningDelegate(std::weak_ptr<ViewControllerTransitioningDelegate> d)
    {
        transitioningDelegate_ = std::move(d);
    }

    // Appearance, driven by containers; forwarded to children whose views are inside this one's.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    Responder* nextResponder() const override;

    // One change of controllers in a container: the animator's (when animated and there is one, which adds
    // the to-view itself) or a plain move of the two views' frames over `duration` seconds. The to-view ends
    // in the container, the from-view leaves it when `removeFromView`; `finish` is told whether it completed.
    struct Transition {
        std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
        std::shared_ptr<View> container;
        std::shared_ptr<ViewController> from;
        std::shared_ptr<ViewController> to;
        Rect fromStart, fromEnd, toStart, toEnd;
        bool toBelow = false;
        bool removeFromView = true;
        bool animated = false;
        double duration = 0.3;
    };
    static void runTransition(const Transition& transition, std::function<void(bool)> finish);

protected:
    ViewController();
    template <class T, class... Args> static std::shared_ptr<T> make(Args&&... args)
    {
        return std::shared_ptr<T>(new T(std::forward<Args>(args)...));
    }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void forwardAppearance(bool begin, bool isAppearing, bool animated);
    Window* hostWindow();

    std::shared_ptr<View> view_;
    std::string title_;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool transitioning_ = false;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    std::unique_ptr<PopoverPresentationController> popover_;
    std::weak_ptr<ViewControllerTransitioningDelegate> transitioningDelegate_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
};

} // namespace ui
