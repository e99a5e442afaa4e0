#include "app/tools/PellocMarkingToolEditView.h"
#include "app/tools/PellocMarkingToolMenu.h"

#include "app/tools/tests/ToolBarFixtures.h"
#include "app/tools/base/ToolCommands.h"
#include "brushdata/testing/BrushesManagerDouble.h"
#include "imagepanel/MYRSnapSliderView.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"

#include <algorithm>
#include <cstdlib>

using namespace toolbar_testing;

namespace {

// Adds to the tool bar fixture two brushes, B1 and the ribbon brush R1, and keeps the panel of the
// bar that SetUp opened.
class OptionsPanelTest : public ToolBarTest {
public:
    void SetUp() override
    {
        ToolBarTest::SetUp();
        // Values are given as text and flow in percent: the "80" of R1 is read back from the flow
        // slider as 0.8.
        brushes->infos["B1"] = ns::Dictionary::create({{"defaultWidth", "40"}, {"defaultFlow", "50"}});
        brushes->infos["R1"] =
            ns::Dictionary::create({{"defaultWidth", "30"}, {"defaultFlow", "80"}, {"type", "ribbonBrush"}});
        BrushesManager::setInstance(brushes);
        open();
        panel = bar->editMenuView();
    }
    void TearDown() override
    {
        // The panel is let go before the base fixture takes its bar down. The brushes manager and
        // the string override are global and would otherwise reach the next test.
        panel.reset();
        BrushesManager::setInstance(nullptr);
        ns::Bundle::setLocalizedStringOverride(nullptr);
        ToolBarTest::TearDown();
    }
    void press(std::int32_t type)
    {
        // 0.3 s is long enough to count as a hold and open the options, and the 0.6 s after it
        // outlasts the half second in which the blend section folds or unfolds.
        hold(*bar->markingToolMenu()->markingButtons().at(type), 0.3);
        runFor(0.6);
    }
    std::shared_ptr<BlendModeChooserViewController> chooser() const
    {
        // Needs an open popover, which is dereferenced without a check, so callers first assert
        // that there is one. The result is null if the popover holds another kind of controller.
        return std::dynamic_pointer_cast<BlendModeChooserViewController>(
            panel->blendModePopover()->contentViewController());
    }

