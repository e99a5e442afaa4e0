/*
 * Drives a tool bar through its two ways of offering colours and tools: its own popover and the
 * nodes it hands to the device's pen menu. Colours and tools are changed through commands or
 * delegate calls, and the tests then read the panel, the nodes and the stored colour data to see
 * that they followed. The bar and its state come from the fixture, while the pen menu, the
 * notification centre and the eyedropper tip are reached through shared or static access, so what
 * a test leaves there can matter to the next. Where an animation is involved, the test runs for a
 * moment before it looks at the settled result.
 */
#include "app/tools/ColorPanelViewController.h"
#include "app/tools/MarkingToolsNodeViewController.h"

#include "app/model/ColorData.h"
#include "app/model/ColorDataCommands.h"
#include "app/tools/PellocMarkingToolEditView.h"
#include "app/tools/ToolImages.h"
#include "app/tools/base/ToolCommands.h"
#include "app/tools/tests/ToolBarFixtures.h"
#include "device/kit/VoruzaDevice.h"
#include "device/ui/VoruzaDevicePenMenuViewController.h"
#include "imagepanel/MYRPopupMenu.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

using namespace toolbar_testing;

namespace {

// Counts both kinds of dismissal in one number, so a test can ask how often the popover was closed
// without depending on whether it was animated.
class RecordingPopoverDelegate : public VoruzaDevicePenMenuPopoverDelegate {
public:
    void dismissPopover() override { ++dismissals; }
    void dismissPopoverAnimated(bool) override { ++dismissals; }
    int dismissals = 0;
};

class ColorPanelHostTest : public ToolBarTest {
public:
    void SetUp() override
    {
        ToolBarTest::SetUp();
        open();
    }
    void TearDown() override
    {
        // The tip is found through a static call and not through the fixture, so one left up by a
        // test that stopped early could still be there for the next. It goes without animation,
        // before the base class takes down the rest.
        if (auto tip = PellocMarkingToolMenu::tooltip(PellocMarkingToolMenu::Tooltip::Eyedropper))
            tip->dismissMenuAnimated(false);
        ToolBarTest::TearDown();
    }
    std::shared_ptr<ColorData> colorData() const { return state()->colorData(); }
    // The comparison is exact, with no tolerance, so pass the very colour that was set.
    static void expectPaintedIn(const VoruzaDeviceNodeAppearance& node, const cg::Color& color)
    {
        EXPECT_EQ(node.backgroundColor(), color);
        EXPECT_EQ(node.highlightedBackgroundColor(), color);
        EXPECT_EQ(node.selectedBackgroundColor(), color);
    }
};

TEST_F(ColorPanelHostTest, ThePanelOffersTheWheelAndRGBAndIsPreparedFromTheStoredColourData)
{
    auto panel = bar->colorPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->colorPickerTypes(), 3u) << "never the CMYK sliders";
    EXPECT_TRUE(panel->dismissWhenColorChosen());
    EXPECT_EQ(panel->delegate().get(), static_cast<VoruzaColorPickerControllerDelegate*>(bar.get()));
    EXPECT_TRUE(panel->hasPopoverContent());
    EXPECT_EQ(panel->popoverArrowDirection(), 0u);

    // Everything the panel should show is stored before setColorData, the call that is expected to
    // carry it over. The view (2) and the picker type (1) differ so that swapping them would be
    // noticed.
    ToolCommands::setColor(cg::Color{0.2, 0.4, 0.6, 1});
    auto data = colorData();
    ColorDataCommands::setColorPickerDefaults(2, 1, std::string("library-7"));
    data->addColorToHistory(cg::Color{1, 0, 0, 1});
    data->addColorToHistory(cg::Color{0, 0, 1, 1});
    panel->setColorData(data);
    EXPECT_EQ(panel->initialColor(), (cg::Color{0.2, 0.4, 0.6, 1}));
    EXPECT_EQ(panel->initialColorPickerView(), 2u);
    EXPECT_EQ(panel->initialPickerType(), 1u);
    EXPECT_EQ(panel->defaultLibraryId(), std::optional<std::string>("library-7"));
    EXPECT_EQ(panel->appThemes().size(), data->getAppThemes().size());
    // A missing history stops the test here, before the next line dereferences it.
    ASSERT_TRUE(panel->colorHistory());
    EXPECT_EQ(*panel->colorHistory(), data->colorHistoryHexValues());
}

