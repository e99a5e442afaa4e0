/*
 * Tests the menu of marking tools: selecting and cycling tools, the sliding selection bar, what
 * second taps and holds ask of the host, the colour button and the one-time tooltips. Two menus
 * are used. The tool bar's own menu shows behaviour inside the bar, while a second one reports its
 * requests to a recording host; both act on the same drawing state, so a tap on either changes the
 * current tool. Tooltips are looked up on the class and not on a menu, and the flags for having
 * seen them live in the shared state.
 */
#include "app/tools/PellocMarkingToolMenu.h"

#include "app/tools/tests/ToolBarFixtures.h"
#include "imagepanel/MYRPopupMenu.h"
#include "platform/foundation/files/UserDefaults.h"

using namespace toolbar_testing;

namespace {

// What the menu asks of its host.
struct RecordingHost : PellocMarkingToolViewDelegate, BrushMenuDelegate, ColorPanelDelegate {
    std::vector<std::string> calls;
    void markingToolReselected(std::int32_t type) override { calls.push_back("reselected " + std::to_string(type)); }
    void startEditingMarkingTool(std::int32_t type, bool) override { calls.push_back("edit " + std::to_string(type)); }
    void endEditingMarkingToolAnimate(bool) override { calls.push_back("end editing"); }
    void openBrushMenuFromView(const std::shared_ptr<ui::View>&) override { calls.push_back("brush menu"); }
    void closeBrushMenu() override { calls.push_back("close brush menu"); }
    void openColorPanelFromView(const std::shared_ptr<ui::View>&) override { calls.push_back("colour panel"); }
};

// The tool bar's menu, and one of its own over a recording host.
class MarkingToolMenuTest : public ToolBarTest {
public:
    void SetUp() override
    {
        ToolBarTest::SetUp();
        open();
        // The same recorder is passed for each of the three roles.
        menu = PellocMarkingToolMenu::initWithFrame({328, 200, 408, 64}, recorder, recorder, recorder);
        window->addSubview(menu);
    }
    void TearDown() override
    {
        // Tooltips belong to the class and would outlive the menu, so one left open is closed here
        // without animation before the menu goes.
        for (auto kind : {PellocMarkingToolMenu::Tooltip::ToolSize, PellocMarkingToolMenu::Tooltip::NewBrushes,
                          PellocMarkingToolMenu::Tooltip::Eyedropper})
            if (auto tip = PellocMarkingToolMenu::tooltip(kind))
                tip->dismissMenuAnimated(false);
        // The tooltip tests have already dropped this menu, so it may be null.
        if (menu)
            menu->removeFromSuperview();
        menu.reset();
        // Watercolour is switched on by one test and must be off again for the next.
        ns::UserDefaults::standardUserDefaults()->removeObjectForKey("prefEnableWatercolor");
        ToolBarTest::TearDown();
    }
    std::shared_ptr<PellocMarkingToolView> button(std::int32_t type) const { return menu->markingButtons().at(type); }

