/*
 * Runs view controllers through a window, presentations, child containment and a navigation stack,
 * and checks the order in which they hear of it. Screens, animators, delegates and completion
 * blocks append to a shared log of strings, which is compared whole with the expected sequence.
 * The log is cleared between steps so that a comparison covers one step alone. Animated changes
 * finish when a test moves the clock with `advance`, so the lists also tell which calls come at
 * once and which wait. Other tests release an owner early and look at what still points to it.
 */
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace view_controller_test {

using namespace ui;

namespace {

using Strings = std::vector<std::string>;

// Logs its lifecycle under its name.
struct Screen : ViewController {
    // Null until `create` sets it. The lifecycle overrides write through it unchecked, so nothing
    // may load the view before `create` has filled in both fields.
    Strings* log = nullptr;
    std::string name;
    static std::shared_ptr<Screen> create(Strings* log, std::string name)
    {
        auto vc = make<Screen>();
        vc->log = log;
        vc->name = std::move(name);
        return vc;
    }
    void loadView() override
    {
        log->push_back(name + " loadView");
        ViewController::loadView();
    }
    void viewDidLoad() override { log->push_back(name + " viewDidLoad"); }
    void viewWillAppear(bool animated) override
    {
        // Of the four appearance calls this one alone records the flag, so in an expected list "
        // animated" can follow willAppear but not the other three.
        log->push_back(name + " willAppear" + (animated ? " animated" : ""));
    }
    void viewDidAppear(bool) override { log->push_back(name + " didAppear"); }
    void viewWillDisappear(bool) override { log->push_back(name + " willDisappear"); }
    void viewDidDisappear(bool) override { log->push_back(name + " didDisappear"); }
};

struct Fixture {
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 240});
    Strings log;
};

// Moves the to-view in over `seconds` on the clock, then completes (or cancels).
struct Animator : ViewControllerAnimatedTransitioning {
    Strings* log;
    // Read when the transition starts, not when it ends: `animateTransition` copies it, so a test
    // has to set it before presenting.
    bool complete = true;
    explicit Animator(Strings* l) : log(l) {}
    // The same half second that `animateTransition` gives its animation. The tests count on it:
    // 0.4 leaves a transition open, 0.1 more ends it.
    double transitionDuration(ViewControllerContextTransitioning*) override { return 0.5; }
    void animateTransition(ViewControllerContextTransitioning& context) override
    {
        log->push_back("animate");
        auto to = context.viewForKey(TransitionContextToViewKey);
        context.containerView()->addSubview(to);
        bool done = complete;
        // The first block borrows the local `to`, so it has to run inside this call. The second
        // runs when the clock reaches the end, after this function has returned: it therefore
        // copies `done` and refers only to the context, which must live until
        // `completeTransition`.
        View::animateWithDuration(
            0.5, [&] { to->setAlpha(1); }, [&context, done](bool) { context.completeTransition(done); });
    }
    void animationEnded(bool completed) override { log->push_back(completed ? "ended" : "ended cancelled"); }
};

} // namespace

