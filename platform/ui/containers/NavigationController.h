#pragma once

#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/kernel/ViewController.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class NavigationController;

enum class NavigationControllerOperation { None = 0, Push = 1, Pop = 2 };

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController&, ViewController&, bool /*animated*/)
    {
    }
    virtual void navigationControllerDidShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(NavigationController&, NavigationControllerOperation,
                                                        ViewController& /*from*/, ViewController& /*to*/)
    {
        return nullptr;
    }
};

// A stack of controllers, the top one's view filling this one's. Changes asked for while a transition
// runs wait for it to end, in order.
class NavigationController : public ViewController {
public:
    static std::shared_ptr<NavigationController> create(const std::shared_ptr<ViewController>& rootViewController);
    const char* className() const override { return "NavigationController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // The controller presented over the top one, or the top one.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // Null when only the root is left.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden) { setNavigationBarHidden(hidden, false); }
    void setNavigationBarHidden(bool hidden, bool animated);
    // Its items follow the stack; its back button pops, animated.
    std::shared_ptr<NavigationBar> navigationBar();
    // How far down the given controller's view the shown bar reaches: the bar's height for a view under a
    // translucent bar, 0 below an opaque one, with the bar hidden or for a view clear of it. A view not yet in
    // this controller's view is measured where the stack would place it.
    double topLayoutGuideLength(const ViewController& controller);
    bool isTransitioning() const { return transitioning_; }

    void loadView() override;
    // The top controller's view fills the container and the bar spans it, also after a size change.
    void viewDidLayoutSubviews() override;
    NavigationController* navigationController() const override { return const_cast<NavigationController*>(this); }

protected:
    friend class ViewController;
    NavigationController() = default;
    // The bar of the controller's class, made when first asked for (a subclass's bar class).
    virtual std::shared_ptr<NavigationBar> makeNavigationBar(const Rect& frame) { return NavigationBar::create(frame); }

private:
    void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
              NavigationControllerOperation operation, bool animated,
              std::vector<std::shared_ptr<ViewController>> leaving);
    void runOrQueue(std::function<void()> change);
    void transitionEnded();
    bool isOnScreen() const;
    void syncBarItems();
    // Where the top controller's view goes: below an opaque bar, else the whole container (a scroll view then
    // scrolls under a translucent bar from an inset of its height).
    Rect contentFrame();
    void placeContent(ViewController& controller);

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    bool navigationBarHidden_ = false;
    std::shared_ptr<NavigationBar> navigationBar_;
    std::shared_ptr<NavigationBarDelegate> barDelegate_;
    bool transitioning_ = false;
    std::deque<std::function<void()>> queued_;
};

} // namespace ui
