/*
 * Drives a pen menu controller with simulated taps and direct calls, and checks which popovers it
 * opens, when it closes them and what its contents are told. The fixture makes the controller the
 * window's root, gives custom nodes 1 and 2 recording contents and shows the ring unanimated, so a
 * test can tap a node straight away. Animation time is advanced by hand, so an effect checked
 * without an advance is proved to happen at once.
 */
#include "PenMenuFixture.h"

#include "device/kit/core/testing/RecordingClipboardDataService.h"
#include "device/ui/VoruzaDevicePenMenuViewController.h"
#include "device/ui/VoruzaDevicePopoverBackgroundView.h"
#include "device/ui/testing/PenMenuDoubles.h"
#include "platform/foundation/objects/NotificationCenter.h"

namespace {

using device_testing::RecordingPenContent;

class PenMenuControllerTest : public PenMenuFixture {
protected:
    void SetUp() override
    {
        PenMenuFixture::SetUp();
        window->setRootViewController(controller);
        controller->view()->setFrame({0, 0, 1024, 768});
        controller->setCustomNode1ContentViewController(custom1);
        controller->setCustomNode2ContentViewController(custom2);
        // Custom nodes start hidden, so both must be shown here or choose() would have nothing to
        // tap.
        controller->setCustomNode1Hidden(false);
        controller->setCustomNode2Hidden(false);
        // Layout is forced before the ring is shown, so the node buttons already have the centres
        // that choose() taps.
        controller->view()->layoutIfNeeded();
        controller->showAnimated(false, nullptr);
    }
    void choose(VoruzaDevicePenMenuNodeType type)
    {
        // The menu fills the window from its origin, so a button's centre serves as the tap point
        // without conversion. The 0.3 s that follow let the selection animation end before a test
        // reads frames.
        fingers->tap(controller->menuView()->nodeButtonForNodeType(type)->center());
        app.advance(0.3);
    }

    std::shared_ptr<VoruzaDevicePenMenuViewController> controller = VoruzaDevicePenMenuViewController::create();
    std::shared_ptr<RecordingPenContent> custom1 = RecordingPenContent::create();
    std::shared_ptr<RecordingPenContent> custom2 = RecordingPenContent::create();
};

TEST_F(PenMenuControllerTest, AfterInitTheCustomNodesAreHiddenAndUnknownTypesHaveNoContent)
{
    auto fresh = VoruzaDevicePenMenuViewController::create();
    EXPECT_FALSE(fresh->isColorNodeHidden());
    EXPECT_FALSE(fresh->isShareMenuNodeHidden());
    EXPECT_TRUE(fresh->isCustomNode1Hidden() && fresh->isCustomNode2Hidden() && fresh->isCustomNode3Hidden() &&
                fresh->isCustomNode4Hidden());
    EXPECT_TRUE(fresh->menuView()->isCustomNode4Hidden()) << "passed to the ring";
    EXPECT_FALSE(fresh->colorContentViewController()) << "no colour kit installed";
    EXPECT_FALSE(fresh->hasPopoverContentForNodeType(VoruzaDevicePenMenuNodeTypeColor));
    // The node types run from 0 to 5, so 6 is the first value past the range.
    for (VoruzaDevicePenMenuNodeType t : {6ul, 7ul, 100ul}) {
        EXPECT_FALSE(fresh->contentViewControllerForNodeType(t)) << t;
        EXPECT_FALSE(fresh->hasPopoverContentForNodeType(t)) << t;
    }
    EXPECT_EQ(controller->nodeTypeForContentViewController(custom2.get()), 1u);
    // A content that belongs to no node gives 3, which is also the type of custom node 4. A result
    // of 3 therefore does not prove that the content is installed.
    EXPECT_EQ(controller->nodeTypeForContentViewController(RecordingPenContent::create().get()), 3u);
    EXPECT_TRUE(controller->clipboardDataService());

    // Each fresh service tells the menu when it is not signed in.
    device_testing::RecordingClipboardDataService clipboard;
    // The recorder exists before the reset, so the one client it counts comes from this call.
    controller->resetService();
    ASSERT_EQ(clipboard.clientsMade(), 1);
    EXPECT_EQ(controller->clipboardDataService()->delegate(),
              std::static_pointer_cast<VoruzaClipboardDataServiceDelegate>(controller));
}

TEST_F(PenMenuControllerTest, AnArrowedContentOpensBesideItsNodeAndTheNextNodeClosesItFirst)
{
    auto opaque = VoruzaDevicePopoverBackgroundView::viewClass();
    controller->setPopoverBackgroundViewClass(opaque);
    choose(VoruzaDevicePenMenuNodeTypeCustom1);
    // Holding the popover here keeps it alive after the controller moves on, so its visibility can
    // still be read once it has closed.
    auto first = controller->popoverController();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isPopoverVisible());
    EXPECT_EQ(first->popoverBackgroundViewClass()->name, "VoruzaDevicePopoverBackgroundView");
    EXPECT_EQ(first->popoverContentSize(), (ui::Size{200, 150}));
    const auto node = controller->menuView()->customButton1()->frame();
    // The popover is anchored to the node's frame grown by 8 on each side: a 74-point node gives
    // 74 + 8 + 8 = 90.
    EXPECT_EQ(custom1->presentedRect, (ui::Rect{node.minX() - 8, node.minY() - 8, 90, 90}));
    EXPECT_EQ(custom1->nodeButtonPosition, (ui::Point{node.minX() - 8, node.minY() - 8}));
    writePng("pen_menu_node_popover.png");