TEST_F(ColorPanelHostTest, TheColourNodeIsPaintedInTheCurrentToolsColourInItsThreeStates)
{
    auto node = bar->colorPanel()->nodeAppearance();
    ASSERT_TRUE(node);
    // The same object must come back each time. The checks below keep this one node and expect it
    // to be repainted in place when the colour changes.
    EXPECT_EQ(node, bar->colorPanel()->nodeAppearance()) << "made once";
    // A white ring of one point inside the node in each of its states.
    for (const auto& border :
         {node->innerBorderColor(), node->highlightedInnerBorderColor(), node->selectedInnerBorderColor()})
        EXPECT_EQ(border, (cg::Color{1, 1, 1, 1}));
    for (const auto& size :
         {node->innerBorderSize(), node->highlightedInnerBorderSize(), node->selectedInnerBorderSize()})
        EXPECT_EQ(size, std::optional<double>(1.0));
    // Checked before any colour is set, so the node must already be painted when the bar opens.
    expectPaintedIn(*node, state()->currentMarkingTool()->color());
    ToolCommands::setColor(cg::Color{0.9, 0.1, 0.1, 1});
    expectPaintedIn(*node, cg::Color{0.9, 0.1, 0.1, 1});
    // After the switch, the colour command applies to tool 0, and the node must show that tool's
    // colour.
    ToolCommands::setCurrentMarkingTool(0);
    ToolCommands::setColor(cg::Color{0, 0.5, 0, 1});
    expectPaintedIn(*node, cg::Color{0, 0.5, 0, 1});
}

TEST_F(ColorPanelHostTest, TheToolNodesIconFollowsTheToolAndAToolChangeClosesItsPopover)
{
    auto node = bar->penMenuToolNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->preferredContentSize(), (ui::Size{320, 65}));
    EXPECT_EQ(node->popoverArrowDirection(), 2u);
    auto popover = std::make_shared<RecordingPopoverDelegate>();
    node->setPopoverDelegate(popover);
    // A null name marks a tool type for which the node must have no icon.
    const std::pair<std::int32_t, const char*> icons[] = {{0, "pentip_tools_pencil.png"},
                                                          {1, "pentip_tools_pen.png"},
                                                          {2, "pentip_tools_eraser.png"},
                                                          {3, "pentip_tools_copic_chisel.png"},
                                                          {4, "pentip_tools_copic_brush.png"},
                                                          {5, "pentip_tools_brush.png"},
                                                          {6, nullptr}};
    int changes = 0;
    for (const auto& [type, name] : icons) {
        SCOPED_TRACE(type);
        ToolCommands::setCurrentMarkingTool(type);
        ++changes;
        // The count has to rise by exactly one for each call: after type 2 it must be 3. A change
        // that closes the popover twice fails just as one that leaves it open.
        EXPECT_EQ(popover->dismissals, changes) << "every change closes the node's popover";
        const cg::Image& icon = node->nodeAppearance()->icon();
        // Leaves this turn early, so toolImage is never given a null name.
        if (!name) {
            EXPECT_FALSE(icon) << "watercolour has no icon";
            continue;
        }
        const cg::Image expected = toolImage(name);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon.width(), expected.width());
        EXPECT_TRUE(node->nodeAppearance()->selectedIcon());
    }
    // The pen menu holds the node as its first custom node and the panel as its colour node.
    auto menu = VoruzaDevice::sharedInstance()->nibbetMenuController();
    EXPECT_EQ(menu->customNode1ContentViewController(), node);
    EXPECT_FALSE(menu->isCustomNode1Hidden());
    EXPECT_EQ(menu->colorContentViewController(), bar->colorPanel());
    EXPECT_TRUE(menu->isShareMenuNodeHidden());
    ASSERT_TRUE(menu->popoverBackgroundViewClass());
    EXPECT_EQ(menu->popoverBackgroundViewClass()->name, "BasePopoverMenuBackgroundView");
}

