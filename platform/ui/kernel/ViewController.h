#pragma once

#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"
#include "platform/ui/kernel/Responder.h"
#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class View;
class Window;
class ViewController;
class NavigationController;
class NavigationItem;
class ViewControllerContextTransitioning;
class Storyboard;
class StoryboardSegue;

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

// A transition driven by the user's gesture rather than by the clock. It is given the context and the animator
// that would otherwise have run alone, and completes the context itself.
class ViewControllerInteractiveTransitioning {
public:
    virtual ~ViewControllerInteractiveTransitioning() = default;
    virtual void startInteractiveTransition(ViewControllerContextTransitioning& context,
                                            const std::shared_ptr<ViewControllerAnimatedTransitioning>& animator) = 0;
};

class ViewControllerTransitioningDelegate {
public:
    virtual ~ViewControllerTransitioningDelegate() = default;
    // The interaction that drives a dismissal's animator; none lets the animator run on the clock.
    virtual std::shared_ptr<ViewControllerInteractiveTransitioning>
    interactionControllerForDismissal(ViewControllerAnimatedTransitioning& /*animator*/)
    {
        return nullptr;
    }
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

// How a full-screen or sheet presentation moves on and off, with the platform's values.
enum class ModalTransitionStyle : int { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };

class ViewController;

class PopoverPresentationController;
class PopoverShell;

class PopoverPresentationControllerDelegate {
public:
    virtual ~PopoverPresentationControllerDelegate() = default;
    // The style the presentation takes in the current environment; None keeps the popover.
    virtual ModalPresentationStyle adaptivePresentationStyleForPresentationController(PopoverPresentationController&)
    {
        return ModalPresentationStyle::None;
    }
    virtual void prepareForPopoverPresentation(PopoverPresentationController&) {}
    virtual bool popoverPresentationControllerShouldDismissPopover(PopoverPresentationController&) { return true; }
    // After the user dismissed it.
    virtual void popoverPresentationControllerDidDismissPopover(PopoverPresentationController&) {}
    // The window's bounds changed: the delegate may move the rectangle (in `view`) the popover points at.
    virtual void popoverPresentationControllerWillRepositionPopoverToRect(PopoverPresentationController&,
                                                                          Rect& /*rect*/,
                                                                          std::shared_ptr<View>& /*view*/)
    {
    }
};

// How a controller presented as a popover is shown: next to a rectangle of a source view, placed as a popover
// controller places its popover.
class PopoverPresentationController {
public:
    explicit PopoverPresentationController(ViewController& presented);
    ~PopoverPresentationController();
    ViewController& presentedViewController() const { return presented_; }

    std::shared_ptr<View> sourceView() const { return sourceView_.lock(); }
    void setSourceView(const std::shared_ptr<View>& view) { sourceView_ = view; }
    Rect sourceRect() const { return sourceRect_; }
    void setSourceRect(const Rect& rect) { sourceRect_ = rect; }
    unsigned long permittedArrowDirections() const { return permitted_; }
    void setPermittedArrowDirections(unsigned long directions) { permitted_ = directions; }
    // Unknown until shown.
    unsigned long arrowDirection() const;
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; }
    const std::optional<PopoverBackgroundViewClass>& popoverBackgroundViewClass() const { return backgroundClass_; }
    void setPopoverBackgroundViewClass(std::optional<PopoverBackgroundViewClass> c) { backgroundClass_ = std::move(c); }
    const std::vector<std::weak_ptr<View>>& passthroughViews() const { return passthroughViews_; }
    void setPassthroughViews(std::vector<std::weak_ptr<View>> views) { passthroughViews_ = std::move(views); }
    std::shared_ptr<PopoverPresentationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PopoverPresentationControllerDelegate> d) { delegate_ = std::move(d); }

    // The presentation's side, for ViewController.
    [[nodiscard]] bool present(bool animated);
    void dismiss(bool animated);
    bool isShown() const;
    std::shared_ptr<View> backgroundView() const;

private:
    ViewController& presented_;
    std::weak_ptr<View> sourceView_;
    Rect sourceRect_;
    unsigned long permitted_ = PopoverArrowDirectionAny;
    std::optional<Color> backgroundColor_;
    std::optional<PopoverBackgroundViewClass> backgroundClass_;
    std::vector<std::weak_ptr<View>> passthroughViews_;
    std::weak_ptr<PopoverPresentationControllerDelegate> delegate_;
    std::unique_ptr<PopoverShell> shell_;
};

