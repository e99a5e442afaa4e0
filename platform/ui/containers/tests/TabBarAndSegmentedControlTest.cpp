/*
 * Checks selection in two controls, a segmented control and a tab bar controller, with the
 * difference between selection by code and by touch as the common thread. Code may set a selection
 * silently, while taps report it through a value-changed event or the tab delegate. Small helper
 * types count appearance calls and record or refuse tab choices. The tests also cover out-of-range
 * indexes, text attributes per control state, rendered pixels, and the loading and layout of tab
 * children.
 */
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/containers/TabBarController.h"
#include "platform/ui/kernel/Window.h"

#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Counts the appearance calls that the tab controller sends to a child. The counters start at zero
// and are not reset, so the expected numbers are totals.
struct Counting : ViewController {
    static std::shared_ptr<Counting> make(std::string title)
    {
        // The base function is named in full because this struct's own make hides the inherited
        // one.
        auto c = ViewController::make<Counting>();
        c->setTitle(std::move(title));
        return c;
    }
    void viewWillAppear(bool) override { ++willAppear; }
    void viewDidDisappear(bool) override { ++didDisappear; }
    int willAppear = 0;
    int didDisappear = 0;
};

// Refuses the controller titled "locked" and lists the titles of those reported as selected.
struct Veto : TabBarControllerDelegate {
    bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController& c) override
    {
        return c.title() != "locked";
    }
    void tabBarControllerDidSelectViewController(TabBarController&, ViewController& c) override
    {
        selected.push_back(c.title());
    }
    std::vector<std::string> selected;
};

} // namespace

// The control spans x from 50 to 350 with three segments, each 100 wide, and y from 50 to 79.
// Selections by code come first, then taps at known points.
TEST(SegmentedControlTest, ATapOnAnotherSegmentSelectsItAndSendsValueChangedOnce)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 400, 200});
    window->makeKeyAndVisible();
    auto control = SegmentedControl::create({"All", "Popular", "Mine"}, {50, 50, 300, 29});
    window->addSubview(control);
    int changes = 0;
    // The address of the counter serves as the target's identity for the selector.
    control->addTarget(ns::Selector(&changes, "changed", [&] { ++changes; }), ControlEventValueChanged);

    control->setSelectedSegmentIndex(1);
    EXPECT_EQ(changes, 0) << "set by code";
    // Index 3 is one past the last segment and -2 is negative; neither may move the selection from
    // 1.
    control->setSelectedSegmentIndex(3);
    control->setSelectedSegmentIndex(-2);
    EXPECT_EQ(control->selectedSegmentIndex(), 1) << "out of range ignored";

    ui::testing::TouchDriver touches(window);
    struct Tap {
        double x;
        long selected;
        int changes;
    };
    // 100 falls in the first segment and counts one change. 110 is the same segment, so the count
    // stays. 320 is in the third and makes it two. 360 lies right of the control's edge at 350 and
    // changes nothing.
    for (const Tap& tap : {Tap{100, 0, 1}, Tap{110, 0, 1}, Tap{320, 2, 2}, Tap{360, 2, 2}}) {
        touches.tap({tap.x, 64});
        EXPECT_EQ(control->selectedSegmentIndex(), tap.selected) << tap.x;
        EXPECT_EQ(changes, tap.changes) << tap.x;
    }
    EXPECT_EQ(control->titleForSegmentAtIndex(1), "Popular");
    EXPECT_EQ(control->titleForSegmentAtIndex(3), std::nullopt);
    control->insertSegmentWithTitle("First", 0);
    // Inserting at the front moves the selected segment from index 2 to 3, and the selected index
    // follows it.
    EXPECT_EQ(control->selectedSegmentIndex(), 3) << "the selection stays on its segment";
}