// Covers a presentation without animation, which runs to its end inside the call, and an animated
// dismissal, which needs the clock. The presented controller is told before the presenter in both
// directions: modal willAppear before root willDisappear, then modal willDisappear before root
// willAppear.
TEST(ViewControllerTest, RootAppearsWithTheWindowAndPresentationsTellBothSides)
{
    Fixture f;
    auto root = Screen::create(&f.log, "root");
    f.window->setRootViewController(root);
    // Becoming the root loads the view and sizes it to the window, but appearance waits until the
    // window is made visible.
    EXPECT_EQ(f.log, (Strings{"root loadView", "root viewDidLoad"}));
    EXPECT_EQ(root->view()->frame(), f.window->bounds());
    f.window->makeKeyAndVisible();
    EXPECT_EQ(f.log, (Strings{"root loadView", "root viewDidLoad", "root willAppear", "root didAppear"}));

    f.log.clear();
    auto modal = Screen::create(&f.log, "modal");
    root->presentViewController(modal, false, [&] { f.log.push_back("presented"); });
    EXPECT_EQ(f.log, (Strings{"modal loadView", "modal viewDidLoad", "modal willAppear", "root willDisappear",
                              "modal didAppear", "root didDisappear", "presented"}));
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root.get());
    EXPECT_EQ(modal->view()->superview(), f.window.get());

    f.log.clear();
    auto second = Screen::create(&f.log, "second");
    // `root` already presents `modal`, so this request is dropped: `second` does not even load its
    // view, and the completion block is not run.
    root->presentViewController(second, false, [&] { f.log.push_back("wrong"); });
    EXPECT_TRUE(f.log.empty()) << "one presentation at a time";

    // Animated: final at once, appearance and completion when the slide ends on the clock.
    modal->dismissViewControllerAnimated(true, [&] { f.log.push_back("dismissed"); });
    EXPECT_EQ(f.log, (Strings{"modal willDisappear", "root willAppear animated"}));
    // Nothing shows over a controller on its way out: it would stay on the screen once that one is gone.
    modal->presentViewController(second, false, [&] { f.log.push_back("wrong"); });
    EXPECT_EQ(second->presentingViewController(), nullptr);
    f.scope.advance(0.3);
    EXPECT_EQ(f.log, (Strings{"modal willDisappear", "root willAppear animated", "modal didDisappear", "root didAppear",
                              "dismissed"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(f.window->subviews(), (std::vector<std::shared_ptr<View>>{root->view()}));
}

// The same controller is presented twice through a custom animator, first cancelled and then
// completed, which shows that a cancelled presentation leaves both sides ready for another try.
TEST(ViewControllerTest, TransitioningDelegateAnimatesPresentationAndCanCancelIt)
{
    struct Transitions : ViewControllerTransitioningDelegate {
        std::shared_ptr<Animator> animator;
        std::shared_ptr<ViewControllerAnimatedTransitioning>
        animationControllerForPresentedController(ViewController&, ViewController&, ViewController&) override
        {
            return animator;
        }
    };
    Fixture f;
    auto root = Screen::create(&f.log, "root");
    f.window->setRootViewController(root);
    f.window->makeKeyAndVisible();
    auto transitions = std::make_shared<Transitions>();
    transitions->animator = std::make_shared<Animator>(&f.log);
    f.log.clear();

    auto modal = Screen::create(&f.log, "modal");
    modal->setTransitioningDelegate(transitions);
    transitions->animator->complete = false;
    root->presentViewController(modal, true, [&] { f.log.push_back("presented"); });
    f.scope.advance(1);
    // A cancelled presentation turns back halfway: `modal` goes from willAppear to willDisappear
    // with no didAppear between, and `root` from willDisappear to willAppear. "presented" is
    // absent, as the completion block is not run for a cancelled presentation.
    EXPECT_EQ(f.log, (Strings{"modal loadView", "modal viewDidLoad", "modal willAppear animated", "root willDisappear",
                              "animate", "modal willDisappear", "root willAppear animated", "modal didDisappear",
                              "root didAppear", "ended cancelled"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);

    f.log.clear();
    transitions->animator->complete = true;
    root->presentViewController(modal, true, [&] { f.log.push_back("presented"); });
    f.scope.advance(0.4);
    EXPECT_EQ(f.log.back(), "animate");
    f.scope.advance(0.1);
    // No loadView or viewDidLoad this time, since `modal` kept its view from the cancelled run.
    EXPECT_EQ(f.log, (Strings{"modal willAppear animated", "root willDisappear", "animate", "modal didAppear",
                              "root didDisappear", "presented", "ended"}));
}

// Containment is done by hand, step by step: add the child, insert its view, tell it that it has
// moved. Leaving starts with telling it, then takes out the view and removes the child.
TEST(ViewControllerTest, ChildContainment)
{
    // Despite its name this is the child in the test. It logs being given a parent (non-null) or
    // losing one (null).
    struct Parent : ViewController {
        Strings* log;
        static std::shared_ptr<Parent> create(Strings* l)
        {
            auto p = make<Parent>();
            p->log = l;
            return p;
        }
        void willMoveToParentViewController(ViewController* p) override
        {
            log->push_back(p ? "will move" : "will leave");
        }
        void didMoveToParentViewController(ViewController* p) override { log->push_back(p ? "did move" : "did leave"); }
    };
    Fixture f;
    auto parent = Screen::create(&f.log, "parent");
    auto child = Parent::create(&f.log);
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    f.window->setRootViewController(parent);
    f.log.clear();
    f.window->makeKeyAndVisible(); // appearance reaches the child whose view is inside
    // Checked by state and not by the log, because the child's type overrides no appearance method
    // and so logs none.
    EXPECT_EQ(child->isVisible(), true);
    EXPECT_EQ(parent->childViewControllers().size(), 1u);
    // The caller sends the "will" half itself. The "did" half comes from
    // `removeFromParentViewController`, as the log ends with exactly one of each.
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_EQ(f.log, (Strings{"parent willAppear", "parent didAppear", "will leave", "did leave"}));
}

// Follows one stack through a plain push, an animated push with another waiting behind it, and a
// pop over several controllers. Here the outgoing controller hears first, unlike in a
// presentation, and the delegate's will and did calls enclose the appearance calls.
TEST(NavigationControllerTest, PushPopTellDelegateAndAppearanceInOrder)
{
    struct Delegate : NavigationControllerDelegate {
        Strings* log;
        // Null until the pop. The delegate is still asked about the animated push, and the null
        // answer leaves the navigation controller to its own slide.
        std::shared_ptr<Animator> animator;
        explicit Delegate(Strings* l) : log(l) {}
        void navigationControllerWillShowViewController(NavigationController&, ViewController& vc, bool a) override
        {
            // The cast holds because this test puts nothing but Screen objects on the stack; with
            // another type it would be undefined.
            log->push_back("will show " + static_cast<Screen&>(vc).name + (a ? " animated" : ""));
        }
        void navigationControllerDidShowViewController(NavigationController&, ViewController& vc, bool a) override
        {
            log->push_back("did show " + static_cast<Screen&>(vc).name + (a ? " animated" : ""));
        }
        std::shared_ptr<ViewControllerAnimatedTransitioning>
        navigationControllerAnimationControllerForOperation(NavigationController&, NavigationControllerOperation op,
                                                            ViewController&, ViewController&) override
        {
            log->push_back(op == NavigationControllerOperation::Push ? "animator for push" : "animator for pop");
            return animator;
        }
    };
    Fixture f;
    auto root = Screen::create(&f.log, "root");
    auto nav = NavigationController::create(root);
    auto delegate = std::make_shared<Delegate>(&f.log);
    nav->setDelegate(delegate);
    nav->setNavigationBarHidden(true);
    f.window->setRootViewController(nav);
    f.window->makeKeyAndVisible();
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    EXPECT_EQ(root->navigationController(), nav.get());
    // The delegate hears of pushes and pops only, not of the stack appearing or coming back from under a
    // presented controller.
    EXPECT_EQ(f.log, (Strings{"root loadView", "root viewDidLoad", "root willAppear", "root didAppear"}));
    f.log.clear();

    auto a = Screen::create(&f.log, "a");
    nav->pushViewController(a, false);
    EXPECT_EQ(f.log, (Strings{"a loadView", "a viewDidLoad", "will show a", "root willDisappear", "a willAppear",
                              "root didDisappear", "a didAppear", "did show a"}));
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(a->view()->superview(), nav->view().get());

    // Animated: the plain slide, then a push asked for meanwhile waits for it.
    f.log.clear();
    auto b = Screen::create(&f.log, "b");
    auto c = Screen::create(&f.log, "c");
    nav->pushViewController(b, true);
    nav->pushViewController(c, false);
    EXPECT_EQ(nav->topViewController(), b);
    // Long enough for the slide of `b`. The push of `c` is not animated, so it starts and ends
    // within the same advance.
    f.scope.advance(0.35);
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{root, a, b, c}));
    // `c` loads its view after "did show b": a waiting push does not touch its controller's view
    // until its turn comes.
    EXPECT_EQ(f.log, (Strings{"b loadView", "b viewDidLoad", "will show b animated", "animator for push",
                              "a willDisappear", "b willAppear animated", "a didDisappear", "b didAppear",
                              "did show b animated", "c loadView", "c viewDidLoad", "will show c", "b willDisappear",
                              "c willAppear", "b didDisappear", "c didAppear", "did show c"}));

    // Pop to the root with the delegate's animator; the ones between never appear.
    f.log.clear();
    delegate->animator = std::make_shared<Animator>(&f.log);
    auto popped = nav->popToRootViewControllerAnimated(true);
    // Returned before the clock moves, and in stack order from the bottom up, with the former top
    // last.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{a, b, c}));
    f.scope.advance(0.5);
    EXPECT_EQ(f.log,
              (Strings{"will show root animated", "animator for pop", "c willDisappear", "root willAppear animated",
                       "animate", "c didDisappear", "root didAppear", "did show root animated", "ended"}));
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{root}));
    EXPECT_EQ(a->parentViewController(), nullptr);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr) << "the root stays";
    EXPECT_EQ(nav->view()->subviews().back(), nav->navigationBar()) << "the bar stays on top";
}

