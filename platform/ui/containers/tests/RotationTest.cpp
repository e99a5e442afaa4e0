/*
 * Turns a simulated device and checks the order, arguments and timing of the calls and notices
 * that a rotation sends to an application, its window and its view controllers. Controllers and
 * notification observers write into one shared list, so the expected text fixes the order between
 * different senders as well as within one. The table-driven test sets a starting orientation,
 * clears that list, turns the device, and then steps a controlled clock past the end of the
 * animation. The remaining tests check an open popover across a turn, screen size changes with no
 * turn, and the orientation that a controller prefers when presented.
 */
#include "platform/ui/kernel/InterfaceOrientation.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/DeviceRotation.h"

#include <limits>
#include <gtest/gtest.h>

namespace rotation_test {

using namespace ui;
using DO = ns::Device::Orientation;
using IO = InterfaceOrientation;

namespace {

// Gives the orientation a readable word for the log. The observers below cast a raw integer to the
// enum, so a value outside the four cases can arrive; it then shows up as "unknown" in a failed
// comparison.
std::string nameOf(IO o)
{
    switch (o) {
    case IO::Portrait:
        return "portrait";
    case IO::PortraitUpsideDown:
        return "upside-down";
    case IO::LandscapeLeft:
        return "landscape-left";
    case IO::LandscapeRight:
        return "landscape-right";
    default:
        return "unknown";
    }
}

// One instance collects lines from both controllers and the three observers of a case. Its address
// is also the key under which those observers are registered and later removed.
class Log {
public:
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
};

// Writes a line for each rotation callback, prefixed with its own name. It holds the log by
// reference, so the log has to outlive the controller.
class Turning : public ViewController {
public:
    Turning(std::string name, Log& log, unsigned long mask) : name_(std::move(name)), log_(log), mask_(mask) {}
    unsigned long supportedInterfaceOrientations() const override { return mask_; }
    void viewWillTransitionToSize(Size size, ViewControllerTransitionCoordinator& coordinator) override
    {
        // The sizes are cut to integers so that the line reads "768x1024" without decimals.
        log_.add(name_ + " size " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
        // The line is logged before the base implementation runs, so "root size" comes ahead of
        // anything the base call sets off, such as the child's own size line.
        ViewController::viewWillTransitionToSize(size, coordinator);
    }
    void willRotateToInterfaceOrientation(IO o, double duration) override
    {
        // std::to_string prints six decimals and the first three characters are kept: 0.4 becomes
        // "0.400000" and then "0.4". This cuts and does not round.
        log_.add(name_ + " will-rotate " + nameOf(o) + " " + std::to_string(duration).substr(0, 3));
    }
    void willAnimateRotationToInterfaceOrientation(IO o, double) override
    {
        // Records whether animations are enabled at the moment of the call. The expected lines end
        // in "in animation"; with animations off the line would end after "in " and the comparison
        // would fail.
        log_.add(name_ + " will-animate " + nameOf(o) + " in " + (View::areAnimationsEnabled() ? "animation" : ""));
    }
    void didRotateFromInterfaceOrientation(IO o) override { log_.add(name_ + " did-rotate from " + nameOf(o)); }
    void viewDidLayoutSubviews() override
    {
        // Only the width is logged. It is enough to tell the two shapes apart, 768 after a turn to
        // portrait against 1024 before it.
        log_.add(name_ + " layout " + std::to_string(int(view()->bounds().width())));
    }

private:
    std::string name_;
    Log& log_;
    unsigned long mask_;
};

class Delegate : public ApplicationDelegate {
public:
    // The application allows every orientation in these cases, so a refused turn comes from the
    // root controller's own mask.
    unsigned long mask = InterfaceOrientationMaskAll;
    unsigned long applicationSupportedInterfaceOrientationsForWindow(Application&, Window*) override { return mask; }
};

} // namespace

// Each case starts from a settled screen, turns the device once and compares the filtered log with
// the list in the table. Device and interface landscape are mirrored: a device at LandscapeLeft
// gives an interface at landscape-right, which is why cases that start at DO::LandscapeLeft report
// landscape-right as the orientation they leave.
TEST(RotationTest, TurnsRunTheirCallsAndNoticesInOrderAndEndOnTheClock)
{
    struct Case {
        const char* name;
        ns::Device::Idiom idiom;
        Size screen;
        DO start;
        DO turnTo;
        unsigned long controllerMask;
        bool generating;
        std::vector<std::string> calls; // up to the end of the turn's animation
        Size bounds;
        double didRotateAfter; // seconds; negative when there is no turn
    };
    // A quarter turn takes 0.4 seconds and swaps the sides, so the root is laid out at 768. A half
    // turn takes 0.8 and keeps 1024x768, so no layout line is expected. A refused turn still posts
    // the device notice but nothing after it. With device notices off, the turn runs the same
    // sequence without that first line.
    const std::vector<Case> cases = {
        {"a quarter turn",
         ns::Device::Idiom::Pad,
         {1024, 768},
         DO::LandscapeLeft,
         DO::Portrait,
         InterfaceOrientationMaskAll,
         true,
         {"device notice", "will-change portrait", "root size 768x1024", "child size 768x1024",
          "root will-rotate portrait 0.4", "child will-rotate portrait 0.4", "root layout 768",
          "root will-animate portrait in animation", "child will-animate portrait in animation",
          "did-change landscape-right"},
         {768, 1024},
         0.4},
        {"a half turn",
         ns::Device::Idiom::Pad,
         {1024, 768},
         DO::LandscapeLeft,
         DO::LandscapeRight,
         InterfaceOrientationMaskAll,
         true,
         {"device notice", "will-change landscape-left", "root size 1024x768", "child size 1024x768",
          "root will-rotate landscape-left 0.8", "child will-rotate landscape-left 0.8",
          "root will-animate landscape-left in animation", "child will-animate landscape-left in animation",
          "did-change landscape-right"},
         {1024, 768},
         0.8},
        {"a phone that refuses landscape",
         ns::Device::Idiom::Phone,
         {320, 568},
         DO::Portrait,
         DO::LandscapeLeft,
         InterfaceOrientationMaskPortrait,
         true,
         {"device notice"},
         {320, 568},
         -1},
        {"device notices switched off",
         ns::Device::Idiom::Pad,
         {1024, 768},
         DO::LandscapeLeft,
         DO::Portrait,
         InterfaceOrientationMaskAll,
         false,
         {"will-change portrait", "root size 768x1024", "child size 768x1024", "root will-rotate portrait 0.4",
          "child will-rotate portrait 0.4", "root layout 768", "root will-animate portrait in animation",
          "child will-animate portrait in animation", "did-change landscape-right"},
         {768, 1024},
         0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::ApplicationScope scope;
        ns::Device::setUserInterfaceIdiom(c.idiom);
        auto app = Application::sharedApplication();
        auto delegate = std::make_shared<Delegate>();
        app->setDelegate(delegate);
        // The bounds are set before the window is made from them, so the window starts out filling
        // the screen.
        Screen::mainScreen()->setBounds({0, 0, c.screen.width, c.screen.height});
        Log log;
        auto window = Window::create(Screen::mainScreen()->bounds());
        auto root = std::make_shared<Turning>("root", log, c.controllerMask);
        // The child accepts every orientation, which leaves the root's mask as the one that
        // differs between cases.
        auto child = std::make_shared<Turning>("child", log, InterfaceOrientationMaskAll);
        root->addChildViewController(child);
        root->view()->addSubview(child->view());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Puts the screen into the starting orientation. The second that follows is longer than
        // the longest turn here, 0.8, so set-up work has ended before its lines are dropped and
        // the measured turn begins.
        app->screenDidChangeSize(c.screen, c.start);
        scope.advance(1);
        log.lines.clear();

        if (c.generating) {
            ns::Device::beginGeneratingDeviceOrientationNotifications();
        }
        auto& center = ns::NotificationCenter::defaultCenter();
        // The three observers share the log's address as their key, so the single removeObserver
        // call at the end of the case drops them together.
        center.addObserver(&log, ns::DeviceOrientationDidChangeNotification, nullptr,
                           [&](const ns::Notification&) { log.add("device notice"); });
        // Builds an observer that logs its label and the orientation carried in the notice. The
        // will-change notice carries the orientation to come and the did-change notice the one
        // left behind: "will-change portrait", later "did-change landscape-right". The label is
        // kept as a bare pointer, which is fine for the string literals passed here.
        auto noted = [&](const char* what) {
            return [&log, what](const ns::Notification& n) {
                log.add(
                    std::string(what) + " " +
                    nameOf(IO(n.userInfo->objectForKey(ApplicationStatusBarOrientationUserInfoKey).integerValue())));
            };
        };
        center.addObserver(&log, ApplicationWillChangeStatusBarOrientationNotification, nullptr, noted("will-change"));
        center.addObserver(&log, ApplicationDidChangeStatusBarOrientationNotification, nullptr, noted("did-change"));

        ui::testing::turnDevice(c.turnTo);
        std::vector<std::string> calls;
        for (const auto& line : log.lines) {
            // Keeps every line that is not about layout, plus the root's own layout lines. "child
            // layout 768" contains the word but does not start with "root layout", so it is left
            // out.
            if (line.find("layout") == std::string::npos || line.find("root layout") == 0) {
                calls.push_back(line);
            }
        }
        // A layout of the root shows its new bounds once; repeated passes are not the turn's business.
        calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
        EXPECT_EQ(calls, c.calls);
        // Screen, window and root view must agree on the new size as soon as the turn has been
        // made, before the clock is moved.
        EXPECT_EQ(Screen::mainScreen()->bounds().size, c.bounds);
        EXPECT_EQ(window->bounds().size, c.bounds);
        EXPECT_EQ(root->view()->bounds().size, c.bounds);
        EXPECT_EQ(child->interfaceOrientation(), app->statusBarOrientation());
        // The did-rotate calls must wait for the end of the animation. For 0.4 seconds the clock
        // first goes to 0.39, where nothing may be logged, then to 0.41, where both controllers
        // must have been told, root first. They receive the old orientation, landscape-right in
        // every case that turns.
        if (c.didRotateAfter > 0) {
            log.lines.clear();
            scope.advance(c.didRotateAfter - 0.01);
            EXPECT_TRUE(log.lines.empty());
            scope.advance(0.02);
            EXPECT_EQ(log.lines, (std::vector<std::string>{"root did-rotate from landscape-right",
                                                           "child did-rotate from landscape-right"}));
        } else {
            // In the refused case the interface stays portrait and the screen keeps its upright
            // 320 by 568 place in the host.
            EXPECT_EQ(app->statusBarOrientation(), IO::Portrait) << "kept";
            EXPECT_EQ(Screen::mainScreen()->rectInHost(), (Rect{0, 0, 320, 568})) << "the screen turned under it";
        }
        // The callbacks refer to the log, a local of this loop pass, so they have to be removed
        // before it goes out of scope.
        center.removeObserver(&log);
        // Matches the begin call above, made under the same condition.
        if (c.generating) {
            ns::Device::endGeneratingDeviceOrientationNotifications();
        }
        // The idiom was set through a static call and does not belong to any object of this pass,
        // so the device is reset before the next case or test.
        ns::Device::reset();
    }
}

// Presents a popover from an anchor near the right edge of a wide window, turns to portrait, and
// checks that the delegate is asked for a new rectangle and that the popover ends up within the
// narrower width.
TEST(RotationTest, AnOpenPopoverIsAskedWhereToGoWhenTheScreenTurns)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 1024, 768});
    auto root = ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // The anchor spans x from 900 to 944, which lies inside a width of 1024 but beyond the right
    // edge once the window is 768 wide.
    auto anchor = View::create({900, 100, 44, 44});
    root->view()->addSubview(anchor);
    struct Watch : PopoverControllerDelegate {
        std::vector<Rect> asked;
        void popoverControllerWillRepositionPopoverToRect(PopoverController&, Rect& rect,
                                                          std::shared_ptr<View>&) override
        {
            // The offered rectangle is copied first, because the next line overwrites it through
            // the reference to give the popover its new place.
            asked.push_back(rect);
            rect = {600, 100, 44, 44};
        }
    };
    auto watch = std::make_shared<Watch>();
    auto content = ViewController::create();
    content->setPreferredContentSize({200, 200});
    auto popover = PopoverController::create(content);
    popover->setDelegate(watch);
    // Presented without animation, so the popover can be checked as visible on the next line with
    // no clock step.
    popover->presentPopoverFromRect(anchor->bounds(), anchor, PopoverArrowDirectionAny, false);
    ASSERT_TRUE(popover->isPopoverVisible());
    ui::testing::turnDevice(DO::Portrait);
    scope.advance(1);
    // Stops the test here if the delegate was not asked, since front() on an empty vector is
    // undefined.
    ASSERT_FALSE(watch->asked.empty());
    // The delegate is first offered the same rectangle that the popover was presented from, not
    // one already adjusted.
    EXPECT_EQ(watch->asked.front(), anchor->bounds());
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_LE(popover->popoverView()->frame().maxX(), 768) << "placed again inside the turned window";
}