    std::shared_ptr<brushdata::testing::BrushesManagerDouble> brushes =
        std::make_shared<brushdata::testing::BrushesManagerDouble>();
    std::shared_ptr<PellocMarkingToolEditView> panel;
};

TEST_F(OptionsPanelTest, TheEraserFoldsTheBlendSectionOverHalfASecondAndThePanelStaysCentred)
{
    press(kMarkingTypePencil);
    const double blend = panel->blendViewWidth();
    // Kept to compare with the frame at the end. Within this test the name hides the fixture's
    // open().
    const ui::Rect open = panel->frame();
    // The 830 point width allows 152 for the blend section, and the section's real width takes the
    // place of that share.
    EXPECT_EQ(open.width(), 830 + blend - 152);
    EXPECT_EQ(open.minX(), std::ceil((1024 - open.width()) / 2));
    EXPECT_EQ(open.minY(), 74);
    EXPECT_EQ(panel->blendModeLabel()->text(), "Normal");
    writeScreen("options_panel_pencil");

    tap(*bar->markingToolMenu()->markingButtons().at(kMarkingTypeEraser));
    // Frames read their final values at once, while the layer goes on animating. That is why the
    // width is checked before any time has passed and the fold is checked through the animation
    // keys.
    EXPECT_EQ(panel->frame().width(), open.width() - blend);
    EXPECT_EQ(panel->frame().minX(), std::ceil((1024 - panel->frame().width()) / 2));
    EXPECT_EQ(panel->blendView()->frame().width(), 0);
    EXPECT_EQ(panel->blendView()->alpha(), 0);
    runFor(0.45);
    EXPECT_FALSE(panel->blendView()->layer()->animationKeys().empty()) << "folding for half a second";
    runFor(0.1);
    EXPECT_TRUE(panel->blendView()->layer()->animationKeys().empty());
    writeScreen("options_panel_eraser");

    // The eraser is current here, so this taps the button of type 1, the pen.
    tap(*bar->markingToolMenu()->markingButtons().at(kMarkingTypeWatercolor == currentType() ? 0 : 1));
    runFor(0.6);
    EXPECT_EQ(panel->frame(), open) << "every other tool has the section back";
    EXPECT_EQ(panel->blendView()->alpha(), 1);
}

TEST_F(OptionsPanelTest, CombineSetsBlendingTwoClosesTheChooserAndIsCheckedNextTime)
{
    press(kMarkingTypePen);
    tap(*panel->blendButtonView());
    ASSERT_TRUE(panel->blendModePopover());
    EXPECT_TRUE(panel->blendModePopover()->isPopoverVisible());
    // Only the upward arrow is allowed, which keeps the chooser below the button it came from.
    EXPECT_EQ(panel->blendModePopover()->permittedArrowDirections(), unsigned(ui::PopoverArrowDirectionUp));
    auto table = chooser()->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    runFor(0.3);
    writeScreen("options_panel_chooser");
    const double widest = PellocMarkingToolUtils::findWidth(PellocMarkingToolUtils::findLongestString());
    // The chooser is 71 points wider than the widest mode name and 110 high for its three rows.
    EXPECT_EQ(chooser()->preferredContentSize(), (ui::Size{widest + 16 + 15 + 40, 110}));
    EXPECT_EQ(panel->blendModePopover()->popoverContentSize(), chooser()->preferredContentSize());
    // Row numbers are the blending values, so choosing row 2 sets blending 2.
    chooser()->tableViewDidSelectRowAtIndexPath(*table, ns::IndexPath::indexPathForRow(2, 0));
    EXPECT_EQ(tool(kMarkingTypePen)->blending(), 2);
    EXPECT_EQ(panel->blendModePopover(), nullptr);
    EXPECT_EQ(panel->blendModeLabel()->text(), "Combine");
    runFor(0.3);

    tap(*panel->blendButtonView());
    ASSERT_TRUE(panel->blendModePopover());
    // The first popover was dropped on selection, so this chooser is a new one and must take its
    // check mark from the tool.
    auto again = chooser();
    for (long row = 0; row < 3; ++row) {
        auto cell = again->tableViewCellForRowAtIndexPath(*again->tableView(), ns::IndexPath::indexPathForRow(row, 0));
        EXPECT_EQ(cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark, row == 2) << row;
        EXPECT_EQ(cell->textLabel()->text(), (std::array<const char*, 3>{"Normal", "Blend", "Combine"}[row]));
    }
    // Dismissing without a choice has to drop the popover as well, or the panel would hold on to
    // one that is no longer up.
    panel->blendModePopover()->dismissByUser();
    EXPECT_EQ(panel->blendModePopover(), nullptr);
}

TEST_F(OptionsPanelTest, ThePencilsSizeSnapsToItsDefaultNearIt)
{
    press(kMarkingTypePencil);
    // Both sliders fill their sections' height, level with the icons beside them.
    for (const auto& section : {panel->sizeSliderView(), panel->flowSliderView()}) {
        EXPECT_EQ(section->frame().minY(), 0);
        EXPECT_EQ(section->frame().height(), section->superview()->bounds().height());
    }
    auto slider = panel->sizeSliderView()->slider();
    EXPECT_EQ(slider->minimumValue(), 1.5);
    EXPECT_EQ(slider->maximumValue(), 10);
    EXPECT_EQ(slider->defaultValue(), 3);
    // Points of travel for one unit of size. The thumb's middle can move only the slider's width
    // less one thumb, and the range is 8.5 units.
    const double perPoint = (slider->bounds().width() - ui::Slider::kThumbSize) / (10 - 1.5);
    auto dragBy = [&](double points) {
        // The thumb is looked up again for each drag, because the one before has moved it.
        const ui::Rect thumb = slider->thumbRect();
        const ui::Point from =
            slider->convertPointToView({thumb.minX() + thumb.width() / 2, thumb.minY() + thumb.height() / 2}, nullptr);
        fingers->drag(from, {from.x + points, from.y}, 8, 0.1);
        runFor(0.05);
    };
    // From the default of 3 up to 6, well clear of the snapping zone.
    dragBy(3 * perPoint);
    EXPECT_NEAR(tool(kMarkingTypePencil)->width(), 6, 0.1);
    // 6 - 2.8 = 3.2, which is 0.2 from the default. The zone reaches 2.5 % of 8.5, or 0.2125, so
    // the size becomes exactly 3.
    dragBy(-2.8 * perPoint);
    EXPECT_EQ(tool(kMarkingTypePencil)->width(), 3) << "3.2 lies within 2.5 % of the range";
    EXPECT_EQ(slider->value(), 3);
    // Starts from the snapped 3, not from 3.2, and ends at 3.4. That is 0.4 away and outside the
    // zone.
    dragBy(0.4 * perPoint);
    EXPECT_NEAR(tool(kMarkingTypePencil)->width(), 3.4, 0.1) << "3.4 is too far to snap";
}

TEST_F(OptionsPanelTest, ABrushChangeRangesTheSizeAtOnce)
{
    auto brush = tool(kMarkingTypeBrush);
    brush->setBrushGuid(std::string("B1"));
    press(kMarkingTypeBrush);
    auto slider = panel->sizeSliderView()->slider();
    EXPECT_EQ(slider->maximumValue(), 500);
    EXPECT_EQ(slider->defaultValue(), 40);
    // The brush changes while the panel is up, with no new press, so the sliders have to follow
    // the change by themselves. The maximum drops from 500 to 100 and the default from 40 to 30.
    ToolCommands::setCurrentBrush("R1");
    EXPECT_EQ(slider->maximumValue(), 100) << "a ribbon brush";
    EXPECT_EQ(slider->defaultValue(), 30);
    EXPECT_EQ(panel->flowSliderView()->slider()->defaultValue(), 0.8);
}

TEST_F(OptionsPanelTest, AnOverWideBlendModeNameIsClamped)
{
    ns::Bundle::setLocalizedStringOverride(
        [](const std::string& key, const std::string&) -> std::optional<std::string> {
            // Just one name is replaced; the empty result leaves the other strings without an
            // override.
            if (key == "$$$/PellocMarkingToolEditView/Min-MulBlendMode")
                return std::string("Combined multiply of the minimum of both, very long");
            return std::nullopt;
        });
    // The bar is rebuilt once the override is in place, so that its panel is laid out with the
    // long name. The fixture's panel member still belongs to the old bar, hence the fresh lookup
    // below.
    bar->removeFromSuperview();
    makeBar();
    auto wide = bar->editMenuView();
    EXPECT_EQ(wide->blendModeLabel()->frame().width(), 215);
    // The clamped label of 215 and 50 points around it.
    EXPECT_EQ(wide->blendViewWidth(), 265);
    EXPECT_EQ(wide->frame().width(), 830 + 265 - 152);
    // The panel is 943 wide, which leaves 81 points: half of that is 40.5, rounded up to 41.
    EXPECT_EQ(wide->frame().minX(), std::ceil((1024 - (830 + 265 - 152)) / 2.0));
}

// The label is as wide as the widest name, and shows whichever mode is set: every name fits it.
TEST_F(OptionsPanelTest, EveryBlendModeNameFitsTheLabelAndNormalWinsTheTiesItIsIn)
{
    struct Case {
        // The last field is the name findLongestString must return. On a tie the normal name wins,
        // and between the other two the pigment name does.
        std::string normal, pigment, minMul, longest;
    };
    // Digits are equally wide in the label's face, so names of as many digits tie.
    const Case cases[] = {
        {"11", "2222", "3333", "2222"}, // the other two tie for the widest
        {"1111", "2222", "33", "1111"}, {"1111", "22", "3333", "1111"}, {"1111", "22", "33", "1111"},
        {"11", "2222", "33", "2222"},   {"11", "22", "3333", "3333"},
    };
    // The cases rest on these two facts about the font, so the test stops here if either fails.
    ASSERT_EQ(PellocMarkingToolUtils::findWidth("2222"), PellocMarkingToolUtils::findWidth("3333"));
    ASSERT_LT(PellocMarkingToolUtils::findWidth("11"), PellocMarkingToolUtils::findWidth("2222"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normal + " " + c.pigment + " " + c.minMul);
        ns::Bundle::setLocalizedStringOverride(
            [c](const std::string& key, const std::string&) -> std::optional<std::string> {
                if (key == "$$$/PellocMarkingToolEditView/NormalBlendMode")
                    return c.normal;
                if (key == "$$$/PellocMarkingToolEditView/PigmentBlendMode")
                    return c.pigment;
                if (key == "$$$/PellocMarkingToolEditView/Min-MulBlendMode")
                    return c.minMul;
                return std::nullopt;
            });
        EXPECT_EQ(PellocMarkingToolUtils::findLongestString(), c.longest);
        bar->removeFromSuperview();
        makeBar();
        const double label = bar->editMenuView()->blendModeLabel()->frame().width();
        // Each mode can be the one shown, so each name is measured, not only the longest.
        for (std::int32_t mode : {0, 1, 2})
            EXPECT_LE(PellocMarkingToolUtils::findWidth(PellocMarkingToolUtils::modeToName(mode)), label) << mode;
    }
}

// The brush button shows the brush's picture from a local file; another address keeps what it shows.
TEST_F(OptionsPanelTest, TheBrushButtonReadsItsPictureOnlyFromAFile)
{
    const std::string picture = (dir / "tip.png").string();
    // Twice as tall as wide, so a quarter turn can be told from the shape, and in a colour that
    // can be found again among the button's pixels.
    cg::writeImageFile(image_testing::solid(20, 40, 0x336699), picture, cg::ImageType::PNG);
    brushes->infos["F1"] = ns::Dictionary::create({{"toolTipURL", "file://" + picture}});
    brushes->infos["H1"] = ns::Dictionary::create({{"toolTipURL", "http://127.0.0.1:9/tip.png"}});
    auto button = bar->markingToolMenu()->markingButtons().at(kMarkingTypeBrush);
    auto brush = tool(kMarkingTypeBrush);
    brush->setBrushGuid(std::string("F1"));
    ASSERT_TRUE(button->brushView()->image());
    EXPECT_EQ(button->brushView()->image().width(), 20);
    {
        // The 20 x 40 picture, turned a quarter, keeps its shape: the blue it paints is twice as wide as tall.
        button->layoutIfNeeded();
        // Converted so that the bytes of each pixel are known to be red, green, blue and alpha in
        // that order, as the loop below reads them.
        const cg::Image shown =
            ca::Compositor::renderImage(*button->layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied);
        image_testing::writePng(shown, "brush_button_picture");
        // Starts as an inside-out box. If no pixel matches, right stays -1, below left, and the
        // assertion after the loop stops the test.
        int left = shown.width(), right = -1, top = shown.height(), bottom = -1;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const std::uint8_t* p = shown.row(y) + std::size_t(x) * 4;
                // A margin of 8 per channel takes in small shifts from scaling and blending.
                if (std::abs(p[0] - 0x33) < 8 && std::abs(p[1] - 0x66) < 8 && std::abs(p[2] - 0x99) < 8) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        ASSERT_GE(right, left) << "the picture shows";
        const int wide = right - left + 1, tall = bottom - top + 1;
        // An error of one pixel in the height doubles in the comparison, hence the tolerance of 2.
        EXPECT_NEAR(wide, 2 * tall, 2) << wide << " x " << tall;
    }
    brush->setBrushGuid(std::string("H1"));
    EXPECT_EQ(button->brushView()->image().width(), 20) << "not read from the network on the main thread";
    // The button does take on the new brush; only its picture stays behind.
    EXPECT_EQ(button->brushGuid(), std::optional<std::string>("H1"));

    // A brush with its own tool picture shows that, not its texture.
    const std::string tool = (dir / "tool.png").string();
    cg::writeImageFile(image_testing::solid(30, 10, 0x000000), tool, cg::ImageType::PNG);
    brushes->infos["T1"] =
        ns::Dictionary::create({{"toolTipURL", "file://" + picture}, {"toolPictureURL", "file://" + tool}});
    brush->setBrushGuid(std::string("T1"));
    // The two files differ in width, 20 against 30, so the width tells which of them was loaded.
    EXPECT_EQ(button->brushView()->image().width(), 30);
}

} // namespace