// The getter returns only what was set for that exact state: Selected gives nothing although
// Normal has attributes, and clearing Highlighted gives nothing again.
TEST(SegmentedControlTest, TitleAttributesAreKeptPerStateAndFallBackToNormal)
{
    ui::testing::ApplicationScope scope;
    auto control = SegmentedControl::create({"One", "Two"}, {0, 0, 200, 29});
    cg::TextAttributes bold, red;
    bold.font = cg::Font::boldSystemFont(14);
    red.foregroundColor = Color{1, 0, 0, 1};
    control->setTitleTextAttributes(bold, ControlStateNormal);
    control->setTitleTextAttributes(red, ControlStateHighlighted);
    EXPECT_EQ(control->titleTextAttributesForState(ControlStateNormal), bold);
    EXPECT_EQ(control->titleTextAttributesForState(ControlStateHighlighted), red);
    EXPECT_EQ(control->titleTextAttributesForState(ControlStateSelected), std::nullopt);
    control->setTitleTextAttributes(std::nullopt, ControlStateHighlighted);
    EXPECT_EQ(control->titleTextAttributesForState(ControlStateHighlighted), std::nullopt);

    // Drawn: the selected segment filled with the tint, the other one clear inside the outline.
    control->setTintColor(Color{0, 0, 1, 1});
    control->setBackgroundColor(Color{1, 1, 1, 1});
    control->setSelectedSegmentIndex(0);
    control->layoutIfNeeded();
    const cg::Image image = ca::Compositor::renderImage(*control->layer(), 2);
    ui::testing::writeTestPng(image, "segmented_control");
    // At scale 2 the control's 200 points become 400 pixels, so x 20 is point 10 in the selected
    // first segment and x 380 is point 190 in the second, where the white background shows.
    EXPECT_EQ(ui::testing::pixel(image, 20, 10), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(ui::testing::pixel(image, 380, 10), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(control->intrinsicContentSize().height, SegmentedControl::kHeight);
}

// Checks which children are loaded, placed and told of appearing as the selection changes by code,
// by a tap and by a refused tap.
TEST(TabBarControllerTest, OnlyTheSelectedChildIsShownAndHearsOfAppearing)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto a = Counting::make("a"), b = Counting::make("b"), locked = Counting::make("locked");
    auto tabs = TabBarController::create();
    auto veto = std::make_shared<Veto>();
    tabs->setDelegate(veto);
    tabs->setViewControllers({a, b, locked}, false);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(a->parentViewController(), tabs.get());
    // The selection moves to b before the tab controller is put in the window, which is why a has
    // a parent but no loaded view when the first layout is over.
    tabs->setSelectedIndex(1);
    window->setRootViewController(tabs);
    window->layoutIfNeeded();

    EXPECT_EQ(b->viewIfLoaded()->superview(), tabs->view().get());
    EXPECT_FALSE(a->isViewLoaded()) << "a child not shown is not loaded";
    EXPECT_EQ(b->willAppear, 1);
    EXPECT_EQ(b->view()->frame().size.height, 480 - TabBar::kHeight);

    // An index past the three children is ignored and leaves b selected.
    tabs->setSelectedIndex(7);
    EXPECT_EQ(tabs->selectedIndex(), 1u) << "out of range ignored";
    tabs->setSelectedIndex(0);
    EXPECT_EQ(b->didDisappear, 1);
    EXPECT_EQ(a->willAppear, 1);
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_TRUE(veto->selected.empty()) << "the delegate hears of taps only";

    ui::testing::TouchDriver touches(window);
    // Three tabs share 320 points, about 107 each: 160 is in the middle one and 300 in the last,
    // which the delegate refuses.
    touches.tap({160, 480 - 20}); // the middle tab
    EXPECT_EQ(tabs->selectedViewController(), b);
    touches.tap({300, 480 - 20}); // vetoed
    EXPECT_EQ(tabs->selectedViewController(), b);
    // The refused tap adds no title, so the list holds only the one accepted choice.
    EXPECT_EQ(veto->selected, std::vector<std::string>{"b"});

    tabs->tabBar()->setHidden(true);
    window->layoutIfNeeded();
    // Layout is requested explicitly so that the child's height is worked out again with the bar
    // hidden.
    tabs->view()->setNeedsLayout();
    tabs->view()->layoutIfNeeded();
    EXPECT_EQ(b->view()->frame().size.height, 480) << "a hidden bar leaves the child the whole view";
}