namespace {
// Counts the warnings it gets. The constructor is protected, so objects come from `create`, and
// the friend line opens the constructor to ViewController.
class MemoryWarnedController : public ui::ViewController {
public:
    static std::shared_ptr<MemoryWarnedController> create() { return make<MemoryWarnedController>(); }
    void didReceiveMemoryWarning() override { ++warnings; }
    int warnings = 0;

protected:
    friend class ui::ViewController;
    MemoryWarnedController() = default;
};
} // namespace

// A controller released while its bar fades takes its bar with it: the fade holds neither, and its end reads
// nothing of the controller.
TEST(NavigationControllerTest, ReleasedWhileItsBarFadesItFreesTheBarAndTheFadeEndsQuietly)
{
    Fixture f;
    auto nav = NavigationController::create(Screen::create(&f.log, "root"));
    f.window->setRootViewController(nav);
    f.window->makeKeyAndVisible();
    std::weak_ptr<NavigationController> weakNav = nav;
    std::weak_ptr<NavigationBar> weakBar = nav->navigationBar();
    nav->setNavigationBarHidden(true, true);
    f.scope.advance(0.05);
    // The window and the local pointer both have to let go. After that, a strong pointer kept by
    // the running fade would show as a weak pointer that has not expired.
    f.window->setRootViewController(nullptr);
    nav.reset();
    EXPECT_TRUE(weakNav.expired());
    EXPECT_TRUE(weakBar.expired());
    f.scope.advance(0.5);

    // Kept, the bar ends hidden as asked, and shown again when asked.
    auto kept = NavigationController::create(Screen::create(&f.log, "kept"));
    f.window->setRootViewController(kept);
    kept->setNavigationBarHidden(true, true);
    f.scope.advance(0.5);
    EXPECT_TRUE(kept->navigationBar()->isHidden());
    kept->setNavigationBarHidden(false, true);
    f.scope.advance(0.5);
    EXPECT_FALSE(kept->navigationBar()->isHidden());
    EXPECT_EQ(kept->navigationBar()->alpha(), 1);
}