// Grows the screen while the orientation stays the same, and checks that a window filling it
// follows without animation while a smaller window keeps its frame.
TEST(RotationTest, SizeChangesWithoutATurnFollowAtOnce)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 1024, 768});
    auto root = ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto other = Window::create({0, 0, 300, 200}); // not filling the screen: left alone
    other->makeKeyAndVisible();
    // Showing the second window made that one key, so the full-size window is made key again
    // before the screen changes.
    window->makeKeyWindow();
    // A device at LandscapeLeft is the landscape-right interface already in force, so this call
    // changes the size alone.
    Application::sharedApplication()->screenDidChangeSize({1280, 800}, DO::LandscapeLeft);
    EXPECT_EQ(Application::sharedApplication()->statusBarOrientation(), IO::LandscapeRight);
    EXPECT_EQ(window->frame(), (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(other->frame(), (Rect{0, 0, 300, 200}));
    EXPECT_EQ(root->view()->layer()->animationKeys().size(), 0u) << "no animation without a turn";
    // Nonsense sizes are ignored.
    for (Size bad : {Size{0, 0}, Size{-5, 100}, Size{std::numeric_limits<double>::infinity(), 10}}) {
        // Zero, negative and infinite sizes are each passed together with a portrait orientation.
        // The window must still have its 1280 by 800 frame after every one of them.
        Application::sharedApplication()->screenDidChangeSize(bad, DO::Portrait);
        EXPECT_EQ(window->frame(), (Rect{0, 0, 1280, 800}));
    }
}

// Checks the preferred orientation against the supported mask: the current one is preferred if the
// mask contains it, otherwise one that the mask does contain.
TEST(RotationTest, APresentationPrefersTheOrientationInForceWhenItTakesIt)
{
    ui::testing::ApplicationScope scope;
    struct PortraitOnly : ViewController {
        unsigned long supportedInterfaceOrientations() const override { return InterfaceOrientationMaskPortrait; }
    };
    auto any = ViewController::create();
    EXPECT_EQ(any->interfaceOrientation(), IO::LandscapeRight) << "a wide screen at first";
    EXPECT_EQ(any->preferredInterfaceOrientationForPresentation(), IO::LandscapeRight);
    // The interface is at landscape-right, which a portrait-only mask leaves out, so the answer
    // falls to portrait.
    EXPECT_EQ(PortraitOnly().preferredInterfaceOrientationForPresentation(), IO::Portrait);
    EXPECT_TRUE(any->shouldAutorotate());
}

} // namespace rotation_test