    std::shared_ptr<RecordingHost> recorder = std::make_shared<RecordingHost>();
    std::shared_ptr<PellocMarkingToolMenu> menu;
};

TEST_F(MarkingToolMenuTest, TheSharedMarkerSlotCyclesToWatercolourOnlyWhenItIsOn)
{
    auto bars = bar->markingToolMenu();
    auto chisel = bars->markingButtons().at(kMarkingTypeLargeCopic);
    auto watercolor = bars->markingButtons().at(kMarkingTypeWatercolor);
    EXPECT_EQ(chisel->label(), "chisel");
    EXPECT_TRUE(watercolor->isHidden());
    tap(*chisel);
    // Longer than the 0.3 s the selection bar needs, so each tap meets a menu at rest.
    runFor(0.35);
    EXPECT_EQ(currentType(), kMarkingTypeLargeCopic);
    tap(*chisel);
    runFor(0.35);
    EXPECT_EQ(currentType(), kMarkingTypeLargeCopic) << "watercolour is off";
    EXPECT_FALSE(chisel->isHidden());

    // No menu is rebuilt after this: the next tap already has to find the new setting.
    ns::UserDefaults::standardUserDefaults()->setBool(true, "prefEnableWatercolor");
    tap(*chisel);
    runFor(0.35);
    EXPECT_EQ(currentType(), kMarkingTypeWatercolor);
    EXPECT_TRUE(chisel->isHidden());
    EXPECT_FALSE(watercolor->isHidden());
    // The two buttons share one slot and exactly one is visible, so tapping the visible one steps
    // back to the chisel.
    tap(*watercolor);
    runFor(0.35);
    EXPECT_EQ(currentType(), kMarkingTypeLargeCopic);
    EXPECT_FALSE(chisel->isHidden());
    EXPECT_TRUE(watercolor->isHidden());
}

TEST_F(MarkingToolMenuTest, TheSelectionBarArrivesAfterThreeTenthsOfASecond)
{
    // The bar's left edge lands on the button's left edge, rounded to a whole point.
    const double target = std::round(button(kMarkingTypeEraser)->frame().minX() + 20 - 20);
    const double start = menu->selectionIndicatorBar()->frame().minX();
    // The x is taken from the bar itself, so this pins its height, width and place: 62 + 2 = 64,
    // the bottom edge of the menu.
    EXPECT_EQ(menu->selectionIndicatorBar()->frame(), (ui::Rect{start, 62, 40, 2}));
    tap(*button(kMarkingTypeEraser));
    EXPECT_EQ(currentType(), kMarkingTypeEraser);
    // The frame has its final value straight after the tap, so only the animation keys tell that
    // the bar is still moving.
    EXPECT_EQ(menu->selectionIndicatorBar()->frame().minX(), target);
    runFor(0.29);
    EXPECT_FALSE(menu->selectionIndicatorBar()->layer()->animationKeys().empty()) << "still on its way";
    runFor(0.02);
    EXPECT_TRUE(menu->selectionIndicatorBar()->layer()->animationKeys().empty());
}

TEST_F(MarkingToolMenuTest, SecondTapsReselectOrAskForTheBrushMenuAndAQuarterSecondHoldEdits)
{
    tap(*button(kMarkingTypePen));
    tap(*button(kMarkingTypePen));
    tap(*button(kMarkingTypeBrush));
    EXPECT_EQ(currentType(), kMarkingTypeBrush);
    tap(*button(kMarkingTypeBrush));
    // First taps leave no entry. The second tap on the pen, type 1, reports a reselection, while
    // the brush asks for its menu instead.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"reselected 1", "brush menu"}));
    recorder->calls.clear();

    hold(*button(kMarkingTypeSmallCopic), 0.24);
    EXPECT_TRUE(recorder->calls.empty()) << "0.24 s is a tap";
    EXPECT_EQ(currentType(), kMarkingTypeSmallCopic);
    recorder->calls.clear();
    // 0.24 s was still a tap and 0.26 s is a hold, which puts the limit at a quarter second. Only
    // the first request is compared, so others may follow it.
    hold(*button(kMarkingTypePencil), 0.26);
    ASSERT_FALSE(recorder->calls.empty());
    EXPECT_EQ(recorder->calls.front(), "edit 0");
    EXPECT_EQ(currentType(), kMarkingTypePencil);
}

TEST_F(MarkingToolMenuTest, TheColourButtonShowsTheToolsColourWithAnOutlineOnlyWhenLight)
{
    auto colour = bar->markingToolMenu()->colorButton();
    ASSERT_TRUE(colour);
    EXPECT_EQ(menu->colorButton()->frame(), (ui::Rect{343, 0, 40, 45}));
    EXPECT_EQ(*colour->automationButton()->accessibilityLabel(), "colorButton");
    struct Case {
        // Near-white colours would vanish against a light bar, so they get the ring. The default
        // colour does without.
        cg::Color color;
        bool outline;
    } cases[] = {{{1, 1, 1, 1}, true}, {{0.95, 0.95, 0.95, 1}, true}, {MarkingTool::defaultColor(), false}};
    for (const Case& c : cases) {
        // The colour is set on the tool and the button is not called, so it must follow by itself.
        state()->currentMarkingTool()->setColor(c.color);
        EXPECT_EQ(colour->backgroundColor(), std::optional<cg::Color>(c.color));
        EXPECT_EQ(!colour->outlineView()->isHidden(), c.outline) << c.color.red;
    }
    // The outline ring is drawn round the middle of the button, not from its corner.
    const ui::Rect ring = colour->outlineView()->frame(), button = colour->bounds();
    EXPECT_EQ(ring.minX() + ring.width() / 2, button.width() / 2);
    EXPECT_EQ(ring.minY() + ring.height() / 2, button.height() / 2);
    // Tapped on the second menu, because that is the one whose host records the request.
    tap(*menu->colorButton());
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"colour panel"});
}