// Owns a view made on first use (loadView, then viewDidLoad), is told when it appears and disappears,
// holds child controllers, and presents one controller modally over the window.
class ViewController : public ViewManager {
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
    // viewWillLayoutSubviews and viewDidLayoutSubviews come from ViewManager.
    virtual void didReceiveMemoryWarning() {}
    // The application's memory warning reaches every controller whose view is loaded, on screen or not.
    static void sendMemoryWarningToLoadedControllers();
    // Between will-appear and will-disappear.
    bool isVisible() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }

    // The size the controller's content would like in a popover or a sheet; observable.
    Size preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(Size size) { setObservedValue("preferredContentSize", preferredContentSize_, size); }

    const std::string& title() const { return title_; }
    // Also the navigation item's title.
    void setTitle(std::string title);
    // What a navigation bar shows for this controller, made on first use with its title.
    std::shared_ptr<NavigationItem> navigationItem();
    virtual unsigned long supportedInterfaceOrientations() const;
    // Rotation: the interface's orientation (the application's), whether this controller lets it turn, and
    // the one it would be presented in.
    InterfaceOrientation interfaceOrientation() const;
    virtual bool shouldAutorotate() const { return true; }
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const;
    // The screen is about to take a new size; by default tells the children and the presented controller.
    virtual void viewWillTransitionToSize(Size size, ViewControllerTransitionCoordinator& coordinator);
    // Around a turn of the interface, for every controller on screen: before, inside the turn's animation, and
    // once it has ended.
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation) {}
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
    // Cover vertical slides up from the bottom; a cross-dissolve fades in and out over 0.3 s.
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
    // Kept for the status bar's owner to read; headless, nothing draws a status bar.
    bool modalPresentationCapturesStatusBarAppearance() const { return capturesStatusBar_; }
    void setModalPresentationCapturesStatusBarAppearance(bool captures) { capturesStatusBar_ = captures; }
    // Custom, over-full-screen and a pad's form sheet show over the presenter, which stays on screen and hears of
    // no disappearance.
    bool presentationKeepsPresenter() const;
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

    // Storyboards (Storyboard.cpp): the storyboard and scene the controller was made from, and its segues.
    std::shared_ptr<Storyboard> storyboard() const { return storyboard_; }
    const std::string& sceneIdentifier() const { return sceneIdentifier_; }
    // Raises ns::InvalidArgumentException for an identifier the scene has no segue for.
    void performSegueWithIdentifier(const std::string& identifier, const std::shared_ptr<ns::Object>& sender);
    virtual bool shouldPerformSegueWithIdentifier(const std::string& /*identifier*/, ns::Object* /*sender*/)
    {
        return true;
    }
    virtual void prepareForSegue(StoryboardSegue& /*segue*/, ns::Object* /*sender*/) {}
    // An unwind segue stops at the first controller up the chain that can perform its action, then sends it.
    virtual bool canPerformUnwindSegueAction(const std::string& /*action*/, ViewController& /*from*/,
                                             ns::Object* /*sender*/)
    {
        return false;
    }
    virtual void unwindSegueAction(const std::string& /*action*/, StoryboardSegue& /*segue*/) {}
    void setStoryboard(std::shared_ptr<Storyboard> storyboard, std::string sceneIdentifier)
    {
        storyboard_ = std::move(storyboard);
        sceneIdentifier_ = std::move(sceneIdentifier);
    }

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
        // A cross-dissolve: the to-view fades in, or the from-view out, in place of moving.
        enum class Fade { None, In, Out } fade = Fade::None;
        // The to-view stays where it is once on screen: a custom presentation's animator placed it, or it is a
        // presenter that stayed.
        bool leaveToView = false;
    };
    static void runTransition(const Transition& transition, std::function<void(bool)> finish);

protected:
    ViewController();
    // A controller drawn in a window of its own (an alert) answers yes: presenting it shows that window over
    // everything, dismissing hides it, and the presenter's view and appearance stay as they are.
    virtual bool showsInOwnWindow() const { return false; }
    virtual void showOwnWindow(bool /*animated*/) {}
    virtual void hideOwnWindow(bool /*animated*/) {}
    template <class T, class... Args> static std::shared_ptr<T> make(Args&&... args)
    {
        return std::shared_ptr<T>(new T(std::forward<Args>(args)...));
    }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    // The scene's embed segues, when the view loads.
    void performEmbedSegues();
    void forwardAppearance(bool begin, bool isAppearing, bool animated);
    // The presented controller's frames, container and veil, as its style asks.
    void preparePresentation(Transition& t, View& window);
    void prepareDismissal(Transition& t);
    void endPresentationChrome();
    void dimBehindPresented(bool dim);
    // The steps of presenting: a presentation asked while the presented controller leaves waits for it to go; a
    // controller in its own window, a popover, or a presentation over the window with its transition.
    [[nodiscard]] bool followsTheDismissal(const std::shared_ptr<ViewController>& controller, bool animated,
                                           const std::function<void()>& completion);
    void presentInOwnWindow(const std::shared_ptr<ViewController>& controller, bool animated,
                            const std::function<void()>& completion);
    // False when the controller does not show as a popover after all.
    [[nodiscard]] bool presentAsPopover(const std::shared_ptr<ViewController>& controller, bool animated,
                                        const std::function<void()>& completion);
    void presentOverWindow(const std::shared_ptr<ViewController>& controller, Window& window, bool animated,
                           const std::function<void()>& completion);
    Transition presentationTransition(const std::shared_ptr<ViewController>& controller, Window& window, bool animated);
    // The steps of dismissing: a controller in its own window or a popover goes without a transition.
    void followThePresentation(bool animated, const std::function<void()>& completion);
    void dismissOwnWindowOrPopover(ViewController& controller, bool animated, const std::function<void()>& completion);
    Transition dismissalTransition(const std::shared_ptr<ViewController>& controller, bool animated);
    Window* hostWindow();

    std::shared_ptr<View> view_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    Size preferredContentSize_;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool transitioning_ = false;
    // A presentation asked while this controller dismisses the one it presents: made once that one has gone.
    std::function<void()> afterDismissal_;
    // A dismissal asked while the one this controller presents is still coming in: made once it is in.
    std::function<void()> afterPresentation_;
    bool shownAsPopover_ = false;
    bool shownInOwnWindow_ = false;
    bool dimmedBehindPresented_ = false; // this view's tint is dimmed while a presented controller is in front
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    bool capturesStatusBar_ = false;
    std::shared_ptr<View> presentationVeil_;
    std::shared_ptr<View> presentationContainer_;
    std::unique_ptr<PopoverPresentationController> popover_;
    std::weak_ptr<ViewControllerTransitioningDelegate> transitioningDelegate_;
    Appearance appearance_ = Appearance::Disappeared;
    std::shared_ptr<Storyboard> storyboard_;
    std::string sceneIdentifier_;
    bool appearanceAnimated_ = false;
};

} // namespace ui