TEST_F(ColorPanelHostTest, InsideTheToolNodeASecondTapDoesNothingAndAHoldOpensNoPanel)
{
    auto node = bar->penMenuToolNode();
    // The node's view is placed in the window and laid out by hand, at its preferred size of 320
    // by 65, so that its buttons have positions before they are tapped.
    node->view()->setFrame({300, 300, 320, 65});
    window->addSubview(node->view());
    ASSERT_TRUE(node->menu());
    EXPECT_TRUE(node->menu()->isSelectionBarHidden());
    EXPECT_FALSE(node->menu()->colorButton()) << "no colour button";
    node->view()->layoutIfNeeded();
    image_testing::writePng(ca::Compositor::renderImage(*node->view()->layer()), "toolbar_pen_menu_tool_node");
    // Remembered before any touch, because an options panel opening would show as a change in this
    // transform.
    const auto transform = bar->editMenuView()->transform();
    // Starting from tool 1 makes the first tap on button 0 a real change. The second tap then
    // lands on a tool that is already selected, and must alter neither the selection nor the
    // width.
    ToolCommands::setCurrentMarkingTool(1);
    tap(*node->menu()->markingButtons().at(0));
    EXPECT_EQ(currentType(), 0);
    const auto size = tool(0)->width();
    tap(*node->menu()->markingButtons().at(0));
    EXPECT_EQ(currentType(), 0);
    EXPECT_EQ(tool(0)->width(), size);
    hold(*node->menu()->markingButtons().at(1), 0.4);
    EXPECT_EQ(currentType(), 1) << "a hold selects the tool";
    // Gives a panel time to start moving; compared at once, the transform could still be unchanged
    // even if one were opening.
    runFor(0.3);
    EXPECT_EQ(bar->editMenuView()->transform(), transform) << "and opens no options panel";
    EXPECT_FALSE(bar->wasEditMenuViewShowing());
    node->view()->removeFromSuperview();
}

TEST_F(ColorPanelHostTest, TheColourButtonOpensThePanelUnderItAndAChosenColourReachesEveryTool)
{
    auto button = bar->markingToolMenu()->colorButton();
    ASSERT_TRUE(button);
    tap(*button);
    auto popover = bar->colorPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->contentViewController(), bar->colorPanel());
    // The popover is anchored in the bar's coordinates, so the button's bounds are converted first
    // and then moved down by 6: a top edge at 10 would become 16.
    ui::Rect expected = button->convertRectToView(button->bounds(), bar.get());
    expected.origin.y += 6;
    EXPECT_EQ(popover->presentedRect(), expected);
    EXPECT_EQ(popover->presentedView(), bar);
    EXPECT_EQ(popover->permittedArrowDirections(), 1u);
    EXPECT_EQ(popover->popoverArrowDirection(), 1u);
    EXPECT_EQ(popover->popoverBackgroundViewClass().name, "BasePopoverMenuBackgroundView");
    runFor(0.3);
    window->layoutIfNeeded();
    writeScreen("toolbar_color_popover");

    const cg::Color red{0.8, 0.1, 0.1, 1};
    // Called directly on the bar, as the panel's delegate, so no picker control has to be
    // operated.
    bar->colorPickerControllerColorChanged(red);
    for (const auto& [type, tool] : state()->availableMarkingTools()) {
        SCOPED_TRACE(type);
        EXPECT_EQ(tool->color(), red);
    }
    // The loop above would pass without a single check if the collection were empty, so tool 2 is
    // also checked by name.
    EXPECT_EQ(tool(2)->color(), red) << "the eraser too";
    bar->colorPickerControllerColorChanged(std::nullopt);
    EXPECT_EQ(tool(1)->color(), red) << "nil changes nothing";

    // Choosing a colour closes the popover, with the finishing step.
    bar->dismissColorPickerController(*bar->colorPanel());
    // The bar lets go of the popover at once, but the popover itself may stay visible until its
    // animation ends. The local handle is kept to ask it after the wait.
    EXPECT_FALSE(bar->colorPopover());
    runFor(0.3);
    EXPECT_FALSE(popover->isPopoverVisible());
}