TEST_F(MarkingToolMenuTest, TheVideoFlagShowsTheToolSizeTipThenTheBrushTipAndNeitherReturns)
{
    using Tooltip = PellocMarkingToolMenu::Tooltip;
    auto tools = bar->markingToolMenu();
    // Only the tool bar's menu offers it here.
    menu->removeFromSuperview();
    menu.reset();
    state()->setHasSeenPellocModeVideoTutorialView(true);
    auto tip = PellocMarkingToolMenu::tooltip(Tooltip::ToolSize);
    ASSERT_TRUE(tip);
    ASSERT_TRUE(tip->popover());
    EXPECT_EQ(tip->popover()->presentedRect(), (ui::Rect{0, 6, 40, 64}));
    EXPECT_EQ(tip->popover()->permittedArrowDirections(), unsigned(ui::PopoverArrowDirectionUp));
    EXPECT_EQ(tip->descriptors().front().width, 245);
    const auto& text = std::get<cg::AttributedString>(tip->descriptors().front().title);
    EXPECT_EQ(text.string(), "Change Tool Options\n\nPress and hold to change size, flow and blending for tools.\n\n"
                             "OK, got it.");
    struct Run {
        std::size_t at;
        cg::Font font;
    } runs[] = {{0, ViewConstants::uiNormalFontWithSize(20)},
                {19, ViewConstants::uiNormalFontWithSize(10)},
                {22, ViewConstants::uiLightFontWithSize(14)},
                {text.length() - 1, ViewConstants::uiNormalFontWithSize(15)}};
    for (const Run& r : runs) {
        EXPECT_EQ(text.attributesAtIndex(r.at).font, std::optional<cg::Font>(r.font)) << r.at;
        EXPECT_EQ(text.attributesAtIndex(r.at).foregroundColor, (std::optional<cg::Color>(cg::Color{1, 1, 1, 1})));
    }
    runFor(0.4);
    writeScreen("toolbar_tooltip_tool_size");

    // Answering the tip marks it as seen and brings up the one for the new brushes.
    tip->selectEntry(0);
    EXPECT_EQ(PellocMarkingToolMenu::tooltip(Tooltip::ToolSize), nullptr);
    EXPECT_TRUE(state()->hasSeenToolSizeTooltip());
    auto brushes = PellocMarkingToolMenu::tooltip(Tooltip::NewBrushes);
    ASSERT_TRUE(brushes);
    EXPECT_EQ(brushes->popover()->presentedRect(), tools->brushMarkerFrame());
    // "New Brushes" is 11 characters long, so only the heading is compared.
    EXPECT_EQ(std::get<cg::AttributedString>(brushes->descriptors().front().title).string().substr(0, 11),
              "New Brushes");
    runFor(0.4);
    writeScreen("toolbar_tooltip_new_brushes");
    brushes->popover()->dismissByUser();
    EXPECT_EQ(PellocMarkingToolMenu::tooltip(Tooltip::NewBrushes), nullptr);

    // Lowered and raised again, so that the flag really changes and the menu has a reason to offer
    // the tip once more.
    state()->setHasSeenPellocModeVideoTutorialView(false);
    state()->setHasSeenPellocModeVideoTutorialView(true);
    EXPECT_EQ(PellocMarkingToolMenu::tooltip(Tooltip::ToolSize), nullptr) << "seen once is enough";
}