// A child, a presented controller or a view held elsewhere outlives its parent, presenter or controller and no longer
// points to it.
TEST(ViewControllerTest, AControllerOutlivingItsParentOrPresenterNoLongerPointsToIt)
{
    Fixture f;
    auto child = Screen::create(&f.log, "child");
    {
        auto parent = Screen::create(&f.log, "parent");
        parent->addChildViewController(child);
        // Checks that the link was there; otherwise the null check after the block would prove
        // nothing.
        ASSERT_EQ(child->parentViewController(), parent.get());
    }
    // Asserted: a dangling parent would be read by the next line.
    ASSERT_EQ(child->parentViewController(), nullptr);
    EXPECT_EQ(child->navigationController(), nullptr);

    auto presented = Screen::create(&f.log, "presented");
    {
        auto presenter = Screen::create(&f.log, "presenter");
        f.window->setRootViewController(presenter);
        f.window->makeKeyAndVisible();
        presenter->presentViewController(presented, false);
        f.scope.advance(0.1);
        ASSERT_EQ(presented->presentingViewController(), presenter.get());
        // The window holds its root, so without this line the presenter would live on past the
        // block and still be pointed to.
        f.window->setRootViewController(nullptr);
    }
    EXPECT_EQ(presented->presentingViewController(), nullptr);

    // A view left in the window outlives its controller: it no longer names it, and its layout asks nobody.
    std::shared_ptr<View> left;
    {
        auto gone = Screen::create(&f.log, "gone");
        left = gone->view();
        f.window->addSubview(left);
    }
    ASSERT_EQ(left->viewDelegate(), nullptr);
    // Forces a layout pass with the controller gone. A stale delegate would be called here, hence
    // the ASSERT before it.
    left->setNeedsLayout();
    left->layoutIfNeeded();
    EXPECT_EQ(left->nextResponder(), f.window.get());
}

// Three controllers separate the cases: on screen, loaded but in no window, and never loaded. What
// counts is whether the view is loaded, not whether it shows.
TEST(ViewControllerTest, TheMemoryWarningReachesLoadedControllersOnScreenOrNot)
{
    ui::testing::ApplicationScope app;
    auto shown = MemoryWarnedController::create();
    auto window = ui::Window::create({0, 0, 320, 480});
    window->setRootViewController(shown);
    window->makeKeyAndVisible();
    auto offScreen = MemoryWarnedController::create();
    (void)offScreen->view();
    auto neverLoaded = MemoryWarnedController::create();
    ui::testing::send(ui::testing::LifecycleEvent::MemoryWarning);
    EXPECT_EQ(shown->warnings, 1);
    EXPECT_EQ(offScreen->warnings, 1);
    EXPECT_EQ(neverLoaded->warnings, 0);
    // A released controller must drop out of the receivers: the second warning still has to reach
    // `shown`, taking it from 1 to 2.
    offScreen.reset();
    ui::testing::send(ui::testing::LifecycleEvent::MemoryWarning);
    EXPECT_EQ(shown->warnings, 2);
}

} // namespace view_controller_test