    // The popover is closed before the next one opens.
    controller->presentPopoverInRect({0, 0, 10, 10}, VoruzaDevicePenMenuNodeTypeCustom2);
    EXPECT_FALSE(first->isPopoverVisible());
    EXPECT_NE(controller->popoverController(), first);

    // Hiding closes the popover before the nodes shrink.
    bool done = false;
    auto second = controller->popoverController();
    controller->hideAnimated(true, [&](bool finished) { done = finished; });
    EXPECT_FALSE(second->isPopoverVisible());
    EXPECT_FALSE(done);
    // The shrink takes about 0.15 s, so 0.2 s is enough for the completion to run.
    app.advance(0.2);
    EXPECT_TRUE(done);
}

TEST_F(PenMenuControllerTest, AnArrowlessContentCoversTheMenuOnTheTransparentBackground)
{
    // An arrow direction of 0 switches both the anchor, to the whole 1024 by 768 menu, and the
    // background class, although this test sets no class itself.
    custom1->arrowDirection = 0;
    choose(VoruzaDevicePenMenuNodeTypeCustom1);
    auto popover = controller->popoverController();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->popoverBackgroundViewClass()->name, "VoruzaDeviceTransparentPopoverBackgroundView");
    EXPECT_EQ(custom1->presentedRect, (ui::Rect{0, 0, 1024, 768})) << "the whole menu";
    const auto m = popover->popoverLayoutMargins();
    EXPECT_TRUE(m.top <= 0 && m.left <= 0 && m.bottom <= 0 && m.right <= 0);

    // A tap outside closes it, the node is unselected and the content told.
    popover->delegate()->popoverControllerDidDismissPopover(*popover);
    EXPECT_FALSE(controller->menuView()->selectedNode());
    EXPECT_EQ(custom1->calls.back(), "popoverDismissed");
}

TEST_F(PenMenuControllerTest, RotationReopensThePopoverForTheSameNode)
{
    choose(VoruzaDevicePenMenuNodeTypeCustom2);
    auto before = controller->popoverController();
    // The first call closes the popover and the second reopens it. The second is told just the
    // former orientation, so the controller has to remember the node in between.
    controller->willRotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0.3);
    EXPECT_FALSE(before->isPopoverVisible());
    controller->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    ASSERT_TRUE(controller->popoverController());
    EXPECT_TRUE(controller->popoverController()->isPopoverVisible());
    EXPECT_EQ(controller->popoverController()->contentViewController(), custom2);
    EXPECT_EQ(controller->menuView()->selectedNode(), controller->menuView()->customButton2());

    // Without a popover, nothing reopens.
    controller->dismissPopoverAnimated(false);
    controller->willRotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0.3);
    controller->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_FALSE(controller->popoverController());
}

TEST_F(PenMenuControllerTest, ANodeManagedContentShowsItsOwnPopoverAndTouchesAndNoticesPass)
{
    custom1->managedByNode = true;
    int appear = 0, disappear = 0;
    auto& centre = ns::NotificationCenter::defaultCenter();
    // The observers capture local counters by reference, so they must be removed before the test
    // returns. They are added after SetUp, which keeps earlier appearances out of the counts.
    centre.addObserver(this, VoruzaDevicePenMenuWillAppearNotification, nullptr, [&](const auto&) { ++appear; });
    centre.addObserver(this, VoruzaDevicePenMenuWillDisappearNotification, nullptr, [&](const auto&) { ++disappear; });
    choose(VoruzaDevicePenMenuNodeTypeCustom1);
    EXPECT_FALSE(controller->popoverController());
    // The content is asked to show its popover between down and up, so opening happens on the
    // press and not on the release.
    EXPECT_EQ(custom1->calls, (std::vector<std::string>{"down", "showPopoverWithController", "up"}));
    controller->viewWillAppear(true);
    controller->viewWillDisappear(true);
    EXPECT_EQ(appear, 1);
    EXPECT_EQ(disappear, 1);
    centre.removeObserver(this);

    // A content's new appearance reaches its node only when the content is set again (custom nodes).
    auto look = VoruzaDeviceNodeAppearance::create();
    custom2->setNodeAppearance(look);
    EXPECT_NE(controller->menuView()->customButton2()->appearance(), look);
    controller->setCustomNode2ContentViewController(custom2);
    EXPECT_EQ(controller->menuView()->customButton2()->appearance(), look);
    // The colour content is followed.
    auto colour = RecordingPenContent::create();
    controller->setColorContentViewController(colour);
    colour->setNodeAppearance(look);
    EXPECT_EQ(controller->menuView()->colorButton()->appearance(), look);
}

} // namespace