TEST_F(ColorPanelHostTest, ClosingStoresThePickerDefaultsThenOffersTheEyedropperTipWhileItIsUnseen)
{
    using Tooltip = PellocMarkingToolMenu::Tooltip;
    // Each turn uses different picks, 2, 1 and lib-a and then 1, 0 and lib-b, so the second cannot
    // pass on values stored by the first.
    for (bool seen : {false, true}) {
        SCOPED_TRACE(seen);
        state()->setHasSeenEyedropperTooltip(seen);
        bar->openColorPanelFromView(bar->markingToolMenu()->colorButton());
        auto panel = bar->colorPanel();
        // Set while the panel is open, in place of a user's picks. Nothing is stored by hand:
        // closing the popover has to copy them into the colour data.
        panel->setInitialColorPickerView(seen ? 1 : 2);
        panel->setInitialPickerType(seen ? 0 : 1);
        panel->setDefaultLibraryId(std::string(seen ? "lib-b" : "lib-a"));
        bar->colorPopover()->dismissByUser();
        EXPECT_FALSE(bar->colorPopover());
        EXPECT_EQ(colorData()->defaultColorPickerOption(), seen ? 1u : 2u);
        EXPECT_EQ(colorData()->initialPickerType(), seen ? 0u : 1u);
        EXPECT_EQ(colorData()->defaultLibraryId(), std::optional<std::string>(seen ? "lib-b" : "lib-a"));
        auto tip = PellocMarkingToolMenu::tooltip(Tooltip::Eyedropper);
        EXPECT_EQ(static_cast<bool>(tip), !seen);
        // Removed at once, because the next turn expects to find no tip.
        if (tip)
            tip->dismissMenuAnimated(false);
        runFor(0.3);
    }

    // The pen menu closing stores them the same way.
    bar->colorPanel()->setInitialColorPickerView(4);
    bar->colorPanel()->setInitialPickerType(2);
    bar->colorPanel()->setDefaultLibraryId(std::string("lib-c"));
    // No popover is open here, so the notification alone must cause the storing. The values differ
    // from both turns above and are checked straight after the post.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaDevicePenMenuWillDisappearNotification);
    EXPECT_EQ(colorData()->defaultColorPickerOption(), 4u);
    EXPECT_EQ(colorData()->initialPickerType(), 2u);
    EXPECT_EQ(colorData()->defaultLibraryId(), std::optional<std::string>("lib-c"));
}

TEST_F(ColorPanelHostTest, ThePenMenuPresentsOnlyWhileDrawingAndIsHandedTheRootController)
{
    auto menu = VoruzaDevice::sharedInstance()->nibbetMenuController();
    EXPECT_EQ(menu->penNibbetMenuDelegate().get(), static_cast<VoruzaDevicePenMenuViewControllerDelegate*>(bar.get()));
    for (AppMode mode : {AppMode::Organizer, AppMode::Project, AppMode::GridTransition, AppMode::Drawing,
                         AppMode::Image, AppMode::Eyedropper}) {
        full->setAppMode(mode);
        EXPECT_EQ(bar->shouldPresentNibbetMenu(), mode == AppMode::Drawing) << static_cast<int>(mode);
    }
    // The loop ended in Eyedropper mode, so drawing is restored and given time to settle before
    // the panel is opened.
    full->setAppMode(AppMode::Drawing);
    runFor(0.4);
    root->presenting = ui::ViewController::create();
    ToolCommands::setColor(cg::Color{0.1, 0.7, 0.3, 1});
    bar->openColorPanelFromView(bar->markingToolMenu()->colorButton());
    ASSERT_TRUE(bar->colorPopover());
    // Besides returning the controller to present in, this call has two effects checked below: it
    // closes the bar's open popover and leaves the panel holding the current colour. The popover
    // must therefore be open beforehand, which the assertion above ensures.
    EXPECT_EQ(bar->willPresentInViewController(), root->presenting);
    EXPECT_FALSE(bar->colorPopover()) << "the tool bar's own popovers close";
    EXPECT_EQ(bar->colorPanel()->initialColor(), (cg::Color{0.1, 0.7, 0.3, 1})) << "with the colour data";
    root->presenting.reset();
}

} // namespace