TEST_F(MarkingToolMenuTest, ATooltipShowsOnlyWithTheToolBarAndOneLeftUpGoesWithItToComeBack)
{
    using Tooltip = PellocMarkingToolMenu::Tooltip;
    // Leaves the bar's menu as the only one that can offer a tooltip.
    menu->removeFromSuperview();
    menu.reset();
    // Names the tooltips that are up. Two at once would read "tool size, new brushes", so a match
    // with a single name also proves that the other is not up.
    const auto shown = [] {
        std::string out;
        for (auto [kind, name] : {std::pair{Tooltip::ToolSize, "tool size"}, {Tooltip::NewBrushes, "new brushes"}})
            if (PellocMarkingToolMenu::tooltip(kind))
                out += out.empty() ? name : std::string(", ") + name;
        return out;
    };
    const auto back = [&] {
        open();
        runFor(0.1);
    };
    // The organizer keeps the bar hidden; the settings' View Tutorials marks the videos seen there.
    bar->setHidden(true);
    state()->setHasSeenPellocModeVideoTutorialView(true);
    EXPECT_EQ(shown(), "") << "nothing over the organizer";

    // The bar back on a page: the tool-size tooltip comes, once, also when the flag is told again.
    back();
    EXPECT_EQ(shown(), "tool size");
    // Telling the flag again must neither close the open tooltip nor count as an answer to it.
    state()->setHasSeenPellocModeVideoTutorialView(true);
    ASSERT_TRUE(PellocMarkingToolMenu::tooltip(Tooltip::ToolSize));

    // The page closed with it up: it goes unanswered, and comes again with the bar.
    bar->exitPellocMode();
    runFor(0.5);
    bar->setHidden(true);
    EXPECT_EQ(shown(), "");
    // Going away with the bar is not an answer, so the flag stays unset and the tip may return.
    EXPECT_FALSE(state()->hasSeenToolSizeTooltip());
    back();
    ASSERT_EQ(shown(), "tool size");

    // Answered, the new brushes' follows; left up, it too comes back with the bar, and nothing after it.
    PellocMarkingToolMenu::tooltip(Tooltip::ToolSize)->selectEntry(0);
    EXPECT_EQ(shown(), "new brushes");
    EXPECT_TRUE(state()->hasSeenToolSizeTooltip());
    bar->exitPellocMode();
    runFor(0.5);
    bar->setHidden(true);
    EXPECT_EQ(shown(), "");
    back();
    ASSERT_EQ(shown(), "new brushes");
    // Dismissing counts as an answer here, as choosing an entry did for the first tip, so the last
    // return of the bar shows nothing.
    PellocMarkingToolMenu::tooltip(Tooltip::NewBrushes)->popover()->dismissByUser();
    bar->exitPellocMode();
    runFor(0.5);
    back();
    EXPECT_EQ(shown(), "");
}

TEST_F(MarkingToolMenuTest, TheEyedropperTipPointsAtTheColourButtonAndIsMarkedSeen)
{
    using Tooltip = PellocMarkingToolMenu::Tooltip;
    bar->markingToolMenu()->showEyedropperToolTip();
    auto tip = PellocMarkingToolMenu::tooltip(Tooltip::Eyedropper);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->menuStyle(), MYRPopupMenu::MenuStyle::Narrow);
    // The colour button's left edge and width, but the full 64 points of the menu's height, so the
    // arrow starts below the bar and not below the button.
    EXPECT_EQ(tip->popover()->presentedRect(), (ui::Rect{343, 0, 40, 64}));
    // Closing it without choosing an entry is enough to mark it as seen.
    tip->popover()->dismissByUser();
    EXPECT_TRUE(state()->hasSeenEyedropperTooltip());
    EXPECT_EQ(PellocMarkingToolMenu::tooltip(Tooltip::Eyedropper), nullptr);
}

} // namespace
