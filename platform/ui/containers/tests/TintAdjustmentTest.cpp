/*
 * Checks how a dimmed or normal tint mode travels down a tree of views, and when views are told of
 * it. The first test sets modes by hand on a small tree, while the next two have an alert and a
 * presented controller cause the dimming and then lift it. They share a view that counts its
 * notices, and compare against a count taken just before the change, since building the tree may
 * already have sent some. The last test covers a key path observed through a view into its layer.
 */
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Counts its tint notices and keeps the tint each one saw.
class Listening : public View {
public:
    static std::shared_ptr<Listening> create() { return make<Listening>(); }
    int heard = 0;
    Color lastTint;
    void tintColorDidChange() override
    {
        ++heard;
        // Read inside the callback, so a notice sent before the new tint is in force would record
        // the old colour. Each notice overwrites the one before.
        lastTint = tintColor();
    }

protected:
    // The constructor is protected, so tests go through create(); the friendship lets code in View
    // reach it.
    friend class View;
    Listening() = default;
};

bool isGrey(const Color& c)
{
    // Compares exactly and ignores alpha. The test tint {0, 0.5, 1} fails this, so passing shows
    // that the colour really changed.
    return c.red == c.green && c.green == c.blue;
}

} // namespace

TEST(TintAdjustment, TheModeIsInheritedAndAnOwnModeStopsIt)
{
    ui::testing::ApplicationScope scope;
    auto root = View::create({0, 0, 100, 100});
    auto middle = Listening::create();
    auto leaf = Listening::create();
    auto own = Listening::create();
    root->addSubview(middle);
    middle->addSubview(leaf);
    middle->addSubview(own);
    // Set before the baseline is taken, so any notice it causes is not counted against the dimming
    // below.
    own->setTintAdjustmentMode(ViewTintAdjustmentMode::Normal);
    root->setTintColor(Color{0, 0.5, 1, 1});
    EXPECT_EQ(leaf->tintAdjustmentMode(), ViewTintAdjustmentMode::Normal) << "automatic reads as normal at the root";
    const int leafBefore = leaf->heard, ownBefore = own->heard;

    root->setTintAdjustmentMode(ViewTintAdjustmentMode::Dimmed);
    EXPECT_EQ(middle->tintAdjustmentMode(), ViewTintAdjustmentMode::Dimmed);
    EXPECT_EQ(leaf->tintAdjustmentMode(), ViewTintAdjustmentMode::Dimmed);
    EXPECT_EQ(leaf->heard, leafBefore + 1);
    EXPECT_TRUE(isGrey(leaf->lastTint)) << "the notice sees the dimmed tint";
    EXPECT_EQ(own->tintAdjustmentMode(), ViewTintAdjustmentMode::Normal);
    EXPECT_EQ(own->heard, ownBefore) << "a view with a mode of its own is not told";
    EXPECT_EQ(own->tintColor(), (Color{0, 0.5, 1, 1}));

    // A view added under a dimmed tree takes its mode at once.
    auto late = Listening::create();
    leaf->addSubview(late);
    // No baseline is needed: the view is new, so its count of 1 comes from being added.
    EXPECT_EQ(late->heard, 1);
    EXPECT_TRUE(isGrey(late->tintColor()));

    root->setTintAdjustmentMode(ViewTintAdjustmentMode::Automatic);
    EXPECT_EQ(leaf->heard, leafBefore + 2);
    EXPECT_EQ(leaf->tintColor(), (Color{0, 0.5, 1, 1}));
    root->setTintAdjustmentMode(ViewTintAdjustmentMode::Normal);
    // Still +2, the count reached by the step to automatic: the resolved mode was normal already.
    EXPECT_EQ(leaf->heard, leafBefore + 2) << "automatic to normal changes nothing shown";
}

TEST(TintAdjustment, AnAlertInFrontDimsTheWindowsBehindUntilItGoes)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 320, 480});
    auto view = Listening::create();
    window->addSubview(view);
    window->makeKeyAndVisible();
    const int before = view->heard;

    auto alert = AlertView::create("Title", "Message", {}, "OK", {});
    alert->show();
    EXPECT_EQ(view->tintAdjustmentMode(), ViewTintAdjustmentMode::Dimmed);
    EXPECT_EQ(view->heard, before + 1);
    // The alert has a window of its own, which keeps the normal mode while the one behind it dims.
    EXPECT_EQ(alert->alertWindow()->tintAdjustmentMode(), ViewTintAdjustmentMode::Normal)
        << "the alert itself is not dimmed";

    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(view->tintAdjustmentMode(), ViewTintAdjustmentMode::Normal);
    EXPECT_EQ(view->heard, before + 2);
}

TEST(TintAdjustment, APresentedControllerDimsThePresentersViewsUntilDismissed)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 320, 480});
    auto presenter = ViewController::create();
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    scope.advance(0);
    auto view = Listening::create();
    presenter->view()->addSubview(view);
    const int before = view->heard;

    presenter->presentViewController(ViewController::create(), false);
    scope.advance(1);
    EXPECT_EQ(view->tintAdjustmentMode(), ViewTintAdjustmentMode::Dimmed);
    EXPECT_EQ(view->heard, before + 1);
    // The presented controller was passed as a temporary, so it is reached through the presenter,
    // and before the dismissal.
    EXPECT_EQ(presenter->presentedViewController()->view()->tintAdjustmentMode(), ViewTintAdjustmentMode::Normal);

    presenter->dismissViewControllerAnimated(false);
    scope.advance(1);
    EXPECT_EQ(view->tintAdjustmentMode(), ViewTintAdjustmentMode::Normal);
    EXPECT_EQ(view->heard, before + 2);
}

TEST(ViewKeyPaths, TheLayersBorderColorIsObservedThroughTheView)
{
    ui::testing::ApplicationScope scope;
    auto view = View::create({0, 0, 10, 10});
    std::vector<Color> seen;
    // The callback holds view and seen by reference; both are declared before the connection and
    // so are destroyed after it.
    auto connection = view->addObserver(
        "layer.borderColor", [&](const std::string&, ns::Object&) { seen.push_back(view->layer()->borderColor()); });
    view->layer()->setBorderColor(Color{1, 0, 0, 1});
    // Comparing the whole vector also proves that one change gives exactly one call, with the new
    // colour already readable from the layer.
    EXPECT_EQ(seen, (std::vector<Color>{Color{1, 0, 0, 1}}));
}
